/*
 * Dispatches the view-level menu commands through one constant table that pairs each command
 * number with a plain function pointer. runViewCommand refuses a null or detached view, finds the
 * entry by linear search, and calls it with the view and the number. Most handlers ignore one or
 * both and call global services that act on the active view or the editor. A compile-time check
 * rejects the table when a number appears twice.
 */
#include "app/view_commands.h"

#include "files/save_file.h"
#include "languages/language_setup.h"
#include "navigation/definition_calltip.h"
#include "navigation/definition_lookup.h"
#include "navigation/lookup_dialogs.h"
#include "navigation/word_completion.h"
#include "platform/menu_bar.h"
#include "search/find_dialog.h"
#include "search/find_in_open_files.h"
#include "search/go_to_line.h"
#include "search/pair_matching.h"
#include "search/replace_dialog.h"
#include "views/commands.h"
#include "views/document_record.h"
#include "views/frame_services.h"
#include "views/typing_aids.h"
#include "views/view_navigation.h"
#include "views/view_window.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace q32 {
namespace {

// A handler gets the view the command was passed to and the command's own
// number, for the handlers that serve several (the tab widths, the options
// that only carry a check mark).
struct ViewCommand {
    // The command number runViewCommand matches against.
    int id;
    // A plain function pointer, so the captureless lambdas in the table convert to it and the
    // table can be constexpr.
    void (*run)(ViewWindow& view, int id);
};

// Save and Save As: a new name can mean another language for the view.
void save(ViewWindow& view, int) {
    // Passes 1, as saveAs does, when the record has no path yet; otherwise 0.
    saveFile(&view, view.record()->path.empty() ? 1 : 0);
    // The language is checked again after the save, since a new name can change it; the check is
    // made on activeView(), not on the view passed in.
    setupLanguageIfChanged(activeView());
}

void saveAs(ViewWindow& view, int) {
    saveFile(&view, 1);
    setupLanguageIfChanged(activeView());
}

void clearCalltip(ViewWindow&, int) {
    // Cancels both an open calltip and an open autocompletion list in the editor that sendToEditor
    // reaches.
    sendToEditor(QsciScintillaBase::SCI_CALLTIPCANCEL);
    sendToEditor(QsciScintillaBase::SCI_AUTOCCANCEL);
}

// An option read where it is used: the menu's check mark is its only state.
void toggleCheckMark(ViewWindow&, int id) {
    // Without a frame there is no menu to hold the mark, so the command does nothing.
    if (frameWindow)
        frameWindow->menus().toggleMenuItem(id);
}

// In the order of the menu.
constexpr ViewCommand kViewCommands[] = {
    // File
    {CmdSave, save},
    {CmdSaveAs, saveAs},
    {CmdSaveAll, [](ViewWindow&, int) { saveAll(); }},

    // Edit
    {CmdUndo, [](ViewWindow& v, int) { v.editor()->undo(); }},
    {CmdRedo, [](ViewWindow& v, int) { v.editor()->redo(); }},
    {CmdCut, [](ViewWindow& v, int) { v.editor()->cut(); }},
    {CmdCopy, [](ViewWindow& v, int) { v.editor()->copy(); }},
    {CmdPaste, [](ViewWindow& v, int) { v.editor()->paste(); }},
    {CmdCopyToStatusBar, [](ViewWindow&, int) { copyToStatusBar(); }},
    {CmdCompleteWord, [](ViewWindow&, int) { completeWord(); }},
    {CmdClearCalltip, clearCalltip},
    {CmdCalltipsEnabled, toggleCheckMark},
    {CmdAutoIndentation, toggleCheckMark},

    // Search
    {CmdFind, [](ViewWindow&, int) { findCommand(); }},
    {CmdFindNext, [](ViewWindow&, int) { findNextCommand(false); }},
    {CmdFindPrevious, [](ViewWindow&, int) { findNextCommand(true); }},
    {CmdFindInNewWindow, [](ViewWindow&, int) { FindInNewWindow(); }},
    {CmdFindInOpenFiles, [](ViewWindow&, int) { findInOpenFilesCommand(); }},
    {CmdNextMatch, [](ViewWindow&, int) { stepToMatch(false); }},
    {CmdPreviousMatch, [](ViewWindow&, int) { stepToMatch(true); }},
    {CmdGoTo, [](ViewWindow&, int) { goToCommand(); }},
    {CmdReplace, [](ViewWindow&, int) { replaceCommand(); }},
    {CmdPairMatching, [](ViewWindow&, int) { pairMatchingCommand(); }},
    {CmdLookupDefinition, [](ViewWindow&, int) { lookUpDefinition(0, 1); }},
    {CmdLookupPrototype, [](ViewWindow&, int) { lookUpDefinition(1, 1); }},
    {CmdLookupDialog, [](ViewWindow&, int) { lookupDialog(); }},
    {CmdShowDefinitionCalltip, [](ViewWindow&, int) { showDefinitionCalltip(); }},
    {CmdSetDefaultRegexp, [](ViewWindow&, int) { defaultExpressionDialog(); }},
    {CmdNextBookmark, [](ViewWindow&, int) { goToBookmark(true); }},
    {CmdPreviousBookmark, [](ViewWindow&, int) { goToBookmark(false); }},
    {CmdToggleBookmark, [](ViewWindow&, int) { toggleBookmark(-1); }},
    {CmdClearAllBookmarks, [](ViewWindow&, int) { clearAllBookmarks(); }},

    // View
    {CmdFullSize, [](ViewWindow& v, int) { fullSize(&v); }},
    {CmdAllWindowsFullSize, [](ViewWindow& v, int) { allWindowsFullSize(&v); }},
    {CmdFullWidth, [](ViewWindow& v, int) { fullWidth(&v); }},
    {CmdScrollUp, [](ViewWindow& v, int) { scrollLines(&v, 1); }},
    {CmdScrollDown, [](ViewWindow& v, int) { scrollLines(&v, -1); }},
    {CmdMonospacedFont, [](ViewWindow&, int) { toggleMonospacedFont(); }},
    {CmdReadOnly, [](ViewWindow& v, int) { toggleReadOnly(&v); }},
    {CmdWrapLines, [](ViewWindow& v, int) { toggleWrapLines(&v); }},
    {CmdTabWidth1, [](ViewWindow&, int id) { setTabWidthCommand(id); }},
    {CmdTabWidth2, [](ViewWindow&, int id) { setTabWidthCommand(id); }},
    {CmdTabWidth4, [](ViewWindow&, int id) { setTabWidthCommand(id); }},
    {CmdTabWidth8, [](ViewWindow&, int id) { setTabWidthCommand(id); }},

    // Window
    {CmdOpenNextBelow, [](ViewWindow& v, int) { openNextBelowCurrentLine(&v); }},
    {CmdNameWindow, [](ViewWindow& v, int) { nameWindow(&v); }},
};

// A number listed twice would run only its first handler.
constexpr bool eachNumberOnce(std::span<const ViewCommand> table) {
    // Compares every pair, which costs nothing at run time because it is only evaluated in the
    // static_assert below.
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
            if (table[i].id == table[j].id)
                return false;
    return true;
}
// Compilation fails here rather than leaving the second handler of a duplicated number silently
// unreachable.
static_assert(eachNumberOnce(kViewCommands), "a command number is listed twice");

} // namespace

void runViewCommand(ViewWindow* view, int id) {
    // A detached view gets no command at all, even a command such as Save All whose handler
    // ignores the view.
    if (!view || view->isDetached())
        return;
    // Linear search in menu order; the static_assert guarantees at most one match.
    const auto* command = std::find_if(std::begin(kViewCommands), std::end(kViewCommands),
                                       [id](const ViewCommand& c) { return c.id == id; });
    // A number the table does not hold falls through without any effect or message.
    if (command != std::end(kViewCommands))
        command->run(*view, id);
}

} // namespace q32
