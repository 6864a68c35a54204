/*
 * Exercises the view layer through the FrameFixture: making and closing views, the slot table,
 * routing editor messages through targetView and the active view, the save point and its menu
 * state, close prompts, clipboard commands, refusing a view when the table is full, and the status
 * bar's caret part. Each test drives the frame with command(), calls settle() before checking
 * state that commands change, and then checks ViewTable, the menus, or the boxes and dialogs the
 * fake prompter recorded.
 */
#include "frame_fixture.h"

#include "views/commands.h"

#include <QMdiArea>

namespace q32::test {
namespace {

using Views = FrameFixture;

// Three views fill slots 0, 1 and 2. Closing the one in slot 1 frees it, so takeViewSlot's
// lowest-free search puts the fourth view there and slot 3 stays empty.
TEST_F(Views, NewViewTakesTheLowestFreeSlot) {
    for (int i = 0; i < 3; ++i)
        frame->command(CmdNew);
    settle();
    ViewWindow* second = ViewTable[1];
    ASSERT_NE(second, nullptr);
    second->close();
    settle();
    EXPECT_EQ(ViewTable[1], nullptr);
    frame->command(CmdNew);
    settle();
    EXPECT_EQ(ViewTable[1], active());
    EXPECT_EQ(ViewTable[3], nullptr);
}

// With no view at all, every route returns 0. With b active, sendToEditor and a null argument both
// reach b (length 2). Setting targetView sends the currentView-based calls to a (length 5) without
// changing the active view.
TEST_F(Views, EditorOperationsResolveTheirView) {
    EXPECT_EQ(currentView(), nullptr);
    EXPECT_EQ(sendToEditorIfAny(QsciScintillaBase::SCI_GETLENGTH), 0);
    EXPECT_EQ(sendToEditor(QsciScintillaBase::SCI_GETLENGTH), 0);
    EXPECT_EQ(getDocumentLength(nullptr), 0);

    ViewWindow* a = open(makeFile("a.txt", "12345"));
    ViewWindow* b = open(makeFile("b.txt", "12"));
    EXPECT_EQ(active(), b);
    EXPECT_EQ(sendToEditor(QsciScintillaBase::SCI_GETLENGTH), 2);
    EXPECT_EQ(getDocumentLength(nullptr), 2);
    EXPECT_EQ(getDocumentLength(a), 5);

    targetView = a; // a language set-up running for a
    EXPECT_EQ(currentView(), a);
    EXPECT_EQ(sendToEditor(QsciScintillaBase::SCI_GETLENGTH), 5);
    a->editor()->setSel(1, 3);
    EXPECT_EQ(getSelectionRange(), std::make_pair(1L, 3L));
    // targetView is shared state; left set, it would keep sending later messages to a.
    targetView = nullptr;
}

// Typing "ab" at the start of "base" sets modified to 1 and enables Save and Undo. Undoing back to
// the save point clears the flag and greys Save while enabling Redo. Redoing restores both the
// text "abbase" and the flag.
TEST_F(Views, UndoToTheSavePointClearsModifiedAndGreysSave) {
    ViewWindow* view = open(makeFile("u.txt", "base"));
    EXPECT_FALSE(frame->menus().isItemEnabled(CmdSave));
    EXPECT_FALSE(frame->menus().isItemEnabled(CmdUndo));
    type("ab");
    EXPECT_EQ(view->record()->modified, 1);
    EXPECT_TRUE(frame->menus().isItemEnabled(CmdSave));
    EXPECT_TRUE(frame->menus().isItemEnabled(CmdUndo));
    frame->command(CmdUndo);
    settle();
    EXPECT_EQ(view->record()->modified, 0);
    EXPECT_FALSE(frame->menus().isItemEnabled(CmdSave));
    EXPECT_TRUE(frame->menus().isItemEnabled(CmdRedo));
    frame->command(CmdRedo);
    settle();
    EXPECT_EQ(view->record()->modified, 1);
    EXPECT_EQ(view->editor()->text(), "abbase");
}

// The prompter is primed to answer Yes and then cancel Save As (nullopt). A never-saved view has
// an empty path, so the question quotes nothing. Because the save failed, the view stays in slot 0
// and is still modified.
TEST_F(Views, UntitledCloseAsksWithEmptyQuotesAndCancelledSaveAsKeepsIt) {
    frame->command(CmdNew);
    settle();
    type("draft");
    ViewWindow* view = active();
    prompter.answer(BoxAnswer::Yes);
    prompter.saveAs(std::nullopt);
    frame->command(CmdClose);
    settle();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text, "Save changes to \"\" before closing?");
    ASSERT_EQ(prompter.fileDialogs().size(), 1u);
    EXPECT_TRUE(prompter.fileDialogs()[0].save);
    EXPECT_EQ(ViewTable[0], view);
    EXPECT_EQ(view->record()->modified, 1);
}

// With no changes, closing asks nothing and leaves no live view.
TEST_F(Views, UnmodifiedViewClosesWithoutAQuestion) {
    open(makeFile("quiet.txt", "q"));
    frame->command(CmdClose);
    settle();
    EXPECT_EQ(liveViews(), 0);
    EXPECT_TRUE(prompter.boxes().empty());
}

// Cutting positions 0 to 6 removes "hello " and leaves "world". Pasting at 5 appends it. Copying
// "world" and pasting at 0 then puts "world" in front, checking the clipboard round trip through
// the menu commands.
TEST_F(Views, EditCommandsFromTheMenuReachTheEditor) {
    ViewWindow* view = open(makeFile("e.txt", "hello world"));
    view->editor()->setSel(0, 6);
    frame->command(CmdCut);
    EXPECT_EQ(view->editor()->text(), "world");
    view->editor()->gotoPos(5);
    frame->command(CmdPaste);
    EXPECT_EQ(view->editor()->text(), "worldhello ");
    view->editor()->setSel(0, 5);
    frame->command(CmdCopy);
    view->editor()->gotoPos(0);
    frame->command(CmdPaste);
    EXPECT_EQ(view->editor()->text(), "worldworldhello ");
}

// After all kViewSlots (400) slots are filled, the next createView returns null and shows exactly
// one warning box with the program's caption. The MDI area still holds exactly kViewSlots
// sub-windows, so the refused view leaves no window behind.
TEST_F(Views, AFullTableRefusesANewViewWithAMessage) {
    for (int i = 0; i < kViewSlots; ++i)
        ASSERT_NE(createView(), nullptr) << i;
    EXPECT_EQ(freeViewSlotCount(), 0);
    prompter.expectNotice();
    EXPECT_EQ(createView(), nullptr);
    EXPECT_EQ(liveViews(), kViewSlots);
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].caption, "Quillet32");
    EXPECT_EQ(prompter.boxes()[0].icon, BoxIcon::Warning);
    EXPECT_EQ(static_cast<int>(frame->mdiArea()->subWindowList().size()), kViewSlots);
}

