/*
 * Drives the main frame window through FrameFixture. Commands are sent by id or by simulated keys,
 * and the results are read back from the menus, the status bar, the window-list strip, the MDI
 * area and the shared ViewTable. settle() follows each step whose effects arrive through the event
 * loop. The prompter collects message boxes and file dialogs so they can be inspected, and answers
 * given to it beforehand decide how close and exit questions end. Two plain TESTs check the pure
 * helpers for window fitting and lexical path joining, with no frame at all.
 */
#include "frame_fixture.h"

#include "app/menu_table.h"
#include "app/window_list.h"
#include "files/open_file.h"
#include "platform/user_settings.h"
#include "views/commands.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdio>
#include <map>

namespace q32::test {
namespace {

using Frame = FrameFixture;

// Baseline for the other tests: no view exists until a command or an open creates one, so the
// window list has no buttons yet.
TEST_F(Frame, StartsEmptyWithItsGreeting) {
    EXPECT_EQ(frame->windowTitle(), "Quillet32");
    EXPECT_EQ(frame->statusText(0), "Hi there :)");
    EXPECT_EQ(frame->statusText(1), "");
    EXPECT_EQ(liveViews(), 0);
    EXPECT_EQ(frame->windowList()->buttonCount(), 0);
}

// Checks the menu bar against frameMenuTable(): the top-level menus in order, every Item entry
// reachable by id, and a sample of texts in which & marks the mnemonic and the part after the tab
// is the shortcut shown.
TEST_F(Frame, MenuHoldsEveryItemWithItsTextAndInitialChecks) {
    QStringList tops;
    for (QAction* a : frame->menuBar()->actions())
        tops << a->text();
    EXPECT_EQ(tops, QStringList({"&File", "&Edit", "&Search", "&View", "&Window", "&Help"}));

    // Entries of other kinds are skipped, so the expected 65 counts menu items alone.
    int items = 0;
    for (const MenuEntry& e : frameMenuTable()) {
        if (e.kind != MenuEntry::Item)
            continue;
        ++items;
        QAction* a = frame->menus().action(e.id);
        // ASSERT ends the test at the first id with no action, so the count below is only checked
        // when every item resolves.
        ASSERT_NE(a, nullptr) << e.id;
    }
    EXPECT_EQ(items, 65);
    const std::pair<int, const char*> texts[] = {
        {CmdOpen, "&Open...\tCtrl+Shift+O"},
        {CmdCloseKeepInMemory, "Close But Keep In &Memory\tEsc"},
        {CmdLoadSession, "Loa&d Session..."},
        {CmdClearCalltip, "Clear Current Ca&lltip\tAlt+Enter"},
        {CmdFindPrevious, "Find Previou&s\tShift+F3"},
        {CmdFindInOpenFiles, "Find &in Open Files...\tCtrl+Shift+F"},
        {CmdNextMatch, "Ne&xt Match\tF8"},
        {CmdPreviousMatch, "Previous Matc&h\tShift+F8"},
        {CmdLookupPrototype, "Lookup P&rototype (Current Word)\tShift+F4"},
        {CmdShowDefinitionCalltip, "Show Definiti&on in Calltip\tShift+Enter"},
        {CmdPreviousBookmark, "Pre&vious Bookmark\tShift+F2"},
        {CmdFullWidth, "Ful&l Width"},
        {CmdTabWidth1, "&1 Space"},
        {40425, "1&25%"},
        {CmdOpenNextBelow, "Open &Next Below Current Line\tCtrl+O"},
        {CmdAbout, "&About Quillet..."},
        {CmdSaveAs, "Save &As...\tCtrl+Shift+S"},
        {CmdClose, "&Close\tCtrl+W"},
        {CmdExit, "E&xit\tCtrl+Q"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(frame->menus().action(id)->text().toStdString(), text) << id;
    // isMenuItemChecked yields an int, 1 for checked and 0 for unchecked, so the state is compared
    // exactly rather than as a bool.
    for (int id : {int(CmdCalltipsEnabled), int(CmdAutoIndentation), int(CmdTabWidth8), 40400})
        EXPECT_EQ(frame->menus().isMenuItemChecked(id), 1) << id;
    // The opposite states within the same groups: 4-space tab width and the 150 percent zoom item
    // start off while 8 spaces is on.
    for (int id :
         {int(CmdMonospacedFont), int(CmdReadOnly), int(CmdWrapLines), int(CmdTabWidth4), 40450})
        EXPECT_EQ(frame->menus().isMenuItemChecked(id), 0) << id;
}

// With no active view, view-bound commands must return quietly. No view is created, and the
// prompter records neither a box nor a file dialog, so Save As does not ask for a name.
TEST_F(Frame, CommandsNeedingAViewDoNothingWithoutOne) {
    for (int id : {int(CmdFind), int(CmdSave), int(CmdSaveAs), int(CmdUndo), int(CmdPaste),
                   int(CmdClose), int(CmdFindNext), int(CmdFullSize)})
        frame->command(id);
    settle();
    EXPECT_EQ(liveViews(), 0);
    EXPECT_TRUE(prompter.boxes().empty());
    EXPECT_TRUE(prompter.fileDialogs().empty());
}

// CmdNew makes one untitled view. It has an empty path, is unmodified, takes slot 0 of ViewTable,
// and is listed under a one-based number.
TEST_F(Frame, NewViewIsUntitledActiveAndListed) {
    frame->command(CmdNew);
    settle();
    ASSERT_EQ(liveViews(), 1);
    ViewWindow* view = active();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->caption(), "[Untitled]");
    EXPECT_EQ(view->record()->path, "");
    EXPECT_EQ(view->record()->modified, 0);
    EXPECT_EQ(ViewTable[0], view);
    EXPECT_EQ(frame->windowList()->buttonCount(), 1);
    EXPECT_EQ(frame->windowList()->button(0)->text(), "1: [Untitled]");
    // The view fills the MDI viewport exactly rather than taking a default subwindow size.
    EXPECT_EQ(view->size(), frame->mdiArea()->viewport()->size());
}

// Frame shortcuts must be caught before the focused editor consumes them, so each key below is
// pressed while the editor holds focus.
TEST_F(Frame, KeysReachTheFrameWhileTheEditorHasFocus) {
    const std::string path = makeFile("keys.txt", "abc");
    ViewWindow* view = open(path);
    ASSERT_NE(view, nullptr);
    // settle() lets the focus change be delivered before any key is pressed.
    view->editor()->setFocus();
    settle();

    // Ctrl+Shift+N: a new view.
    press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(liveViews(), 2);
    ViewWindow* fresh = active();
    ASSERT_NE(fresh, view);

    // Alt+1 selects the first file of the list again.
    frame->command(CmdClose); // rebuilds the list: keys.txt is entry 1
    settle();
    frame->command(CmdNew);
    settle();
    press(Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(active(), view);

    // Ctrl+S saves the typed text; the editor never saw the S.
    type("x");
    EXPECT_EQ(view->record()->modified, 1);
    press(Qt::Key_S, Qt::ControlModifier);
    // The file content proves the save wrote the buffer and that no S was inserted as text.
    EXPECT_EQ(readFile(path), "xabc");
    EXPECT_EQ(view->record()->modified, 0);
    EXPECT_EQ(frame->statusText(0), "Saved...");
}

// commandFor maps a key event to a command id without running it. A result of 0 means the frame
// has no accelerator for that key.
TEST_F(Frame, AcceleratorTableTranslatesEveryKindOfKey) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int command;
    };
    // Keypad Enter, which carries KeypadModifier, is a separate key from Return. With Alt+Shift,
    // digit keys may arrive either as their shifted symbols (Exclam, ParenRight) or as digits, and
    // both forms must map.
    const Case cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, CmdCloseKeepInMemory},
        {Qt::Key_F4, Qt::NoModifier, CmdLookupDefinition},
        {Qt::Key_F4, Qt::ShiftModifier, CmdLookupPrototype},
        {Qt::Key_F2, Qt::ControlModifier, CmdToggleBookmark},
        {Qt::Key_Return, Qt::ControlModifier, CmdCompleteWord},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, CmdCompleteWord},
        {Qt::Key_Return, Qt::ShiftModifier, CmdShowDefinitionCalltip},
        {Qt::Key_Return, Qt::AltModifier, CmdClearCalltip},
        {Qt::Key_0, Qt::AltModifier, 40209},
        {Qt::Key_Exclam, Qt::AltModifier | Qt::ShiftModifier, 40210},
        {Qt::Key_ParenRight, Qt::AltModifier | Qt::ShiftModifier, 40219},
        {Qt::Key_3, Qt::AltModifier | Qt::ShiftModifier, 40212},
        {Qt::Key_O, Qt::ControlModifier, CmdOpenNextBelow},
        {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, CmdOpen},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, CmdSaveAs},
        {Qt::Key_W, Qt::ControlModifier, CmdClose},
        {Qt::Key_Q, Qt::ControlModifier, CmdExit},
        {Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, CmdFindInOpenFiles},
        {Qt::Key_F8, Qt::NoModifier, CmdNextMatch},
        {Qt::Key_F8, Qt::ShiftModifier, CmdPreviousMatch},
        {Qt::Key_Z, Qt::ControlModifier, 0}, // the editor's own
        {Qt::Key_A, Qt::NoModifier, 0},
    };
    // The empty lambda is the handler that would receive a matched id; only the lookup is under
    // test.
    AcceleratorFilter filter(frame.get(), frameAcceleratorTable(), [](int) {});
    for (const Case& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(filter.commandFor(event), c.command) << "key " << std::hex << c.key;
    }
}

