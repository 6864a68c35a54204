#include "files/session.h"

#include "files/open_file.h"
#include "platform/file_io.h"
#include "platform/prompter.h"
#include "views/frame_services.h"
#include "views/view_window.h"

namespace q32 {

std::string lastSessionPath;

namespace {

FileDialog sessionDialog() {
    FileDialog dialog;
    dialog.owner = frameOwner();
    dialog.filters = {{"Session Files (*.ses)", "*.ses"}, {"All Files (*.*)", "*"}};
    dialog.defaultExtension = "ses";
    return dialog;
}

void reportFailure(const std::string& error, const char* caption) {
    MessageBox box;
    box.text = error;
    box.caption = caption;
    box.icon = BoxIcon::Warning;
    prompter().message(box);
}

} // namespace

std::string sessionText() {
    std::string text;
    for (ViewWindow* view : ViewTable) {
        if (!view || !view->record())
            continue;
        text += view->record()->path;
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> sessionNames(std::string_view bytes) {
    std::vector<std::string> names;
    size_t i = 0;
    while (i < bytes.size() && bytes[i] != '\0') {
        const size_t start = i;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != '\0')
            ++i;
        // An empty name (a session that starts with an untitled view) opens nothing.
        if (i > start)
            names.emplace_back(bytes.substr(start, i - start));
        while (i < bytes.size() && (bytes[i] == '\r' || bytes[i] == '\n'))
            ++i;
    }
    return names;
}

int saveSession() {
    FileDialog dialog = sessionDialog();
    dialog.initialPath = lastSessionPath;
    dialog.overwritePrompt = true;
    const auto name = prompter().saveFileName(dialog);
    if (!name)
        return 0;
    // Written whole to a temporary file first: a failed save keeps the old session.
    const FileResult written = writeWholeFile(*name, sessionText());
    if (!written.ok) {
        reportFailure(written.error, "Could not save session");
        return 0;
    }
    lastSessionPath = *name;
    if (frameWindow)
        frameWindow->setStatus("Saved...", *name);
    return 1;
}

void loadSession() {
    FileDialog dialog = sessionDialog();
    dialog.mustExist = true;
    const auto chosen = prompter().openFileNames(dialog);
    if (!chosen || chosen->empty())
        return;
    const std::string name = chosen->front();
    const ReadResult file = readWholeFile(name);
    if (!file.ok) {
        reportFailure(file.error, "Cannot load session");
        return;
    }
    for (const std::string& path : sessionNames(file.bytes()))
        openFile(path, true);
    lastSessionPath = name;
}

} // namespace q32