TEST_F(Views, TheStatusBarShowsTheActiveViewsLineAndColumn) {
    // Columns count characters, as Go To does: "é" is one.
    ViewWindow* a = open(makeFile("a.c", "int a;\n/* h\xc3\xa9llo */ int b;\n"));
    ViewWindow* b = open(makeFile("b.c", "x\ny\nz\n"));
    EXPECT_EQ(frame->statusText(2), "Ln 1, Col 1");
    press(Qt::Key_Down);
    press(Qt::Key_End);
    EXPECT_EQ(frame->statusText(2), "Ln 2, Col 2");
    type("yy");
    // Typing two characters moves the caret two columns, to 4.
    EXPECT_EQ(frame->statusText(2), "Ln 2, Col 4");

    // Another view: its own caret; back: this one's as it was.
    frame->mdiArea()->setActiveSubWindow(a);
    settle();
    a->editor()->gotoPos(a->editor()->positionFromLine(1) + 10); // after "/* héllo"
    settle();
    // The caret is ten bytes in, but é takes two bytes, so that is nine characters and the column
    // reads 10, not 11.
    EXPECT_EQ(frame->statusText(2), "Ln 2, Col 10");
    frame->mdiArea()->setActiveSubWindow(b);
    settle();
    // Back on b, its caret is still after "yy" at column 4.
    EXPECT_EQ(frame->statusText(2), "Ln 2, Col 4");
    // The lookup's and the program's messages keep their own parts.
    frame->setStatus("Saved...", "b.c");
    // setStatus writes only parts 0 and 1, so part 2 keeps the caret.
    EXPECT_EQ(frame->statusText(2), "Ln 2, Col 4");
}

} // namespace
} // namespace q32::test