// Exit asks about modified views one at a time. A Cancel ends the exit at that question, leaving
// the frame open and the later views untouched.
TEST_F(Frame, ExitStopsAtTheFirstCancelledQuestion) {
    // One file unsaved (several are asked about together: quit_test.cpp).
    ViewWindow* views[3];
    for (int i = 0; i < 3; ++i) {
        views[i] = open(makeFile("f" + std::to_string(i) + ".txt", "text"));
        ASSERT_NE(views[i], nullptr);
    }
    // Makes f1 active so the typed text goes into it, leaving f0 and f2 unmodified.
    frame->mdiArea()->setActiveSubWindow(views[1]);
    settle();
    type("edit ");
    prompter.answer(BoxAnswer::Cancel); // keep everything from here on
    frame->command(CmdExit);
    settle();

    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text,
              "Save changes to \"" + pathIn("f1.txt") + "\" before closing?");
    EXPECT_EQ(prompter.boxes()[0].caption, "Quillet32");
    EXPECT_EQ(prompter.boxes()[0].icon, BoxIcon::Question);
    EXPECT_EQ(prompter.boxes()[0].buttons, BoxButtons::YesNoCancel);
    EXPECT_EQ(prompter.boxes()[0].owner, frame.get());
    EXPECT_TRUE(frame->isVisible());
    // f0 was unmodified, so exit closed it without asking before it reached f1. Its ViewTable slot
    // is cleared rather than compacted, so f1 and f2 keep their indices.
    EXPECT_EQ(ViewTable[0], nullptr) << "closed before the question";
    EXPECT_EQ(ViewTable[1], views[1]);
    EXPECT_EQ(ViewTable[2], views[2]);
    // Cancel means no save: the file still holds its original text.
    EXPECT_EQ(readFile(pathIn("f1.txt")), "text");
}

