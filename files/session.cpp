/*
 * Saves and loads session files. saveSession asks for a name and writes sessionText's
 * one-path-per-view listing with writeWholeFile. loadSession reads a chosen file up to
 * kLargestSessionFile, splits it with sessionNames and opens each name in turn. Both share
 * lastSessionPath, which is set after a successful save or after any load whose file could be
 * read. A load stops early on a full view table, on a view that cannot be created, or when the
 * user agrees to stop after repeated failures.
 */
#include "files/session.h"

#include "files/file_messages.h"
#include "files/open_file.h"
#include "platform/file_save.h"
#include "platform/prompter.h"
#include "views/frame_services.h"
#include "views/view_window.h"

namespace q32 {

std::string lastSessionPath;

namespace {

// Both session dialogs share this owner, these filters and the "ses" extension; each caller then
// adds its own settings.
FileDialog sessionDialog(const char* caption) {
    FileDialog dialog;
    dialog.owner = frameOwner();
    dialog.caption = caption;
    dialog.filters = {{"Session Files (*.ses)", "*.ses"}, {"All Files (*.*)", "*"}};
    dialog.defaultExtension = "ses";
    return dialog;
}

// The rest of a session cannot be opened: the view table is full.
void reportFullTable(size_t namesLeft) {
    // For example, with 3 names left the message reads "The last 3 of the session's names were not
    // opened"; exactly 1 left gives the singular sentence.
    showWarning(namesLeft == 1
                    ? "Too many windows are open. The session's last name was not opened."
                    : "Too many windows are open. The last " + std::to_string(namesLeft) +
                          " of the session's names were not opened.",
                frameOwner());
}

} // namespace

std::string sessionText() {
    std::string text;
    for (ViewWindow* view : ViewTable) {
        // Empty table slots and views without a record write nothing; an untitled view writes an
        // empty line, which sessionNames later drops.
        if (!view || !view->record())
            continue;
        text += view->record()->path;
        text += "\r\n";
    }
    return text;
}

int saveSession() {
    FileDialog dialog = sessionDialog("Save Session");
    dialog.initialPath = lastSessionPath;
    dialog.overwritePrompt = true;
    const auto name = prompter().saveFileName(dialog);
    if (!name)
        return 0;
    // Written whole to a temporary file first: a failed save keeps the old session.
    const SaveResult written = writeWholeFile(*name, sessionText());
    if (!written.ok) {
        showFileProblem("Could not save session", *name, written.error);
        return 0;
    }
    lastSessionPath = *name;
    if (frameWindow)
        frameWindow->setStatus("Saved...", *name);
    return 1;
}

void loadSession() {
    FileDialog dialog = sessionDialog("Load Session");
    dialog.mustExist = true;
    const auto chosen = prompter().openFileNames(dialog);
    // Only the first chosen file is loaded, even when the dialog returns several.
    if (!chosen || chosen->empty())
        return;
    const std::string name = chosen->front();
    const ReadResult file = readWholeFile(name, kLargestSessionFile);
    if (!file.ok) {
        showFileProblem("Cannot load session", name, file.error);
        return;
    }
    const std::vector<std::string> names = sessionNames(file.bytes());
    int failures = 0;
    ViewBatch batch;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& path = names[i];
        if (isFileShown(path))
            continue; // quietly, as opening it would
        // This is checked before each open, so names.size() - i counts the current name too: with
        // 5 names and the table full at i = 3, 2 names are reported.
        if (freeViewSlotCount() == 0) {
            reportFullTable(names.size() - i);
            break;
        }
        std::string reason;
        const OpenOutcome outcome = openFileOrSayWhy(path, true, reason);
        if (outcome == OpenOutcome::NoView)
            break; // creating the view said why
        // Only Failed goes on to the counting below; any other outcome except NoView moves to the
        // next name.
        if (outcome != OpenOutcome::Failed)
            continue;
        // With kOfferToStopFromFailure at 3, the first two failures are shown plainly, and the
        // third and later ones carry the question.
        if (++failures < kOfferToStopFromFailure) {
            showFileProblem("Could not open", path, reason);
            continue;
        }
        // A long run of names that fail (a damaged session, or one that is
        // not a session at all): the user may stop here.
        const size_t left = names.size() - i - 1;
        // On the last name nothing is left to skip, so the plain message is shown instead of the
        // question.
        if (left == 0) {
            showFileProblem("Could not open", path, reason);
            break;
        }
        const std::string question = std::to_string(failures) +
                                     " names of this session could not be opened. Stop loading "
                                     "it? (" +
                                     std::to_string(left) + " more names are left.)";
        if (showFileProblem("Could not open", path, reason, BoxButtons::YesNo, question) ==
            BoxAnswer::Yes)
            break;
    }
    // This is set even when loading stopped early, so the next Save Session dialog starts from
    // this file.
    lastSessionPath = name;
}

} // namespace q32
