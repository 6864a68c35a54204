#include "files/open_file.h"

#include "files/file_loader.h"
#include "files/file_messages.h"
#include "files/interrupted_saves.h"
#include "files/recent_files.h"
#include "languages/language_setup.h"
#include "platform/file_io.h"
#include "platform/file_save.h"
#include "platform/prompter.h"
#include "platform/save_leftovers.h"
#include "support/data_size.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <QMdiArea>

#include <vector>

namespace q32 {
namespace {

// A file this large, or with a line this long, opens only when the user
// agrees; false when the user said No.
bool confirmHeavyFile(const std::string& path, InputFile& file) {
    std::string why;
    if (file.size() > kAskBeforeOpeningAbove)
        why = "This file is " + sizeText(file.size()) +
              ". Opening it takes about twice as much memory, and some seconds. ";
    // No line is longer than the file: only large files are scanned.
    if (file.size() > kAskBeforeOpeningLinesAbove) {
        const size_t longest = longestLineOf(file);
        if (longest > kAskBeforeOpeningLinesAbove)
            why += "It has a line of " + sizeText(longest) +
                   ": the editor lays out a whole line at a time, which for a line this long "
                   "takes a long while each time the line is shown or changed. ";
    }
    return why.empty() || askAboutFile(path + "\n\n" + why + "Open it?") == BoxAnswer::Yes;
}

} // namespace

void showOpenDialog() {
    FileDialog dialog;
    dialog.owner = frameOwner();
    dialog.multipleSelection = true;
    dialog.mustExist = true;
    const auto names = prompter().openFileNames(dialog);
    if (!names)
        return;
    std::vector<std::string> opened;
    {
        ViewBatch batch;
        for (const std::string& name : *names) {
            std::string reason;
            switch (openFileOrSayWhy(name, false, reason)) {
            case OpenOutcome::Opened:
                opened.push_back(name);
                break;
            case OpenOutcome::Failed:
                showFileProblem("Could not open", name, reason);
                break;
            default:
                break;
            }
        }
    }
    rememberRecentFiles(opened);
}

bool isFileShown(const std::string& path) {
    for (ViewWindow* view : ViewTable)
        if (view && view->record() && view->record()->path == path)
            return true;
    return false;
}

void openFile(const std::string& path, bool quiet) {
    std::string reason;
    if (openFileOrSayWhy(path, quiet, reason) == OpenOutcome::Failed)
        showFileProblem("Could not open", path, reason);
}

OpenOutcome openFileOrSayWhy(const std::string& path, bool quiet, std::string& reason) {
    // Linux file names are case-sensitive: only the same bytes are the same file.
    for (ViewWindow* view : ViewTable) {
        if (!view || !view->record() || view->record()->path != path)
            continue;
        if (quiet)
            return OpenOutcome::Skipped;
        MessageBox box;
        box.text = "You have already opened " + path + ", do you want to open it again?";
        box.caption = "Quillet32";
        box.icon = BoxIcon::Question;
        box.buttons = BoxButtons::YesNo;
        // A second view of a file is seldom what was meant: Return keeps the one open.
        box.defaultButton = BoxAnswer::No;
        box.owner = frameOwner();
        if (prompter().message(box) != BoxAnswer::Yes)
            return OpenOutcome::Skipped;
    }

    // A save of this file that a dead process left unfinished is offered
    // back first, so that what is read is what the user chose; and what dead
    // processes' saves left in its folder goes.
    repairInterruptedSavesOf(path);
    const std::string target = inspectSaveTarget(path).path;
    const size_t slash = target.rfind('/');
    if (slash != std::string::npos)
        sweepSaveLeftovers(slash == 0 ? std::string("/") : target.substr(0, slash));

    // Opened before the view is made, without blocking: a named pipe or a
    // device is refused at once, and the size is known for the question.
    FileResult opened;
    InputFile file = InputFile::open(path, opened);
    if (opened.ok && tooLargeReason(file.size()).empty() && !confirmHeavyFile(path, file))
        return OpenOutcome::Declined;

    ViewWindow* view = createView(QRectF(0, 0, 1, 1));
    if (!view)
        return OpenOutcome::NoView;
    if (!opened.ok) {
        reason = opened.error;
        return OpenOutcome::Failed;
    }
    Editor* editor = view->editor();
    const FileResult loaded = loadIntoEditor(*editor, file);
    if (!loaded.ok) {
        // A fresh document gives back whatever memory the attempt took.
        view->record()->editorDocument = editor->useNewDocument();
        editor->setEolMode(eolModeFor(LineEnd::None));
        reason = loaded.error;
        return OpenOutcome::Failed;
    }

    if (frameWindow)
        frameWindow->setStatus("Opened...", path);
    view->setAreaShare(QRectF(0, 0, 1, 1));
    view->setCaption(path);
    view->record()->path = path;
    view->record()->modified = 0;
    view->record()->diskStamp = file.stamp();
    editor->emptyUndoBuffer();
    editor->setSavePoint();
    // A new view has its caret at the start and its first line at the top
    // already; moving the caret there again would lay out that line, once
    // for each of a batch's views, which are mostly never seen.
    if (editor->currentPos() != 0 || editor->anchor() != 0 || editor->firstVisibleLine() != 0 ||
        editor->send(QsciScintillaBase::SCI_GETXOFFSET) != 0)
        editor->gotoPos(0);
    if (ViewWindow* active = activeView())
        setupLanguage(active);
    if (!frameWindow || !frameWindow->inViewBatch())
        editor->setFocus();
    return OpenOutcome::Opened;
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
