// Closing the frame with unsaved files: one question for all of them.
#include "dialog_driving.h"
#include "frame_fixture.h"

#include "files/recovery_keeper.h"
#include "views/commands.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>

#include <dirent.h>

#include <optional>
#include <string>
#include <vector>

namespace q32::test {
namespace {

// The journals in this editor's folder.
size_t journalCount() {
    // Pending journal writes are flushed first, so the count sees what the editor has on disk
    // right now.
    flushRecoveryJournals();
    size_t count = 0;
    if (DIR* folder = ::opendir(ownJournalFolder().c_str())) {
        while (const dirent* e = ::readdir(folder)) {
            const std::string name = e->d_name;
            // A name counts only if it is longer than the 8 characters of ".journal" and ends with
            // it, so "." and ".." are never counted; the bool adds 0 or 1.
            count += name.size() > 8 && name.compare(name.size() - 8, 8, ".journal") == 0;
        }
        ::closedir(folder);
    }
    // An editor folder that cannot be opened counts as 0 journals.
    return count;
}

// Each test's recovery journals go to a folder under the test's temporary directory, and
// journalling is on for the whole test.
class Quit : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // Journals of this test alone.
        qputenv("XDG_STATE_HOME", (dir.path() + QStringLiteral("/state")).toLocal8Bit());
        // Journalling starts only after XDG_STATE_HOME points into the test folder. A failed
        // ASSERT here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(startRecoveryJournals());
    }
    void TearDown() override {
        // Journalling stops before the base fixture tears the frame down, the reverse of SetUp.
        stopRecoveryJournals();
        FrameFixture::TearDown();
    }

    // a.c and b.c changed, c.c not, and a new file typed into.
    void openFourFiles() {
        // Each file holds its own name as text, so a.c starts as "a.c".
        for (const char* name : {"a.c", "b.c", "c.c"})
            open(makeFile(name, name));
        // The first view becomes active, and "edit " is typed at its start, so a.c saved would
        // read "edit a.c".
        frame->mdiArea()->setActiveSubWindow(ViewTable[0]);
        settle();
        type("edit ");
        frame->mdiArea()->setActiveSubWindow(ViewTable[1]);
        settle();
        type("edit ");
        // CmdNew makes the fourth, untitled view. Typing "new" into it makes it modified.
        frame->command(CmdNew);
        settle();
        type("new");
        ASSERT_EQ(liveViews(), 4);
        // Three journals: a.c, b.c and the untitled view. The unmodified c.c has none.
        ASSERT_EQ(journalCount(), 3u);
    }
};

