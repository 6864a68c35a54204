#include "files/save_file.h"

#include "files/file_messages.h"
#include "files/recent_files.h"
#include "files/recovery_keeper.h"
#include "languages/language_setup.h"
#include "platform/file_save.h"
#include "platform/prompter.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <unistd.h>

namespace q32 {
namespace {

// The questions a save may need before it writes: false when the user said
// No (nothing is written, nothing more is shown). `options` takes the
// answers.
bool confirmOverwrite(const DocumentRecord& record, const std::string& name,
                      const SaveTarget& target, SaveOptions& options) {
    if (target.exists && target.error.empty() && target.readOnly && ::geteuid() == 0) {
        // Root may write anything: a file its owner made read-only is
        // written only when the user says so.
        if (askAboutFile(name + "\n\nThis file is read-only. Save over it anyway?") !=
            BoxAnswer::Yes)
            return false;
        options.overwriteReadOnly = true;
    }
    // Another program deleted the file (or moved it away) since it was read
    // or written here: it is not made again without a word.
    if (name == record.path && record.diskStamp.known && !target.exists &&
        askAboutFile(name +
                     "\n\nThis file is no longer on disk: another program deleted, moved or "
                     "renamed it since it was opened or last saved here. Create it anew with this "
                     "document?") != BoxAnswer::Yes)
        return false;
    // Another program rewrote or replaced the file since it was read or
    // written here: its bytes are not thrown away silently.
    if (name == record.path && record.diskStamp.known && target.stamp.known &&
        !sameStamp(target.stamp, record.diskStamp) &&
        askAboutFile(name +
                     "\n\nThis file was changed on disk by another program since it was opened or "
                     "last saved here. Overwrite it with this document?") != BoxAnswer::Yes)
        return false;
    return true;
}

} // namespace

int saveFile(ViewWindow* view, int askName) {
    if (!view || !view->record() || !view->editor())
        return 0;
    DocumentRecord* record = view->record();
    const std::string oldPath = record->path;
    std::string name = oldPath;

    if (askName) {
        FileDialog dialog;
        dialog.owner = view;
        dialog.initialPath = name.empty() ? record->recoveredFrom : name;
        dialog.overwritePrompt = true;
        const auto chosen = prompter().saveFileName(dialog);
        if (!chosen)
            return 0;
        name = *chosen;
    }

    const SaveTarget target = inspectSaveTarget(name);
    if (!target.error.empty()) {
        showFileProblem("Could not save", name, target.error);
        return 0;
    }
    SaveOptions options;
    if (!confirmOverwrite(*record, name, target, options))
        return 0;
    // Written straight from the editor's own buffer: saving a large document
    // needs no second copy of it in memory.
    const Editor* editor = view->editor();
    const std::string_view text(editor->characterPointer(), static_cast<size_t>(editor->length()));
    // Over its own file: the journal learns what the file is about to hold.
    if (name == oldPath)
        journalBeforeSave(record, text);
    const SaveResult written = writeWholeFile(name, text, options);
    if (!written.ok) {
        showFileProblem("Could not save", name, written.error);
        return 0;
    }
    if (!written.warning.empty())
        showFileProblem("Saved", name, written.warning);

    if (frameWindow)
        frameWindow->setStatus("Saved...", name);
    rememberRecentFile(name);
    record->modified = 0;
    view->editor()->setSavePoint();
    record->path = name;
    record->diskStamp = written.stamp;
    record->noticedStamp = FileStamp{};
    record->goneNoticed = false;
    // Views named after the old path, or untitled, follow the new name; a
    // name the user gave stays.
    const std::string recovered =
        record->recoveredFrom.empty() ? std::string() : recoveredCaption(record->recoveredFrom);
    record->recoveredFrom.clear();
    forEachViewOf(record, [&](ViewWindow* v) {
        if (v->caption() == oldPath || v->caption() == "[Untitled]" ||
            (!recovered.empty() && v->caption() == recovered))
            v->setCaption(name);
    });
    if (frameWindow)
        frameWindow->updateWindowList();
    return 1;
}

void saveAll() {
    for (ViewWindow* view : ViewTable) {
        if (!view || !view->record() || !view->record()->modified)
            continue;
        MessageBox box;
        box.text = "Save changes to \"" + view->record()->path + "\"?";
        box.caption = "Quillet32";
        box.icon = BoxIcon::Question;
        box.buttons = BoxButtons::YesNoCancel;
        box.owner = frameOwner();
        if (prompter().message(box) == BoxAnswer::Yes)
            saveFile(view, view->record()->path.empty() ? 1 : 0);
    }
    setupLanguageIfChanged(activeView());
}

} // namespace q32
