/*
 * Tests saving and loading sessions, where a session file lists one path per view with each line
 * ended by CRLF. The fixture's prompter stands in for the file dialogs and message boxes. Each
 * test scripts the chosen path, runs a command and then checks the bytes written, the views
 * opened, the boxes shown and lastSessionPath. lastSessionPath outlives a single test, so the
 * fixture clears it on teardown.
 */
#include "frame_fixture.h"

#include "views/commands.h"
#include "app/window_list.h"
#include "files/session.h"
#include "platform/file_save.h"

#include <QMdiArea>
#include <QToolButton>

#include <cerrno>
#include <cstring>

namespace q32::test {
namespace {

class Sessions : public FrameFixture {
protected:
    // Cleared so that a session remembered by one test is not offered as the initial path of the
    // next test's dialog.
    void TearDown() override {
        lastSessionPath.clear();
        FrameFixture::TearDown();
    }
};

TEST(SessionNames, SplitAtLineEndsAndStopAtNul) {
    struct Case {
        std::string bytes;
        std::vector<std::string> names;
    };
    // Blank lines give no name, and a lone "\r" also ends a name. The NUL at index 5 of the
    // nine-byte string ends the list, so "/c" is never read. Spaces inside a line are kept, a
    // repeated path is kept twice, and empty input gives no names.
    const std::vector<Case> cases = {
        {"/a.c\r\n\r\n/a.c\r\n", {"/a.c", "/a.c"}},
        {"/a\n/b\n", {"/a", "/b"}},
        {"/a\r/b", {"/a", "/b"}},
        {"\r\n/a\n\n\n/b\r\n", {"/a", "/b"}},
        {std::string("/a\n/b\0/c\n", 9), {"/a", "/b"}},
        {" /spaced name \n", {" /spaced name "}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sessionNames(c.bytes), c.names) << c.bytes;
}

TEST_F(Sessions, SaveWritesOnePathPerViewInSlotOrder) {
    const std::string x = makeFile("x.c", "x");
    open(x);
    frame->command(CmdNew);
    ViewWindow* untitled = active();
    frame->mdiArea(); // slots: 0 x.c, 1 untitled
    ViewTable[0]->editor()->setFocus();
    frame->mdiArea()->setActiveSubWindow(ViewTable[0]);
    // Makes a second view of x.c. The assert below shows the untitled view stays in slot 1, so the
    // copy goes after it.
    frame->command(CmdOpenCopy);
    settle();
    ASSERT_EQ(ViewTable[1], untitled);

    const std::string session = pathIn("work.ses");
    prompter.saveAs(session);
    frame->command(CmdSaveSession);
    // The untitled view writes an empty line, which is why the "\r\n\r\n" appears between the two
    // copies of x.
    EXPECT_EQ(readFile(session), x + "\r\n\r\n" + x + "\r\n");
    EXPECT_EQ(lastSessionPath, session);
    EXPECT_EQ(frame->statusText(0), "Saved...");
    EXPECT_EQ(frame->statusText(1), session);
    const FileDialog& d = prompter.fileDialogs()[0].request;
    EXPECT_EQ(d.defaultExtension, "ses");
    ASSERT_EQ(d.filters.size(), 2u);
    EXPECT_EQ(d.filters[0].name, "Session Files (*.ses)");

    // The next save offers the same file.
    prompter.saveAs(std::nullopt);
    // The dialog is cancelled, so only its request is checked. Its initialPath is the session
    // saved just before.
    frame->command(CmdSaveSession);
    EXPECT_EQ(prompter.fileDialogs()[1].request.initialPath, session);
}

TEST_F(Sessions, TheDialogsSayWhatTheyAreFor) {
    open(makeFile("x.c", "x"));
    prompter.saveAs(std::nullopt);
    frame->command(CmdSaveSession);
    prompter.openFiles(std::nullopt);
    frame->command(CmdLoadSession);
    ASSERT_EQ(prompter.fileDialogs().size(), 2u);
    EXPECT_TRUE(prompter.fileDialogs()[0].save);
    EXPECT_EQ(prompter.fileDialogs()[0].request.caption, "Save Session");
    EXPECT_FALSE(prompter.fileDialogs()[1].save);
    EXPECT_EQ(prompter.fileDialogs()[1].request.caption, "Load Session");
    // A file's own dialogs keep the toolkit's captions.
    prompter.saveAs(std::nullopt);
    // Ctrl+Shift+S brings up the file's own save dialog, whose request carries an empty caption.
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(prompter.fileDialogs().size(), 3u);
    EXPECT_EQ(prompter.fileDialogs()[2].request.caption, "");
}

TEST_F(Sessions, LoadOpensEachFileOnceAndAsksNothing) {
    const std::string x = makeFile("x.c", "x"), y = makeFile("y.c", "y");
    // x is listed twice with mixed line ends, and y is already open. Two live views then show that
    // y is not opened again and x opens only once.
    const std::string session = makeFile("s.ses", x + "\r\n\r\n" + x + "\n" + y + "\r\n");
    open(y);
    prompter.openFiles(std::vector<std::string>{session});
    frame->command(CmdLoadSession);
    settle();
    EXPECT_EQ(liveViews(), 2);
    EXPECT_EQ(ViewTable[1]->record()->path, x);
    EXPECT_TRUE(prompter.boxes().empty());
    EXPECT_EQ(lastSessionPath, session);
    EXPECT_EQ(frame->windowList()->buttonCount(), 2);
}

TEST_F(Sessions, LoadFailuresAndMissingFiles) {
    prompter.openFiles(std::vector<std::string>{pathIn("none.ses")});
    prompter.expectNotice();
    frame->command(CmdLoadSession);
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].caption, "Cannot load session");
    // The box text is the path, a blank line, then the strerror text of the failing errno.
    EXPECT_EQ(prompter.boxes()[0].text, pathIn("none.ses") + "\n\n" + std::strerror(ENOENT));
    // A load that cannot read its file leaves lastSessionPath as it was.
    EXPECT_EQ(lastSessionPath, "");

