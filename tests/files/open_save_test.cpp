/*
 * Tests opening and saving through a frame whose prompter plays back scripted answers: each test
 * makes files in a temporary folder, queues answers, file names or a cancel, runs a frame command
 * or calls openFile and saveFile directly, then checks the editor's bytes, the document record's
 * path and modified flag, captions, status texts and every box the prompter recorded. Answers must
 * be queued before the command that asks, and expectNotice comes before commands meant to show a
 * notice. injectWriteFault makes the writes of a save fail with a chosen error. One test swaps in
 * the real QtPrompter and answers its box from the keyboard.
 */
#include "dialog_driving.h"
#include "frame_fixture.h"

#include "views/commands.h"
#include "app/window_list.h"
#include "files/open_file.h"
#include "files/save_file.h"
#include "platform/file_save.h"

#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <cerrno>
#include <cstring>

namespace q32::test {
namespace {

using Files = FrameFixture;

// NUL bytes, bytes above 127 and all three line ends.
constexpr char kAwkwardBytes[] = "one\r\ntwo\nthree\rfo\0ur \xe9\xff\x80\r\n";
// Building from an explicit length keeps the NUL inside "fo\0ur", which a plain const char*
// constructor would stop at; the minus one drops the NUL the literal adds at its end.
const std::string kAwkward(kAwkwardBytes, sizeof kAwkwardBytes - 1);

// Opening counts as no edit: the caret is at 0, there is nothing to undo and the record is
// unmodified, while every NUL, high byte and CR, LF or CRLF line end comes through unchanged.
TEST_F(Files, OpenKeepsEveryByteAndStartsClean) {
    const std::string path = makeFile("awkward.c", kAwkward);
    ViewWindow* view = open(path);
    ASSERT_NE(view, nullptr);
    Editor* e = view->editor();
    EXPECT_EQ(e->text(), kAwkward);
    EXPECT_EQ(e->currentPos(), 0);
    EXPECT_FALSE(e->canUndo());
    EXPECT_EQ(view->record()->modified, 0);
    EXPECT_EQ(view->record()->path, path);
    EXPECT_EQ(view->caption(), path);
    EXPECT_EQ(frame->statusText(0), "Opened...");
    EXPECT_EQ(frame->statusText(1), path);
    EXPECT_TRUE(prompter.boxes().empty());
}

TEST_F(Files, SavingUnchangedWritesTheSameBytes) {
    const std::string path = makeFile("same.bin", kAwkward);
    open(path);
    // Changing the file on disk after opening makes Save ask before overwriting; the Yes queued
    // next writes the editor's own unchanged bytes, not what disk now holds.
    makeFile("same.bin", "overwritten meanwhile");
    prompter.answer(BoxAnswer::Yes); // changed on disk: overwrite it
    frame->command(CmdSave);
    EXPECT_EQ(readFile(path), kAwkward);
    EXPECT_EQ(frame->statusText(0), "Saved...");
    EXPECT_EQ(frame->statusText(1), path);
}

TEST_F(Files, EmptyFileOpensAndSavesEmpty) {
    const std::string path = makeFile("empty.txt", "");
    ViewWindow* view = open(path);
    EXPECT_EQ(view->editor()->length(), 0);
    EXPECT_EQ(frame->statusText(0), "Opened...");
    makeFile("empty.txt", "junk");
    // Typing and undoing leaves the text empty again while the disk copy now holds junk, so the
    // save below asks and writes an empty file.
    type("x");
    frame->command(CmdUndo);
    prompter.answer(BoxAnswer::Yes); // changed on disk: overwrite it
    // With 0 the save goes to the record's own path and returns 1 on success; the call with 1
    // further down takes its name from the Save As answer instead.
    EXPECT_EQ(saveFile(view, 0), 1);
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(frame->statusText(0), "Saved...");
    EXPECT_EQ(view->record()->modified, 0);
}

TEST_F(Files, UnreadableFileLeavesAnEmptyUntitledView) {
    struct Case {
        std::string path;
        int err;
    };
    // A missing path fails with ENOENT and the temporary folder itself with EISDIR, each reported
    // as its strerror text below the path.
    const Case cases[] = {{pathIn("missing.txt"), ENOENT}, {dir.path().toStdString(), EISDIR}};
    for (const Case& c : cases) {
        prompter.clearRecord();
        prompter.expectNotice();
        // The status set here must still show afterwards: a failed open leaves the status bar
        // alone.
        frame->setGlobalStatus("before", ""); // a message the new view does not clear
        openFile(c.path, false);
        settle();
        ASSERT_EQ(prompter.boxes().size(), 1u);
        const ShownBox& box = prompter.boxes()[0];
        EXPECT_EQ(box.text, c.path + "\n\n" + std::strerror(c.err));
        EXPECT_EQ(box.caption, "Could not open");
        EXPECT_EQ(box.icon, BoxIcon::Warning);
        // Failure notices have no owner, while questions below are owned by the frame.
        EXPECT_EQ(box.owner, nullptr);
        ViewWindow* view = active();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->caption(), "[Untitled]");
        EXPECT_EQ(view->record()->path, "");
        EXPECT_EQ(view->record()->modified, 0);
        EXPECT_EQ(frame->statusText(0), "before");
    }
    // Each failed case leaves its own empty untitled view, so two cases give two views.
    EXPECT_EQ(liveViews(), 2);
}

TEST_F(Files, DuplicateQuestionComesOncePerView) {
    const std::string path = makeFile("dup.txt", "d");
    open(path);
    prompter.answer(BoxAnswer::Yes);
    // A reopened path gets a record of its own, not the first view's document.
    ViewWindow* second = open(path);
    ASSERT_EQ(liveViews(), 2);
    EXPECT_NE(ViewTable[0]->record(), second->record()) << "a separate document";

    // With two views of the path open, a third opening asks once for each of them, so two Yes
    // answers are queued and two boxes recorded.
    prompter.clearRecord();
    prompter.answer(BoxAnswer::Yes);
    prompter.answer(BoxAnswer::Yes);
    open(path);
    EXPECT_EQ(liveViews(), 3);
    ASSERT_EQ(prompter.boxes().size(), 2u);
    EXPECT_EQ(prompter.boxes()[0].text,
              "You have already opened " + path + ", do you want to open it again?");
    EXPECT_EQ(prompter.boxes()[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(prompter.boxes()[0].owner, frame.get());

    // A single No ends the opening at once: no view is added and the one queued answer suffices.
    prompter.answer(BoxAnswer::No);
    open(path);
    EXPECT_EQ(liveViews(), 3);
    // Paths are compared exactly: another spelling is another file here.
    makeFile("DUP.TXT", "D");
    open(pathIn("DUP.TXT"));
    EXPECT_EQ(liveViews(), 4);
}

TEST_F(Files, ReturnAtTheAlreadyOpenedQuestionKeepsTheOneView) {
    // The real box, answered from the keyboard.
    const std::string path = makeFile("twice.txt", "t");
    open(path);
    // The real prompter shows a QMessageBox; Back's destructor restores the scripted prompter even
    // when an ASSERT returns early.
    QtPrompter real;
    setPrompter(&real);
    struct Back {
        ScriptedPrompter& scripted;
        ~Back() { setPrompter(&scripted); }
    } back{prompter}; // the script again, however the test ends
    std::string text;
    bool noIsDefault = false;
    // The callback reads the dialog's text and whether No is its default before Return is pressed,
    // so Return here means No.
    pressOnNextDialog(Qt::Key_Return, [&](QDialog& d) {
        auto* box = qobject_cast<QMessageBox*>(&d);
        ASSERT_NE(box, nullptr);
        text = box->text().toStdString();
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
    });
    open(path);
    EXPECT_EQ(text, "You have already opened " + path + ", do you want to open it again?");
    EXPECT_TRUE(noIsDefault);
    ASSERT_EQ(liveViews(), 1) << "Return answered No";

    // Yes is still a key away.
    pressOnNextDialog(Qt::Key_Y);
    open(path);
    EXPECT_EQ(liveViews(), 2);
}

TEST_F(Files, OpenDialogOpensInItsOrderAndSkipsARefusedDuplicate) {
    const std::string a = makeFile("a.txt", "a"), b = makeFile("b.txt", "b"),
                      c = makeFile("c.txt", "c");
    // b is already open, so of the three names the dialog returns, b brings the question and the
    // queued No skips it; a and c open after b, in the dialog's order.
    open(b);
    prompter.openFiles(std::vector<std::string>{a, b, c});
    prompter.answer(BoxAnswer::No);
    frame->command(CmdOpen);
    settle();
    EXPECT_EQ(ViewTable[0]->record()->path, b);
    EXPECT_EQ(ViewTable[1]->record()->path, a);
    EXPECT_EQ(ViewTable[2]->record()->path, c);
    EXPECT_EQ(ViewTable[3], nullptr);
    const FileDialog& d = prompter.fileDialogs()[0].request;
    EXPECT_TRUE(d.multipleSelection);
    EXPECT_TRUE(d.mustExist);
    ASSERT_EQ(d.filters.size(), 1u);
    EXPECT_EQ(d.filters[0].name, "All Files (*.*)");
    // Each live view has one button on the window list.
    EXPECT_EQ(frame->windowList()->buttonCount(), 3);

    // A null answer stands for a cancelled dialog.
    prompter.openFiles(std::nullopt); // cancelled: nothing happens
    frame->command(CmdOpen);
    EXPECT_EQ(liveViews(), 3);
}

TEST_F(Files, SaveAsRenamesTheViewsNamedAfterTheDocument) {
    // Two untitled views; the second, created last, is the active one that gets the typing.
    frame->command(CmdNew);
    frame->command(CmdNew);
    settle();
    ViewWindow* other = ViewTable[0];
    ViewWindow* view = ViewTable[1];
    type("print(1)\n");
    const std::string target = pathIn("new.py");
    prompter.saveAs(target);
    frame->command(CmdSave); // untitled: Save asks for a name
    settle();
    ASSERT_EQ(prompter.fileDialogs().size(), 1u);
    EXPECT_EQ(prompter.fileDialogs()[0].request.initialPath, "");
    EXPECT_TRUE(prompter.fileDialogs()[0].request.overwritePrompt);
    EXPECT_EQ(readFile(target), "print(1)\n");
    EXPECT_EQ(view->caption(), target);
    EXPECT_EQ(view->record()->path, target);
    EXPECT_EQ(view->record()->modified, 0);
    EXPECT_EQ(other->caption(), "[Untitled]");
    // Window list buttons show the one-based position and the file's base name.
    EXPECT_EQ(frame->windowList()->button(1)->text(), "2: new.py");

    // Save As to another name: the dialog starts from the current one, and a
    // caption the user gave is left alone.
    view->setCaption("my name");
    const std::string renamed = pathIn("renamed.py");
    prompter.saveAs(renamed);
    frame->command(CmdSaveAs);
    EXPECT_EQ(prompter.fileDialogs()[1].request.initialPath, target);
    EXPECT_EQ(view->record()->path, renamed);
    EXPECT_EQ(view->caption(), "my name");
    EXPECT_EQ(readFile(target), "print(1)\n") << "the old file stays";
}

TEST_F(Files, FailedSaveReportsAndKeepsTheOldFile) {
    const std::string path = makeFile("keep.txt", "original");
    ViewWindow* view = open(path);
    type("changed ");
    injectWriteFault(ENOSPC, 3); // the disk fills up midway
    prompter.expectNotice();
    frame->command(CmdSave);
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text, path + "\n\n" + std::strerror(ENOSPC));
    EXPECT_EQ(prompter.boxes()[0].caption, "Could not save");
    EXPECT_EQ(prompter.boxes()[0].owner, nullptr);
    // The failed save keeps the old contents, the record stays modified and the status still reads
    // "Opened...", since "Saved..." is set only on success.
    EXPECT_EQ(readFile(path), "original");
    EXPECT_EQ(view->record()->modified, 1);
    EXPECT_EQ(frame->statusText(0), "Opened...");

    clearWriteFault();
    prompter.clearRecord();
    // Saving as into a folder that does not exist fails with ENOENT, returns 0 and leaves the
    // record's path as it was.
    prompter.saveAs(pathIn("no/such/folder/x.txt"));
    prompter.expectNotice();
    EXPECT_EQ(saveFile(view, 1), 0);
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text,
              pathIn("no/such/folder/x.txt") + "\n\n" + std::strerror(ENOENT));
    EXPECT_EQ(view->record()->path, path);
}

TEST_F(Files, CloseQuestionYesWithAFailingSaveKeepsTheView) {
    ViewWindow* view = open(makeFile("c.txt", "c"));
    type("x");
    // The Yes to the close question starts a save that fails with EIO; the view stays open and a
    // second box, the save error, follows the question.
    injectWriteFault(EIO, 0);
    prompter.answer(BoxAnswer::Yes);
    prompter.expectNotice();
    frame->command(CmdClose);
    settle();
    EXPECT_EQ(ViewTable[0], view);
    ASSERT_EQ(prompter.boxes().size(), 2u);
    EXPECT_EQ(prompter.boxes()[1].caption, "Could not save");
}

TEST_F(Files, SaveAllAsksForEveryModifiedViewAndGoesOnAfterCancel) {
    const std::string a = makeFile("a.txt", "a"), b = makeFile("b.txt", "b"),
                      c = makeFile("c.txt", "c");
    open(a);
    type("1");
    open(b);
    type("2");
    open(c);
    // c is opened but not changed, so only a and b are asked about: Cancel on a skips it without
    // stopping Save All, and Yes on b writes "2b".
    prompter.answer(BoxAnswer::Cancel);
    prompter.answer(BoxAnswer::Yes);
    frame->command(CmdSaveAll);
    ASSERT_EQ(prompter.boxes().size(), 2u);
    EXPECT_EQ(prompter.boxes()[0].text, "Save changes to \"" + a + "\"?");
    EXPECT_EQ(prompter.boxes()[1].text, "Save changes to \"" + b + "\"?");
    EXPECT_EQ(readFile(a), "a");
    EXPECT_EQ(readFile(b), "2b");
    EXPECT_EQ(ViewTable[0]->record()->modified, 1);
    EXPECT_EQ(ViewTable[1]->record()->modified, 0);
}

TEST_F(Files, SaveAsRenamesEveryViewOfTheDocumentAndSetsItUpAgain) {
    const std::string a = makeFile("a.txt", "print(1)\n");
    ViewWindow* first = open(a);
    // Two copies of one document, one given its own caption, and an untitled view that is active
    // until first is made active again for Save As.
    frame->command(CmdOpenCopy);
    frame->command(CmdOpenCopy);
    settle();
    ViewWindow* second = ViewTable[1];
    ViewWindow* named = ViewTable[2];
    named->setCaption("kept");
    frame->command(CmdNew);
    ViewWindow* other = active();
    frame->mdiArea()->setActiveSubWindow(first);
    const std::string b = pathIn("b.py");
    prompter.saveAs(b);
    frame->command(CmdSaveAs);
    settle();
    EXPECT_EQ(first->caption(), b);
    EXPECT_EQ(second->caption(), b);
    EXPECT_EQ(named->caption(), "kept");
    EXPECT_EQ(other->caption(), "[Untitled]");
    // Save As also sets the renamed document's highlighting at once; lexer 2 is what the .py name
    // gives here.
    EXPECT_EQ(first->editor()->lexer(), 2) << "the active view is set up as Python at once";
    EXPECT_EQ(readFile(a), "print(1)\n");
    EXPECT_EQ(readFile(b), "print(1)\n");
}

TEST_F(Files, SaveAllAsksOnceForADocumentSavedThroughItsFirstView) {
    const std::string a = makeFile("a.txt", "a");
    open(a);
    frame->command(CmdOpenCopy);
    type("1");
    // The copy view shares the document, so the one Yes saves it through the first view, and the
    // copy is then no longer modified and not asked about.
    prompter.answer(BoxAnswer::Yes);
    frame->command(CmdSaveAll);
    EXPECT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(readFile(a), "1a");

    type("2");
    // Answered with No, the document stays modified, so each of its two views asks, taking the
    // count from one box to three.
    prompter.answer(BoxAnswer::No);
    prompter.answer(BoxAnswer::No);
    frame->command(CmdSaveAll);
    EXPECT_EQ(prompter.boxes().size(), 3u) << "refused with No: asked once per view";
}

} // namespace
} // namespace q32::test
