#include "files/open_file.h"

#include "languages/language_setup.h"
#include "platform/file_io.h"
#include "platform/prompter.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <QMdiArea>

#include <vector>

namespace q32 {

void showOpenDialog() {
    FileDialog dialog;
    dialog.owner = frameOwner();
    dialog.multipleSelection = true;
    dialog.mustExist = true;
    const auto names = prompter().openFileNames(dialog);
    if (!names)
        return;
    for (const std::string& name : *names)
        openFile(name, false);
}

void openFile(const std::string& path, bool quiet) {
    // Linux file names are case-sensitive: only the same bytes are the same file.
    for (ViewWindow* view : ViewTable) {
        if (!view || !view->record() || view->record()->path != path)
            continue;
        if (quiet)
            return;
        MessageBox box;
        box.text = "You have already opened " + path + ", do you want to open it again?";
        box.caption = "Quillet32";
        box.icon = BoxIcon::Question;
        box.buttons = BoxButtons::YesNo;
        box.owner = frameOwner();
        if (prompter().message(box) != BoxAnswer::Yes)
            return;
    }

    ViewWindow* view = createView();
    if (!view)
        return;

    ReadResult file = readWholeFile(path);
    if (!file.ok) {
        MessageBox box;
        box.text = file.error;
        box.caption = "Could not open";
        box.icon = BoxIcon::Warning;
        prompter().message(box);
        return;
    }
    Editor* editor = view->editor();
    editor->loadText(file.bytes());
    file.data.reset(); // the editor holds the text now

    if (frameWindow)
        frameWindow->setStatus("Opened...", path);
    view->setAreaShare(QRectF(0, 0, 1, 1));
    view->setCaption(path);
    view->record()->path = path;
    view->record()->modified = 0;
    editor->emptyUndoBuffer();
    editor->setSavePoint();
    editor->gotoPos(0);
    if (ViewWindow* active = activeView())
        setupLanguage(active);
    editor->setFocus();
}

std::string fullPathLexically(const std::string& path, const std::string& workingFolder) {
    const std::string whole = !path.empty() && path[0] == '/' ? path : workingFolder + "/" + path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t slash = whole.find('/', start);
        if (slash == std::string::npos)
            slash = whole.size();
        const std::string part = whole.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

} // namespace q32
