// Command numbers of the menu, the accelerators and the window list.
#pragma once

namespace q32 {

enum Command : int {
    CmdExit = 40001,
    CmdNew = 40002,
    CmdOpen = 40003,
    CmdSave = 40004,
    CmdSaveAs = 40005,
    CmdOpenCopy = 40006,
    CmdSaveAll = 40007,
    CmdCascade = 40008,
    CmdTileVertical = 40009,
    CmdClose = 40010,
    CmdCloseKeepInMemory = 40012,
    CmdCut = 40015,
    CmdCopy = 40016,
    CmdPaste = 40017,
    CmdUndo = 40018,
    CmdRedo = 40019,
    CmdGoTo = 40020,
    CmdFind = 40021,
    CmdFindNext = 40022,
    CmdFindPrevious = 40023,
    CmdCompleteWord = 40024,
    CmdReplace = 40025,
    CmdClearCalltip = 40026,
    CmdPairMatching = 40027,
    CmdCalltipsEnabled = 40028,
    CmdLookupDefinition = 40029,
    CmdLookupPrototype = 40030,
    CmdLookupDialog = 40031,
    CmdShowDefinitionCalltip = 40032,
    CmdCopyToStatusBar = 40033,
    CmdNextBookmark = 40034,
    CmdPreviousBookmark = 40035,
    CmdToggleBookmark = 40036,
    CmdClearAllBookmarks = 40037,
    CmdFindInNewWindow = 40038,
    CmdFindInOpenFiles = 40039,
    CmdNextMatch = 40040,
    CmdPreviousMatch = 40041,
    CmdFullSize = 40100,
    CmdOpenNextBelow = 40101,
    CmdScrollUp = 40102,
    CmdScrollDown = 40103,
    CmdNameWindow = 40104,
    CmdTileHorizontal = 40105,
    CmdFullWidth = 40106,
    CmdAutoIndentation = 40107,
    CmdMonospacedFont = 40108,
    CmdReadOnly = 40109,
    CmdWrapLines = 40110,
    CmdSetDefaultRegexp = 40111,
    CmdLoadSession = 40112,
    CmdSaveSession = 40113,
    CmdTabWidth1 = 40114,
    CmdTabWidth2 = 40115,
    CmdTabWidth4 = 40116,
    CmdTabWidth8 = 40117,
    CmdAbout = 40118,
    CmdAllWindowsFullSize = 40119,
    CmdMoreWindows = 40120,
    CmdRecentFiles = 40121, // the File menu's popup, filled as it opens
    CmdWindowListFirst = 40200,
    CmdWindowListLast = 40299,
    CmdZoomFirst = 40300, // the command minus this is the percent
    CmdZoomLast = 40499,
    CmdRecentFileFirst = 40500, // one entry per recent file
    CmdRecentFileLast = 40509,
    CmdWindowMenuFirst = 50000, // one Window-menu entry per view
};

// Menu positions of the top-level popups.
enum MenuPosition : int {
    MenuFile = 0,
    MenuEdit = 1,
    MenuSearch = 2,
    MenuView = 3,
    MenuWindow = 4,
    MenuHelp = 5
};

} // namespace q32
