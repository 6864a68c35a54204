#include "app/lookup_command.h"

#include "app/frame_window.h"
#include "app/window_list.h"
#include "files/interrupted_saves.h"
#include "files/open_file.h"
#include "navigation/definition_lookup.h"
#include "platform/prompter.h"
#include "support/line_text.h"
#include "views/view_window.h"

#include <QApplication>
#include <QMdiArea>

#include <optional>
#include <ostream>
#include <utility>

namespace q32 {
namespace {

// Nobody answers questions on the command line: notices are kept for the
// error stream, questions get their safe answer, dialogs are cancelled.
class StreamPrompter : public Prompter {
public:
    StreamPrompter() : previous_(&prompter()) { setPrompter(this); }
    ~StreamPrompter() override { setPrompter(previous_); }

    BoxAnswer message(const MessageBox& box) override {
        notices_.push_back(box.text);
        return box.buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::No;
    }
    std::optional<std::vector<std::string>> openFileNames(const FileDialog&) override {
        return std::nullopt;
    }
    std::optional<std::string> saveFileName(const FileDialog&) override { return std::nullopt; }
    int runDialog(QDialog&) override { return 0; }

    // The notices since the last call.
    std::vector<std::string> takeNotices() { return std::exchange(notices_, {}); }

private:
    Prompter* previous_;
    std::vector<std::string> notices_;
};

ViewWindow* viewOf(const std::string& path) {
    for (ViewWindow* view : ViewTable)
        if (view && view->record() && view->record()->path == path)
            return view;
    return nullptr;
}

} // namespace

void prepareLookupCommand() {
    // No window is shown, so none needs a display; and the toolkit's own
    // remarks (about the platform, icons and the like) mean nothing to a
    // script reading the error stream.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

int runLookupCommand(const std::string& name, bool prototype, const std::vector<std::string>& paths,
                     std::ostream& out, std::ostream& err, bool all) {
    StreamPrompter notices;
    // Nobody can answer whether a damaged file is to be restored: it is left
    // as it is, and so is the copy of its old contents.
    allowRepairQuestions(false);
    struct AllowAgain {
        ~AllowAgain() { allowRepairQuestions(true); }
    } allowAgain;
    FrameWindow frame;
    frame.show(); // on the platform the caller chose; views open as they do for the user
    QApplication::processEvents();

    std::string first;
    for (const std::string& path : paths) {
        // A file that cannot be read is reported by its reason alone: the
        // line names the file already.
        std::string reason;
        if (openFileOrSayWhy(path, true, reason) == OpenOutcome::Failed)
            err << "quillet32: " << path << ": " << reason << "\n";
        for (const std::string& text : notices.takeNotices())
            err << "quillet32: " << path << ": " << text << "\n";
        if (first.empty() && viewOf(path))
            first = path;
    }
    rebuildWindowList();
    if (ViewWindow* view = viewOf(first)) {
        frame.mdiArea()->setActiveSubWindow(view);
        QApplication::processEvents();
    }

    LookupRecord& record = lookupRecord;
    record.setWord(name);
    record.prototypeMode = prototype ? 1 : 0;
    std::vector<FoundDefinition> found;
    if (all) {
        found = findDefinitions(record);
    } else {
        searchOpenDocuments(record);
        if (record.foundPosition >= 0 && record.foundView)
            found.push_back({record.foundView, record.foundPosition, record.foundLine});
    }
    for (const FoundDefinition& hit : found) {
        const Editor* editor = hit.view->editor();
        const long column = hit.position - editor->positionFromLine(hit.line);
        out << hit.view->record()->path << ":" << hit.line + 1 << ":" << column + 1 << ": "
            << lineText(static_cast<int>(hit.line), editor).view() << "\n";
    }
    const int status = found.empty() ? kLookupNotFound : kLookupFound;
    out.flush();

    // Nothing was changed, so the views close without a question.
    for (ViewWindow* view : ViewTable)
        if (view && view->record())
            view->record()->modified = 0;
    frame.close();
    return status;
}

} // namespace q32
