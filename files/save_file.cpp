#include "files/save_file.h"

#include "languages/language_setup.h"
#include "platform/file_io.h"
#include "platform/prompter.h"
#include "views/frame_services.h"
#include "views/view_window.h"

namespace q32 {

int saveFile(ViewWindow* view, int askName) {
    if (!view || !view->record() || !view->editor())
        return 0;
    DocumentRecord* record = view->record();
    const std::string oldPath = record->path;
    std::string name = oldPath;

    if (askName) {
        FileDialog dialog;
        dialog.owner = view;
        dialog.initialPath = name;
        dialog.overwritePrompt = true;
        const auto chosen = prompter().saveFileName(dialog);
        if (!chosen)
            return 0;
        name = *chosen;
    }

    const FileResult written = writeWholeFile(name, view->editor()->text());
    if (!written.ok) {
        MessageBox box;
        box.text = written.error;
        box.caption = "Could not save";
        box.icon = BoxIcon::Warning;
        prompter().message(box);
        return 0;
    }

    if (frameWindow)
        frameWindow->setStatus("Saved...", name);
    record->modified = 0;
    view->editor()->setSavePoint();
    record->path = name;
    // Views named after the old path, or untitled, follow the new name; a
    // name the user gave stays.
    forEachViewOf(record, [&](ViewWindow* v) {
        if (v->caption() == oldPath || v->caption() == "[Untitled]")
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
    setupLanguage(activeView());
}

} // namespace q32
