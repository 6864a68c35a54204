/*
 * Defines the frame's menu bar and its keyboard shortcuts as two constant tables that are built at
 * compile time and read through the two accessor functions at the end of the file. The menu is one
 * flat sequence of entries, where each popup opens a nested level and a matching end closes it.
 * The shortcut table maps a key and its modifiers to a command id. The text after a tab in a menu
 * label only shows the key, and the binding itself lives in the shortcut table, so a shortcut
 * changed in one table must be changed in the other by hand.
 */
#include "app/menu_table.h"

#include "views/commands.h"

namespace q32 {
namespace {

using E = MenuEntry;
// Opens a submenu. The id stays 0 unless one is given, as Recent Files does with CmdRecentFiles,
// so that entry can be told apart from the other popups.
constexpr E popup(const char* text, int id = 0) {
    return {E::Popup, id, text, false, false};
}
// Closes the most recently opened popup. Every popup needs exactly one of these, or the entries
// that follow land at the wrong level.
constexpr E end() {
    return {E::EndPopup, 0, nullptr, false, false};
}
// A dividing line inside the current popup; it has neither id nor text.
constexpr E sep() {
    return {E::Separator, 0, nullptr, false, false};
}
// A plain command entry, so both flags are false: no check mark and not checkable.
constexpr E item(int id, const char* text) {
    return {E::Item, id, text, false, false};
}
// An item that carries a check mark, checked or not.
constexpr E option(int id, const char* text, bool checked = false) {
    // The fourth field is the starting check state and the fifth marks the entry checkable. Every
    // option is built with true there, so only its starting state differs from an item.
    return {E::Item, id, text, checked, true};
}

// Read top to bottom, nesting follows the popup and end pairs. For example, Tab Width is opened
// inside View, so two ends in a row close Tab Width first and then View. Among the Zoom options
// only one starts checked, and Tab Width likewise starts with a single check, on 8 Spaces.
constexpr MenuEntry kMenu[] = {
    popup("&File"),
    item(CmdNew, "&New\tCtrl+Shift+N"),
    item(CmdOpen, "&Open...\tCtrl+Shift+O"),
    popup("Recent &Files", CmdRecentFiles),
    end(),
    item(CmdSave, "&Save\tCtrl+S"),
    item(CmdSaveAs, "Save &As...\tCtrl+Shift+S"),
    item(CmdSaveAll, "Save A&ll"),
    sep(),
    item(CmdClose, "&Close\tCtrl+W"),
    item(CmdCloseKeepInMemory, "Close But Keep In &Memory\tEsc"),
    sep(),
    item(CmdLoadSession, "Loa&d Session..."),
    item(CmdSaveSession, "Sa&ve Session..."),
    sep(),
    item(CmdExit, "E&xit\tCtrl+Q"),
    end(),

    popup("&Edit"),
    item(CmdUndo, "&Undo\tCtrl+Z"),
    item(CmdRedo, "&Redo\tCtrl+Y"),
    sep(),
    item(CmdCut, "Cu&t\tCtrl+X"),
    item(CmdCopy, "&Copy\tCtrl+C"),
    item(CmdPaste, "&Paste\tCtrl+V"),
    item(CmdCopyToStatusBar, "Copy to &Status Bar\tCtrl+B"),
    sep(),
    item(CmdCompleteWord, "Complete &Word\tCtrl+Enter"),
    sep(),
    item(CmdClearCalltip, "Clear Current Ca&lltip\tAlt+Enter"),
    option(CmdCalltipsEnabled, "Calltips &Enabled", true),
    option(CmdAutoIndentation, "Auto &Indentation\tAlt+I", true),
    end(),

    popup("&Search"),
    item(CmdFind, "&Find...\tCtrl+F"),
    item(CmdFindNext, "Find &Next\tF3"),
    item(CmdFindPrevious, "Find Previou&s\tShift+F3"),
    item(CmdFindInNewWindow, "Find in New &Window\tF6"),
    item(CmdFindInOpenFiles, "Find &in Open Files...\tCtrl+Shift+F"),
    item(CmdNextMatch, "Ne&xt Match\tF8"),
    item(CmdPreviousMatch, "Previous Matc&h\tShift+F8"),
    item(CmdGoTo, "&Go to...\tCtrl+G"),
    item(CmdReplace, "R&eplace...\tCtrl+H"),
    sep(),
    item(CmdPairMatching, "&Pair Matching\tCtrl+P"),
    sep(),
    item(CmdLookupDefinition, "&Lookup Definition (Current Word)\tF4"),
    item(CmdLookupPrototype, "Lookup P&rototype (Current Word)\tShift+F4"),
    item(CmdLookupDialog, "Lookup &Dialog...\tF5"),
    item(CmdShowDefinitionCalltip, "Show Definiti&on in Calltip\tShift+Enter"),
    item(CmdSetDefaultRegexp, "Set Default Regexp"),
    sep(),
    item(CmdNextBookmark, "Next Book&mark\tF2"),
    item(CmdPreviousBookmark, "Pre&vious Bookmark\tShift+F2"),
    item(CmdToggleBookmark, "Toggle Bookmar&k\tCtrl+F2"),
    item(CmdClearAllBookmarks, "&Clear All Bookmarks"),
    end(),

    popup("&View"),
    item(CmdFullSize, "&Full Size\tF7"),
    item(CmdAllWindowsFullSize, "&All Windows Full Size\tShift+F7"),
    item(CmdFullWidth, "Ful&l Width"),
    item(CmdScrollUp, "Scroll &Up\tAlt+U"),
    item(CmdScrollDown, "Scroll &Down\tAlt+D"),
    sep(),
    option(CmdMonospacedFont, "&Monospaced Font"),
    option(CmdReadOnly, "&Read Only"),
    option(CmdWrapLines, "&Wrap Lines"),
    sep(),
    popup("&Tab Width"),
    option(CmdTabWidth1, "&1 Space"),
    option(CmdTabWidth2, "&2 Spaces"),
    option(CmdTabWidth4, "&4 Spaces"),
    option(CmdTabWidth8, "&8 Spaces", true),
    end(),
    end(),

    popup("&Window"),
    popup("&Tile"),
    item(CmdTileVertical, "&Vertical"),
    item(CmdTileHorizontal, "&Horizontal"),
    end(),
    item(CmdCascade, "&Cascade"),
    popup("&Zoom"),
    option(40380, "&80%"),
    option(40390, "&90%"),
    option(40400, "1&00%", true),
    option(40410, "1&10%"),
    option(40425, "1&25%"),
    option(40450, "1&50%"),
    option(40475, "1&75%"),
    end(),
    sep(),
    item(CmdOpenCopy, "&Open Copy"),
    item(CmdOpenNextBelow, "Open &Next Below Current Line\tCtrl+O"),
    item(CmdNameWindow, "Name &Window..."),
    end(),

    popup("&Help"),
    item(CmdAbout, "&About Quillet..."),
    end(),
};

// Short names for the modifier sets used in the shortcut table. A combination such as kCtrlShift
// is a bitwise or of single modifiers, so it stays usable in a constant expression.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAltShift = Qt::AltModifier | Qt::ShiftModifier;

// Each entry pairs one key and modifier set with one command id. The same key may appear more than
// once with different modifiers and stays distinct, as F2, Shift+F2 and Ctrl+F2 do. The Alt and
// Alt+Shift digit rows give numeric ids directly, running in the order the keys are listed.
constexpr Accelerator kAccelerators[] = {
    {Qt::Key_N, kCtrlShift, CmdNew},
    {Qt::Key_O, kCtrlShift, CmdOpen},
    {Qt::Key_S, kCtrl, CmdSave},
    // Linux habits where the table above leaves the keys free.
    {Qt::Key_S, kCtrlShift, CmdSaveAs},
    {Qt::Key_W, kCtrl, CmdClose},
    {Qt::Key_Q, kCtrl, CmdExit},
    {Qt::Key_O, kCtrl, CmdOpenNextBelow},
    {Qt::Key_G, kCtrl, CmdGoTo},
    {Qt::Key_H, kCtrl, CmdReplace},
    {Qt::Key_F, kCtrl, CmdFind},
    {Qt::Key_F, kCtrlShift, CmdFindInOpenFiles},
    {Qt::Key_P, kCtrl, CmdPairMatching},
    {Qt::Key_B, kCtrl, CmdCopyToStatusBar},
    {Qt::Key_U, kAlt, CmdScrollUp},
    {Qt::Key_D, kAlt, CmdScrollDown},
    {Qt::Key_I, kAlt, CmdAutoIndentation},
    {Qt::Key_Escape, kNone, CmdCloseKeepInMemory},
    {Qt::Key_F2, kNone, CmdNextBookmark},
    {Qt::Key_F2, kShift, CmdPreviousBookmark},
    {Qt::Key_F2, kCtrl, CmdToggleBookmark},
    {Qt::Key_F3, kNone, CmdFindNext},
    {Qt::Key_F3, kShift, CmdFindPrevious},
    {Qt::Key_F4, kNone, CmdLookupDefinition},
    {Qt::Key_F4, kShift, CmdLookupPrototype},
    {Qt::Key_F5, kNone, CmdLookupDialog},
    {Qt::Key_F6, kNone, CmdFindInNewWindow},
    {Qt::Key_F7, kNone, CmdFullSize},
    {Qt::Key_F7, kShift, CmdAllWindowsFullSize},
    {Qt::Key_F8, kNone, CmdNextMatch},
    {Qt::Key_F8, kShift, CmdPreviousMatch},
    {Qt::Key_Return, kCtrl, CmdCompleteWord},
    {Qt::Key_Return, kAlt, CmdClearCalltip},
    {Qt::Key_Return, kShift, CmdShowDefinitionCalltip},
    {Qt::Key_1, kAlt, 40200},
    {Qt::Key_2, kAlt, 40201},
    {Qt::Key_3, kAlt, 40202},
    {Qt::Key_4, kAlt, 40203},
    {Qt::Key_5, kAlt, 40204},
    {Qt::Key_6, kAlt, 40205},
    {Qt::Key_7, kAlt, 40206},
    {Qt::Key_8, kAlt, 40207},
    {Qt::Key_9, kAlt, 40208},
    {Qt::Key_0, kAlt, 40209},
    {Qt::Key_1, kAltShift, 40210},
    {Qt::Key_2, kAltShift, 40211},
    {Qt::Key_3, kAltShift, 40212},
    {Qt::Key_4, kAltShift, 40213},
    {Qt::Key_5, kAltShift, 40214},
    {Qt::Key_6, kAltShift, 40215},
    {Qt::Key_7, kAltShift, 40216},
    {Qt::Key_8, kAltShift, 40217},
    {Qt::Key_9, kAltShift, 40218},
    {Qt::Key_0, kAltShift, 40219},
};

} // namespace

// The span views the constant array itself, which has static storage, so callers may keep it for
// the whole run of the program.
std::span<const MenuEntry> frameMenuTable() {
    return kMenu;
}
// Like frameMenuTable, this returns the whole array in declaration order, with no copy made.
std::span<const Accelerator> frameAcceleratorTable() {
    return kAccelerators;
}

} // namespace q32
