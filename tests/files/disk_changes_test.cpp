// Files another program changes while they are open here.
#include "frame_fixture.h"

#include "files/disk_changes.h"
#include "files/save_file.h"
#include "views/commands.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// reload it; an unchanged file is not mentioned.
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

// Another program rewrites the file in place with as many bytes and puts
// its modification time back: the inode's change time still tells, both
// at the front and at save.
TEST_F(DiskChanges, ASameSizeRewriteWithTheOldTimePutBackIsNoticed) {
    const std::string path = makeFile("same.txt", "ours\n");
    ViewWindow* view = open(path);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "THEM", 4, 0), 4);
    ::close(fd);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    prompter.answer(BoxAnswer::No);
    checkFilesChangedOnDisk();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text,
              path + "\n\nThis file was changed on disk by another program. Reload it?");
    type("x");
    prompter.answer(BoxAnswer::No);
    frame->command(CmdSave);
    ASSERT_EQ(prompter.boxes().size(), 2u);
    EXPECT_EQ(prompter.boxes()[1].text, path + kChangedQuestion);
    EXPECT_EQ(readFile(path), "THEM\n");
    EXPECT_EQ(view->record()->modified, 1);
}

// A file deleted on disk is told of once, back at the front; kept open,
// saving it asks before creating it anew.
TEST_F(DiskChanges, AFileGoneFromDiskIsToldOfAndCreatedAnewOnlyWhenAsked) {
    const std::string path = makeFile("gone.txt", "still here\n");
    ViewWindow* view = open(path);
    std::remove(path.c_str());
    prompter.answer(BoxAnswer::Yes);
    checkFilesChangedOnDisk();
    checkFilesChangedOnDisk();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text,
              path + "\n\nThis file is no longer on disk: another program deleted, moved or "
                     "renamed it. Keep it open? Saving it will create it anew; No closes it.");
    EXPECT_EQ(prompter.boxes()[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(active(), view);

    const std::string atSave =
        path + "\n\nThis file is no longer on disk: another program deleted, moved or renamed "
               "it since it was opened or last saved here. Create it anew with this document?";
    prompter.answer(BoxAnswer::No);
    frame->command(CmdSave);
    ASSERT_EQ(prompter.boxes().size(), 2u);
    EXPECT_EQ(prompter.boxes()[1].text, atSave);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    prompter.answer(BoxAnswer::Yes);
    frame->command(CmdSave);
    EXPECT_EQ(prompter.boxes().size(), 3u);
    EXPECT_EQ(readFile(path), "still here\n");
    checkFilesChangedOnDisk(); // there again, as saved here
    EXPECT_EQ(prompter.boxes().size(), 3u);
}

// No closes the gone file's views; unsaved changes are asked about first,
// as with any close.
TEST_F(DiskChanges, AGoneFileClosesWhenTheUserSaysSo) {
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        prompter.clearRecord();
        const std::string path = makeFile("closing.txt", "text\n");
        open(path);
        frame->command(CmdOpenCopy);
        settle();
        if (modified)
            type("edit ");
        std::remove(path.c_str());
        prompter.answer(BoxAnswer::No);
        if (modified)
            prompter.answer(BoxAnswer::No); // do not save the changes
        checkFilesChangedOnDisk();
        settle();
        ASSERT_EQ(prompter.boxes().size(), modified ? 2u : 1u);
        EXPECT_NE(prompter.boxes()[0].text.find(modified ? "and this document has unsaved changes"
                                                         : "renamed it. Keep it open?"),
                  std::string::npos);
        if (modified) {
            EXPECT_EQ(prompter.boxes()[1].text, "Save changes to \"" + path + "\" before closing?");
        }
        EXPECT_EQ(liveViews(), 0);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    }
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