TEST_F(Quit, SeveralUnsavedFilesAreAskedAboutOnce) {
    struct Case {
        const char* name;
        BoxAnswer answer;
        // Outer empty: no Save As dialog is expected. Outer set, inner empty: the dialog shows and
        // gives no name. Both set: the untitled file is saved under that name.
        std::optional<std::optional<std::string>> untitledName; // the Save As dialog, if it shows
        bool quits;
        std::string a, b; // the files afterwards
        size_t journals;  // left afterwards
    };
    // With no name given, Save All still saves a.c and b.c, but the frame stays open and only the
    // untitled view's journal is left. Cancel keeps all three journals.
    const Case cases[] = {
        {"Save All", BoxAnswer::Yes, std::optional<std::string>("new.c"), true, "edit a.c",
         "edit b.c", 0},
        {"Save All, the new file's name not given", BoxAnswer::Yes,
         std::optional<std::string>(std::nullopt), false, "edit a.c", "edit b.c", 1},
        {"Discard All", BoxAnswer::No, std::nullopt, true, "a.c", "b.c", 0},
        {"Cancel", BoxAnswer::Cancel, std::nullopt, false, "a.c", "b.c", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh frame for each case, so one case's views and answers cannot leak into the next.
        replaceFrame();
        openFourFiles();
        // Only what the quit shows is recorded.
        prompter.clearRecord();
        prompter.answer(c.answer);
        if (c.untitledName)
            prompter.saveAs(c.untitledName->has_value() ? std::optional<std::string>(pathIn(**c.untitledName))
                                                        : std::nullopt);
        press(Qt::Key_Q, Qt::ControlModifier);
        settle();

        // Three unsaved views produce a single box, not one per file.
        ASSERT_EQ(prompter.boxes().size(), 1u) << "one question";
        const ShownBox& box = prompter.boxes()[0];
        // Named files are listed by full path and the untitled one as "[Untitled]", in the order
        // the views were opened.
        EXPECT_EQ(box.text, "Save changes to these 3 files before closing?\n\n" + pathIn("a.c") +
                                "\n" + pathIn("b.c") + "\n[Untitled]");
        EXPECT_EQ(box.caption, "Quillet32");
        EXPECT_EQ(box.icon, BoxIcon::Question);
        EXPECT_EQ(box.buttons, BoxButtons::YesNoCancel);
        EXPECT_EQ(box.yesLabel, "Save All");
        EXPECT_EQ(box.noLabel, "Discard All");
        EXPECT_EQ(box.owner, frame.get());
        // A file dialog is shown only when the untitled view has to be saved.
        EXPECT_EQ(prompter.fileDialogs().size(), c.untitledName ? 1u : 0u);
        // Every scripted answer was used up.
        EXPECT_TRUE(prompter.exhausted());

        EXPECT_EQ(frame->isVisible(), !c.quits);
        EXPECT_EQ(liveViews(), c.quits ? 0 : 4);
        EXPECT_EQ(readFile(pathIn("a.c")), c.a);
        EXPECT_EQ(readFile(pathIn("b.c")), c.b);
        EXPECT_EQ(readFile(pathIn("c.c")), "c.c");
        if (c.untitledName && c.quits) {
            EXPECT_EQ(readFile(pathIn("new.c")), "new");
        }
        EXPECT_EQ(journalCount(), c.journals);
        // ViewTable[3] is the untitled view, the fourth one opened.
        if (!c.quits) {
            // Still open as it was: what was not saved is still unsaved.
            EXPECT_EQ(ViewTable[3]->record()->modified, 1);
            EXPECT_EQ(ViewTable[3]->editor()->text(), "new");
        }
    }
}

TEST_F(Quit, OneUnsavedFileKeepsItsOwnQuestionAndALongListIsCut) {
    const std::string one = makeFile("one.c", "1");
    open(one);
    type("x");
    open(makeFile("two.c", "2"));
    prompter.answer(BoxAnswer::Cancel);
    frame->command(CmdExit);
    settle();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    // Only one.c is modified (two.c is untouched), so the single-file wording is used: the path in
    // quotes and no custom Yes label.
    EXPECT_EQ(prompter.boxes()[0].text, "Save changes to \"" + one + "\" before closing?");
    EXPECT_EQ(prompter.boxes()[0].yesLabel, "");
    EXPECT_TRUE(frame->isVisible());

    // Seventeen: fifteen named, and how many more.
    for (int i = 0; i < 16; ++i) {
        open(makeFile("f" + std::to_string(i) + ".c", "f"));
        type("x");
    }
    prompter.clearRecord();
    prompter.answer(BoxAnswer::Cancel);
    frame->command(CmdExit);
    settle();
    ASSERT_EQ(prompter.boxes().size(), 1u);
    std::string expected = "Save changes to these 17 files before closing?\n\n" + one;
    // one.c and f0 to f13 are the fifteen named. f14 and f15 are the "2 more".
    for (int i = 0; i < 14; ++i)
        expected += "\n" + pathIn("f" + std::to_string(i) + ".c");
    EXPECT_EQ(prompter.boxes()[0].text, expected + "\n... and 2 more");
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(Quit, TheRealQuestionAnswersFromTheKeyboard) {
    openFourFiles();
    // The real message box is used here, so answers come from keys pressed on it.
    QtPrompter real;
    setPrompter(&real);
    // Back's destructor puts the scripted prompter back, even when a failed ASSERT returns from
    // the test early.
    struct Back {
        ScriptedPrompter& scripted;
        ~Back() { setPrompter(&scripted); }
    } back{prompter}; // the script again, however the test ends
    QStringList buttons;
    QString defaultButton;
    // Button texts are sorted so the check does not depend on button order. The default button's
    // text is empty when there is none.
    const auto read = [&](QDialog& d) {
        auto* box = qobject_cast<QMessageBox*>(&d);
        ASSERT_NE(box, nullptr);
        buttons.clear();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        buttons.sort();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
    };
    // Escape: Cancel.
    pressOnNextDialog(Qt::Key_Escape, read);
    frame->close();
    settle();
    // Escape acted as Cancel: the frame is still shown with all four views.
    ASSERT_EQ(buttons, QStringList({"Cancel", "Discard All", "Save All"}));
    EXPECT_EQ(defaultButton, "Save All");
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(liveViews(), 4);

    // Return: Save All, with a name for the new file.
    pressOnNextDialog(Qt::Key_N); // the new file closed alone first: No
    // Closing the untitled view alone asks about it by itself. N answers No, discarding it, so
    // only a.c and b.c remain unsaved.
    ViewTable[3]->close();
    settle();
    EXPECT_EQ(liveViews(), 3);
    // Return picks the default, Save All. The untitled view is already gone, so no Save As dialog
    // follows.
    pressOnNextDialog(Qt::Key_Return, read);
    frame->close();
    settle();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(readFile(pathIn("a.c")), "edit a.c");
    EXPECT_EQ(readFile(pathIn("b.c")), "edit b.c");
    // Saving everything and closing leaves no journals.
    EXPECT_EQ(journalCount(), 0u);
}

} // namespace
} // namespace q32::test