// With Yes given, Ctrl+Q saves the modified file, closes every view and hides the frame. The typed
// text lands before the original content.
TEST_F(Frame, ExitClosesTheFrameWhenEveryViewAgrees) {
    open(makeFile("a.txt", "a"));
    type("more ");
    prompter.answer(BoxAnswer::Yes);
    press(Qt::Key_Q, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(liveViews(), 0);
    EXPECT_EQ(readFile(pathIn("a.txt")), "more a");
}

// Zoom items behave as a radio group: choosing one moves the check, and zoomPercent records the
// new percent.
TEST_F(Frame, ZoomMovesTheCheckAndKeepsThePercent) {
    frame->command(40450);
    EXPECT_EQ(zoomPercent, 150);
    EXPECT_EQ(frame->menus().isMenuItemChecked(40450), 1);
    EXPECT_EQ(frame->menus().isMenuItemChecked(40400), 0);
    frame->command(40380);
    EXPECT_EQ(zoomPercent, 80);
    EXPECT_EQ(frame->menus().isMenuItemChecked(40450), 0);
    EXPECT_EQ(frame->menus().isMenuItemChecked(40380), 1);
}

// One turn of the mouse wheel over the view's text, as the mouse sends it.
void turnWheel(ViewWindow* view, int delta, Qt::KeyboardModifiers mods) {
    // The event is sent to the editor's viewport, the widget that receives wheel input in a scroll
    // area, aimed at its centre.
    QWidget* text = view->editor()->viewport();
    const QPointF at(text->width() / 2.0, text->height() / 2.0);
    // Only angleDelta carries the turn; pixelDelta stays empty, as it does from a notched mouse.
    QWheelEvent wheel(at, text->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(text, &wheel);
    // sendEvent delivers the event at once; processEvents then runs any work the handler posted
    // before the caller checks the result.
    QApplication::processEvents();
}

// Ctrl+wheel steps through the same percents the View menu offers. Each notch moves one choice,
// partial notches add up, and the ends clamp. The editor must not scroll meanwhile.
TEST_F(Frame, CtrlWheelZoomsThroughTheMenusChoicesWithoutScrolling) {
    // 500 lines make the text long enough that one plain wheel turn visibly scrolls it.
    std::string lines;
    for (int i = 0; i < 500; ++i)
        lines += "line " + std::to_string(i) + "\n";
    ViewWindow* view = open(makeFile("long.txt", lines));
    ASSERT_NE(view, nullptr);
    // Reads the default style's font size from Scintilla, so a wheel result can be compared with
    // what a menu choice produces.
    const auto fontSize = [view] {
        return view->editor()->send(QsciScintillaBase::SCI_STYLEGETSIZE,
                                    QsciScintillaBase::STYLE_DEFAULT);
    };
    // The size each choice gives when chosen from the menu.
    std::map<int, long> chosenSize;
    // CmdZoomFirst + percent is the menu id for each choice. The sizes recorded here are the
    // reference that the wheel steps must match exactly.
    for (int percent : {80, 90, 100, 110, 125, 150, 175}) {
        frame->command(CmdZoomFirst + percent);
        chosenSize[percent] = fontSize();
    }
    // Starts the wheel steps from 100 percent.
    frame->command(CmdZoomFirst + 100);
    // Zoom must really change the font size; otherwise the size comparisons below would pass
    // without testing anything.
    ASSERT_LT(chosenSize[80], chosenSize[175]);

    struct Step {
        int delta; // eighths of a degree; 120 is one notch
        int percent;
    };
    // Traced from 100: +120 goes one choice up to 110, and another to 125. -240 is two notches
    // down to 100. A lone +60 changes nothing, and the next +60 completes a notch to 110. Four
    // -120 steps reach 80, and the last one stays clamped there. +720 is six notches, which lands
    // exactly on 175. The final -360 is three notches, 175 to 150 to 125 to 110.
    const Step steps[] = {
        {120, 110}, {120, 125}, {-240, 100}, {60, 100}, {60, 110}, // two half notches make one
        {-120, 100}, {-120, 90}, {-120, 80}, {-120, 80},           // the smallest stays
        {720, 175}, {120, 175},                                    // the largest stays
        {-360, 110},
    };
    for (const Step& step : steps) {
        turnWheel(view, step.delta, Qt::ControlModifier);
        EXPECT_EQ(zoomPercent, step.percent) << step.delta;
        EXPECT_EQ(fontSize(), chosenSize[step.percent]) << step.percent;
        EXPECT_EQ(frame->menus().isMenuItemChecked(CmdZoomFirst + step.percent), 1);
        EXPECT_EQ(view->editor()->firstVisibleLine(), 0) << "the text did not scroll";
    }
    // The last step ended at 110, so every other choice must be clear; the check moved rather than
    // piling up.
    for (int percent : {80, 90, 100, 125, 150, 175})
        EXPECT_EQ(frame->menus().isMenuItemChecked(CmdZoomFirst + percent), 0) << percent;

    // Without Ctrl the wheel scrolls, and the zoom stays.
    turnWheel(view, -120, Qt::NoModifier);
    // Without Ctrl the same event goes to normal scrolling, and a negative delta scrolls down.
    EXPECT_GT(view->editor()->firstVisibleLine(), 0);
    EXPECT_EQ(zoomPercent, 110);
}

// fitWindowInto shrinks the client rect so that, with its frame, it fits the available area. It
// then moves the rect inside that area without going below the smallest size.
TEST(FrameGeometry, AWindowIsFittedIntoTheAvailableAreaWithItsFrame) {
    // A screen of 1280x800 at a scale of 2, less a panel of 16 at the top;
    // a frame of 4 around the window and a title bar of 24.
    const QRect available(0, 16, 640, 384);
    // QMargins take left, top, right, bottom, so the title bar is the top margin.
    const QMargins frame(4, 24, 4, 4);
    const QSize smallest(200, 150);
    struct Case {
        const char* name;
        QRect window, fitted;
    };
    // Worked case: 1800x1300 is cut to 640-4-4=632 wide and 384-24-4=356 high, then placed at x=4
    // and y=16+24=40. Past the bottom right, x is pulled back to 640-4-300=336 and y to
    // 400-4-200=196.
    const Case cases[] = {
        {"kept at 1800x1300", QRect(10, 40, 1800, 1300), QRect(4, 40, 632, 356)},
        {"too wide only", QRect(100, 100, 900, 200), QRect(4, 100, 632, 200)},
        {"past the bottom right", QRect(500, 300, 300, 200), QRect(336, 196, 300, 200)},
        {"above and left", QRect(-50, -30, 300, 200), QRect(4, 40, 300, 200)},
        {"in sight", QRect(50, 60, 300, 200), QRect(50, 60, 300, 200)},
        {"smaller than the window can be", QRect(50, 60, 100, 100), QRect(50, 60, 200, 150)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitWindowInto(c.window, frame, available, smallest), c.fitted) << c.name;
        // The rule every case holds: the fitted rect, grown by its frame, lies within the
        // available area.
        EXPECT_TRUE(available.contains(c.fitted.marginsAdded(frame))) << c.name;
    }
}

// Round trip through the stored settings. A geometry set before exit is kept, a new frame restores
// it, and once shown its outer frame must lie on the screen's available area.
TEST_F(Frame, TheKeptPlaceIsFittedToTheScreenItOpensOn) {
    const QRect available = frame->screen()->availableGeometry();
    struct Case {
        const char* name;
        QRect kept;
    };
    // Cases are built from the real screen's geometry, so they stay oversized or off-screen on any
    // display.
    const Case cases[] = {
        {"larger than the screen", QRect(available.topLeft() + QPoint(0, 30),
                                         available.size() + QSize(1000, 700))},
        {"past the bottom right", QRect(available.bottomRight() - QPoint(100, 100), QSize(400, 300))},
        {"above and left", QRect(available.topLeft() - QPoint(300, 200), QSize(400, 300))},
        {"in sight", QRect(available.topLeft() + QPoint(50, 60), QSize(400, 300))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->setGeometry(c.kept);
        settle();
        // The case stops here if the window system adjusted the size, because the kept place would
        // then not be the intended one.
        ASSERT_EQ(frame->size(), c.kept.size());
        const QRect kept = frame->geometry();
        frame->command(CmdExit); // keeps the place for the next start
        settle();
        ASSERT_FALSE(frame->isVisible());
        // The next start is modelled by a new frame.
        replaceFrame();
        // As the program starts: the kept place, then the window shows.
        frame->hide();
        frame->restoreStoredGeometry();
        frame->show();
        settle();
        EXPECT_TRUE(available.contains(frame->frameGeometry()))
            << frame->frameGeometry().x() << "," << frame->frameGeometry().y() << " "
            << frame->frameGeometry().width() << "x" << frame->frameGeometry().height();
        // Only the case already in sight must come back unchanged; the others need only fit and
        // keep enough width.
        if (std::string(c.name) == "in sight")
            EXPECT_EQ(frame->geometry(), kept);
        else
            EXPECT_GE(frame->width(), std::min(c.kept.width(), available.width() - 8));
    }

    // Nothing kept, as at the first start: the default size fits too.
    ASSERT_EQ(std::remove(userSettingsPath().c_str()), 0);
    replaceFrame();
    frame->hide();
    // The frame is made larger than the screen first, so the default path has something to shrink.
    frame->resize(available.size() + QSize(100, 50));
    frame->restoreStoredGeometry();
    frame->show();
    settle();
    EXPECT_TRUE(available.contains(frame->frameGeometry()));
}

// Top-level menus stay enabled while no view has yet been active and while views exist. Closing
// the last view greys view menus such as Edit.
TEST_F(Frame, ViewMenusFollowActivation) {
    // Nothing greys the menus before a view was ever active: Zoom, Tile and
    // Cascade stay within reach.
    EXPECT_TRUE(frame->menus().isTopLevelEnabled(MenuWindow));
    frame->command(CmdNew);
    settle();
    for (int position : {MenuEdit, MenuSearch, MenuView, MenuWindow})
        EXPECT_TRUE(frame->menus().isTopLevelEnabled(position)) << position;
    EXPECT_TRUE(frame->menus().isTopLevelEnabled(MenuFile));
    EXPECT_TRUE(frame->menus().isItemEnabled(CmdSaveAs));
    EXPECT_FALSE(frame->menus().isItemEnabled(CmdSave)) << "nothing to save yet";
    // Switching to another view leaves them enabled.
    frame->command(CmdNew);
    settle();
    EXPECT_TRUE(frame->menus().isTopLevelEnabled(MenuSearch));
    EXPECT_TRUE(frame->menus().isItemEnabled(CmdCloseKeepInMemory));
    // Neither untitled view is modified, so both close without a question.
    frame->command(CmdClose);
    frame->command(CmdClose);
    settle();
    EXPECT_EQ(liveViews(), 0);
    EXPECT_FALSE(frame->menus().isTopLevelEnabled(MenuEdit));
}

// The callback is handed the about dialog. It reads the labels by object name, clicks the button
// named 1 to end it, and its return value becomes the dialog's result.
TEST_F(Frame, AboutBoxShowsNameAndVersion) {
    std::string caption, description, version;
    prompter.dialog([&](QDialog& d) {
        caption = d.windowTitle().toStdString();
        description = d.findChild<QLabel*>("1000")->text().toStdString();
        version = d.findChild<QLabel*>("1001")->text().toStdString();
        d.findChild<QPushButton*>("1")->click();
        return d.result();
    });
    frame->command(CmdAbout);
    EXPECT_EQ(caption, "About Quillet");
    EXPECT_EQ(version, "0.9");
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(description.find('\n'), std::string::npos);
}

// fullPathLexically joins a relative argument to the working directory and resolves ., .. and
// doubled slashes as text only. A .. above the root stays at the root, and UTF-8 bytes pass
// through unchanged.
TEST(CommandLine, PathsAreMadeFullByTextAlone) {
    struct Case {
        const char* arg;
        const char* cwd;
        const char* full;
    };
    const Case cases[] = {
        {"a.c", "/home/u/src", "/home/u/src/a.c"},
        {"./a.c", "/home/u/src", "/home/u/src/a.c"},
        {"../inc/b.h", "/home/u/src", "/home/u/inc/b.h"},
        {"/etc//hosts", "/tmp", "/etc/hosts"},
        {"/a/b/../../../c", "/", "/c"},
        {"link/../x", "/w", "/w/x"}, // text only: a link is not followed
        {"d\xc3\xa9j\xc3\xa0.txt", "/w", "/w/d\xc3\xa9j\xc3\xa0.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fullPathLexically(c.arg, c.cwd), c.full) << c.arg;
}

// openFile with true as its second argument is the command-line path. A repeated path opens no
// second view, and a missing file gives one notice and still gets an empty view.
TEST_F(Frame, CommandLineOpensEachFileOnceQuietly) {
    const std::string a = makeFile("a.c", "int a;");
    const std::string b = makeFile("b.h", "int b;");
    prompter.expectNotice(); // the missing file
    for (const std::string& p : {a, b, a, pathIn("missing.c")})
        openFile(p, true);
    // The list is rebuilt explicitly before its buttons are counted.
    rebuildWindowList();
    settle();
    EXPECT_EQ(liveViews(), 3); // a, b and the empty view of the missing file
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].caption, "Could not open");
    EXPECT_EQ(frame->windowList()->buttonCount(), 3);
}

} // namespace
} // namespace q32::test

namespace q32::test {
namespace {

// The window-list strip wraps its buttons into rows above the MDI area. The area starts right
// below the strip while all rows fit. Once they no longer fit, it starts below a scroll area
// capped at kWindowListRows rows.
TEST_F(FrameFixture, WrappedWindowListPushesTheViewsDownAFewRowsAtMost) {
    // The MDI area's top equals the strip's height, so with no files this is the height of one
    // empty row.
    const int oneRow = frame->mdiArea()->geometry().top();
    EXPECT_GT(oneRow, 0) << "an empty list still keeps its row";
    for (int i = 0; i < 12; ++i)
        open(makeFile("file_with_a_long_name_" + std::to_string(i) + ".txt", "x"));
    rebuildWindowList();
    // A wide frame lets the twelve long names wrap into rows that all fit.
    frame->resize(1800, 600);
    settle();
    EXPECT_EQ(frame->mdiArea()->geometry().top(), frame->windowList()->height());
    EXPECT_EQ(frame->windowListArea()->height(), frame->windowList()->height());
    const int wrapped = frame->mdiArea()->geometry().top();
    EXPECT_GE(wrapped, 2 * oneRow);
    EXPECT_EQ(wrapped, frame->windowList()->height()) << "all rows in sight while they fit";
    // bottom()+1 turns QRect's inclusive bottom into a height, so the MDI area reaches the bottom
    // of the central widget.
    EXPECT_EQ(frame->mdiArea()->geometry().bottom() + 1, frame->centralWidget()->height());

    // Too many rows: the strip keeps three of them in sight and scrolls.
    frame->resize(260, 600);
    settle();
    const int capped = frame->mdiArea()->geometry().top();
    // The strip itself stays taller than the cap; its scroll area clips to kWindowListRows rows,
    // and the MDI area starts there.
    EXPECT_EQ(capped, FrameWindow::kWindowListRows * frame->windowList()->rowHeight());
    EXPECT_GT(frame->windowList()->height(), capped);
    EXPECT_EQ(frame->windowListArea()->height(), capped);
    EXPECT_GT(frame->mdiArea()->height(), 600 / 2) << "the views stay in sight";
}

// 150 views fill many rows. The strip stays capped, and the active view's checked button is
// scrolled into the viewport, including after activation by Alt+1.
TEST_F(FrameFixture, ManyFilesLeaveTheViewsInSightAndTheActiveButtonShown) {
    for (int i = 0; i < 150; ++i)
        frame->command(CmdNew);
    settle();
    WindowListStrip* strip = frame->windowList();
    ASSERT_EQ(strip->buttonCount(), 150);
    EXPECT_EQ(frame->windowListArea()->height(), FrameWindow::kWindowListRows * strip->rowHeight());
    EXPECT_GT(frame->mdiArea()->height(), frame->centralWidget()->height() / 2);
    // The last file is active and its button is scrolled into sight.
    const auto inSight = [this](const QToolButton* b) {
        QWidget* viewport = frame->windowListArea()->viewport();
        return viewport->rect().contains(QRect(b->mapTo(viewport, QPoint(0, 0)), b->size()));
    };
    ASSERT_TRUE(strip->button(149)->isChecked());
    EXPECT_TRUE(inSight(strip->button(149)));
    // The first button is out of sight while the last is active, which makes the scroll check
    // after Alt+1 meaningful.
    EXPECT_FALSE(inSight(strip->button(0)));
    press(Qt::Key_1, Qt::AltModifier);
    EXPECT_TRUE(strip->button(0)->isChecked());
    EXPECT_TRUE(inSight(strip->button(0)));
}

// Views stacked in the MDI area must all follow a frame resize, including those underneath. A view
// raised later must paint exactly as one resized while in sight.
TEST_F(FrameFixture, ViewsUnderOthersFollowTheAreaAndShowRightWhenRaised) {
    // Views stacked over one another, each filling the area, with titles
    // long enough to be cut to the title bar.
    std::vector<ViewWindow*> views;
    for (int i = 0; i < 3; ++i)
        views.push_back(open(makeFile(
            "a_file_name_long_enough_to_be_cut_in_a_title_bar_" + std::to_string(i) + ".c",
            "int x;\n")));
    ASSERT_EQ(active(), views.back());
    const QSize before = views.back()->editor()->size();
    frame->resize(frame->width() - 150, frame->height() - 90);
    settle();
    const QRect area = frame->mdiArea()->viewport()->rect();
    ASSERT_LT(views.back()->editor()->width(), before.width());
    for (ViewWindow* view : views) {
        EXPECT_EQ(view->geometry(), area);
        EXPECT_EQ(view->editor()->size(), views.back()->editor()->size())
            << "an editor under the others takes the new size too";
    }
    // Views that match the viewport exactly leave the MDI area no reason to show scroll bars.
    EXPECT_FALSE(frame->mdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(frame->mdiArea()->verticalScrollBar()->isVisible());

    // Raised, the bottom view looks as one resized in sight does.
    ViewWindow* bottom = views.front();
    frame->mdiArea()->setActiveSubWindow(bottom);
    settle();
    // Snapshot taken right after raising. Resizing by one pixel and back forces a fresh layout,
    // and the image must come out identical.
    const QImage raised = bottom->grab().toImage();
    bottom->resize(area.width() - 1, area.height());
    settle();
    bottom->resize(area.size());
    settle();
    EXPECT_EQ(raised, bottom->grab().toImage());
}

// A message about one view or its file goes when another view becomes
// active; a message about the editor itself stays.
TEST_F(Frame, TheStatusBarSpeaksOfTheActiveViewOnly) {
    ViewWindow* a = open(makeFile("a.c", "int a;\n"));
    ViewWindow* b = open(makeFile("b.c", "int b;\n"));
    // Field 0 holds the message and field 1 the file it concerns, here the last file opened.
    EXPECT_EQ(frame->statusText(0), "Opened...");
    EXPECT_EQ(frame->statusText(1), pathIn("b.c"));
    // Switching to a clears both fields, because the message concerned b.
    frame->mdiArea()->setActiveSubWindow(a);
    settle();
    ASSERT_EQ(active(), a);
    EXPECT_EQ(frame->statusText(0), "");
    EXPECT_EQ(frame->statusText(1), "");

    // setStatus ties the message to the active view. Opening a copy activates a new view, which
    // clears it even though the path is the same.
    frame->setStatus("Saved...", pathIn("a.c"));
    frame->command(CmdOpenCopy); // a second view of the same file is another view
    settle();
    EXPECT_EQ(frame->statusText(1), "");

    // setGlobalStatus concerns the editor as a whole, so it survives the switch to b.
    frame->setGlobalStatus("Journal...", "Unsaved changes cannot be kept safe");
    frame->mdiArea()->setActiveSubWindow(b);
    settle();
    ASSERT_EQ(active(), b);
    EXPECT_EQ(frame->statusText(1), "Unsaved changes cannot be kept safe");
}

} // namespace
} // namespace q32::test
