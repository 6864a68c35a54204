// Files another program changes while they are open here.
#include "frame_fixture.h"

#include "files/disk_changes.h"
#include "files/save_file.h"
#include "views/commands.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace q32::test {
namespace {

class DiskChanges : public FrameFixture {
protected:
    // Another program rewrites the file: new bytes and a later time.
    void rewrite(const std::string& path, const std::string& bytes) {
        makeFile(path.substr(path.rfind('/') + 1), bytes);
        timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 10 * ++rewrites_, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    int rewrites_ = 0;
};

const char kChangedQuestion[] =
    "\n\nThis file was changed on disk by another program since it was opened or last saved "
    "here. Overwrite it with this document?";

// Saving over bytes another program wrote asks first; No keeps theirs.
TEST_F(DiskChanges, SavingOverAnotherProgramsChangesAsksFirst) {
    const std::string path = makeFile("shared.txt", "original\n");
    ViewWindow* view = open(path);
    type("mine ");
    rewrite(path, "theirs\n");

    prompter.answer(BoxAnswer::No);
    frame->command(CmdSave);
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text, path + kChangedQuestion);
    EXPECT_EQ(prompter.boxes()[0].icon, BoxIcon::Question);
    EXPECT_EQ(prompter.boxes()[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(readFile(path), "theirs\n");
    EXPECT_EQ(view->record()->modified, 1);

    prompter.answer(BoxAnswer::Yes);
    frame->command(CmdSave);
    EXPECT_EQ(readFile(path), "mine original\n");
    EXPECT_EQ(view->record()->modified, 0);

    // Saved here since: the next save asks nothing.
    type("again ");
    frame->command(CmdSave);
    EXPECT_EQ(prompter.boxes().size(), 2u);
    EXPECT_EQ(readFile(path), "mine again original\n");
}

// A file replaced by another one (same size, same time: only the inode
// differs), as a program that saves by renaming does.
TEST_F(DiskChanges, AReplacedFileCountsAsChanged) {
    const std::string path = makeFile("r.txt", "aaaa\n");
    open(path);
    struct stat st {};
    ::stat(path.c_str(), &st);
    const std::string other = makeFile("other.txt", "bbbb\n");
    timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, other.c_str(), times, 0);
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    type("x");
    prompter.answer(BoxAnswer::No);
    frame->command(CmdSave);
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(readFile(path), "bbbb\n");
}

// Back at the front, the editor names each changed file once and offers to
// reload it; an unchanged file, or one that is gone, is not mentioned.
TEST_F(DiskChanges, ChangedFilesAreOfferedForReloadOnce) {
    const std::string a = makeFile("a.txt", "a one\na two\na three\n");
    const std::string b = makeFile("b.txt", "b\n");
    const std::string c = makeFile("c.txt", "c\n");
    ViewWindow* viewA = open(a);
    frame->command(CmdOpenCopy); // a second view of a: asked about once
    settle();
    ViewWindow* copyA = active();
    copyA->editor()->gotoPos(copyA->editor()->positionFromLine(2));
    open(b);
    open(c);
    rewrite(a, "A ONE\nA TWO\nA THREE\nA FOUR\n");
    std::remove(c.c_str());

    prompter.answer(BoxAnswer::Yes);
    checkFilesChangedOnDisk();
    settle();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text,
              a + "\n\nThis file was changed on disk by another program. Reload it?");
    EXPECT_EQ(prompter.boxes()[0].caption, "Quillet32");
    EXPECT_EQ(prompter.boxes()[0].owner, frame.get());
    EXPECT_EQ(viewA->editor()->text(), "A ONE\nA TWO\nA THREE\nA FOUR\n");
    EXPECT_EQ(copyA->editor()->text(), viewA->editor()->text()) << "one document still";
    EXPECT_EQ(copyA->editor()->docPointer(), viewA->editor()->docPointer());
    EXPECT_EQ(viewA->record()->editorDocument, viewA->editor()->docPointer());
    EXPECT_EQ(copyA->editor()->lineFromPosition(copyA->editor()->currentPos()), 2)
        << "each view stays near where it was";
    EXPECT_EQ(viewA->record()->modified, 0);
    EXPECT_FALSE(viewA->editor()->canUndo());

    checkFilesChangedOnDisk(); // nothing new
    EXPECT_EQ(prompter.boxes().size(), 1u);

    // Declined: not asked again until the file changes again, but saving
    // over it still asks.
    rewrite(b, "B\n");
    prompter.answer(BoxAnswer::No);
    checkFilesChangedOnDisk();
    checkFilesChangedOnDisk();
    EXPECT_EQ(prompter.boxes().size(), 2u);
    EXPECT_EQ(ViewTable[2]->editor()->text(), "b\n");
}

// Unsaved changes are never thrown away without asking, and the question
// says they would be.
TEST_F(DiskChanges, UnsavedChangesAreLostOnlyWhenTheUserSaysSo) {
    const std::string path = makeFile("m.txt", "disk\n");
    ViewWindow* view = open(path);
    type("edit ");
    rewrite(path, "other program\n");
    prompter.answer(BoxAnswer::No);
    checkFilesChangedOnDisk();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text,
              path + "\n\nThis file was changed on disk by another program, and this document "
                     "has unsaved changes. Reload the file and lose those changes?");
    EXPECT_EQ(view->editor()->text(), "edit disk\n");
    EXPECT_EQ(view->record()->modified, 1);

    rewrite(path, "third version\n");
    prompter.answer(BoxAnswer::Yes);
    checkFilesChangedOnDisk();
    EXPECT_EQ(view->editor()->text(), "third version\n");
    EXPECT_EQ(view->record()->modified, 0);
}

// A reload that cannot read the file leaves the document as it was.
TEST_F(DiskChanges, AFailedReloadKeepsTheDocument) {
    const std::string path = makeFile("f.txt", "kept\n");
    ViewWindow* view = open(path);
    std::remove(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    prompter.expectNotice();
    EXPECT_FALSE(reloadFromDisk(view));
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].caption, "Could not open");
    EXPECT_EQ(view->editor()->text(), "kept\n");
}

// The check runs when the frame becomes the active window again.
TEST_F(DiskChanges, TheFrameChecksWhenItComesBackToTheFront) {
    const std::string path = makeFile("front.txt", "one\n");
    open(path);
    QWidget other;
    other.show();
    other.activateWindow();
    settle();
    rewrite(path, "two\n");
    prompter.answer(BoxAnswer::Yes);
    frame->activateWindow();
    for (int i = 0; i < 20 && prompter.boxes().empty(); ++i)
        settle();
    EXPECT_TRUE(frame->isActiveWindow());
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(active()->editor()->text(), "two\n");
}

} // namespace
} // namespace q32::test