    prompter.clearRecord();
    const std::string session =
        makeFile("gone.ses", pathIn("gone.c") + "\r\n" + makeFile("here.c", "h") + "\r\n");
    prompter.openFiles(std::vector<std::string>{session});
    prompter.expectNotice();
    frame->command(CmdLoadSession);
    settle();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].caption, "Could not open");
    EXPECT_EQ(prompter.boxes()[0].text, pathIn("gone.c") + "\n\n" + std::strerror(ENOENT))
        << "the box names the file that failed";
    EXPECT_EQ(liveViews(), 2) << "the empty view of the missing file and here.c";
}

TEST_F(Sessions, FailedSaveKeepsTheOldSessionFile) {
    open(makeFile("a.c", "a"));
    const std::string session = makeFile("old.ses", "/kept/path\r\n");
    // The session write fails with ENOSPC. The readFile check below shows the old file's bytes
    // survive the failure.
    injectWriteFault(ENOSPC, 2);
    prompter.saveAs(session);
    prompter.expectNotice();
    // saveSession reports failure by returning 0, and lastSessionPath is not set.
    EXPECT_EQ(saveSession(), 0);
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].caption, "Could not save session");
    EXPECT_EQ(prompter.boxes()[0].text, session + "\n\n" + std::strerror(ENOSPC));
    EXPECT_EQ(readFile(session), "/kept/path\r\n");
    EXPECT_EQ(lastSessionPath, "");
}

// An empty file still counts as a session that loaded: no box is shown and its path is remembered.
TEST_F(Sessions, EmptySessionOpensNothingButIsRemembered) {
    const std::string session = makeFile("empty.ses", "");
    prompter.openFiles(std::vector<std::string>{session});
    frame->command(CmdLoadSession);
    EXPECT_EQ(liveViews(), 0);
    EXPECT_TRUE(prompter.boxes().empty());
    EXPECT_EQ(lastSessionPath, session);
}

} // namespace
} // namespace q32::test
