// The Replace dialog: Find Next, Replace, Replace All and Replace in
// Selection, with the count, the messages and undo.
#include "search_fixture.h"

#include "search/find_dialog.h"
#include "search/replace.h"
#include "search/replace_dialog.h"
#include "views/commands.h"

#include <QCloseEvent>
#include <QTest>

#include <functional>

namespace q32::test {
namespace {

using Sci = QsciScintillaBase;

// Drives the Replace dialog through the prompter: a test queues a handler, then issues CmdReplace,
// and the handler works on the live dialog. The regex and escapes fields choose those two boxes
// before inDialog is called.
class Replace : public SearchFixture {
protected:
    // Runs the Replace dialog: fills the two fields and the boxes, then lets
    // `act` press buttons; the dialog closes afterwards with Close.
    void inDialog(const std::string& find, const std::string& replace,
                  std::function<void(QDialog&)> act) {
        // The handler captures this, so regex and escapes are read when the dialog appears, while
        // find and replace are copied in.
        prompter.dialog([=, this](QDialog& d) {
            control<QLineEdit>(d, IdFindPhrase)->setText(QString::fromUtf8(find));
            control<QLineEdit>(d, IdReplaceText)->setText(QString::fromUtf8(replace));
            setChecked(d, IdRegularExpression, regex);
            setChecked(d, IdEscapeSymbols, escapes);
            act(d);
            click(d, IdCancelButton);
            return d.result();
        });
        // The queued handler runs while this command shows the dialog, so every check inside act
        // happens before inDialog returns.
        frame->command(CmdReplace);
    }
    // The count label read as text: "0" after an edit, the count after Replace All, and negative
    // codes after a refusal.
    static std::string count(QDialog& d) {
        return control<QLabel>(d, IdReplacementCount)->text().toStdString();
    }
    bool regex = false;
    bool escapes = false;
};

// Match Case shows checked although the test never sets it, so the reset search state has it on.
// The escape in the find text is shown as typed.
TEST_F(Replace, DialogShowsTextsAndOptionsAndCountsZero) {
    open(makeFile("r.txt", "abc"));
    setSearchBuffer(searchState.findText, "f\\x41nd");
    setSearchBuffer(searchState.replaceText, "rep");
    searchState.wholeWord = 1;
    searchState.useEscapeSymbols = 1;
    prompter.dialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Replace");
        EXPECT_EQ(control<QLineEdit>(d, IdFindPhrase)->text(), "f\\x41nd");
        EXPECT_EQ(control<QLineEdit>(d, IdReplaceText)->text(), "rep");
        EXPECT_TRUE(control<QCheckBox>(d, IdWholeWord)->isChecked());
        EXPECT_TRUE(control<QCheckBox>(d, IdMatchCase)->isChecked());
        EXPECT_FALSE(control<QCheckBox>(d, IdRegularExpression)->isChecked());
        EXPECT_TRUE(control<QCheckBox>(d, IdEscapeSymbols)->isChecked());
        EXPECT_EQ(count(d), "0");
        const std::vector<std::pair<int, const char*>> buttons = {
            {IdDefaultButton, "&Find Next"},
            {IdReplaceButton, "&Replace"},
            {IdReplaceAllButton, "Replace &All"},
            {IdReplaceInSelectionButton, "Replace in &Selection"},
            {IdCancelButton, "Close"}};
        for (const auto& [id, text] : buttons)
            EXPECT_EQ(control<QPushButton>(d, id)->text(), text);
        EXPECT_TRUE(control<QPushButton>(d, IdDefaultButton)->isDefault());
        click(d, IdCancelButton);
        return d.result();
    });
    frame->command(CmdReplace);
}

// The caret at 2 is inside the first "cat" (0 to 2), so the first match at or after it is the one
// at 8. Once it becomes "cow", the "cat" at 16 is selected and matchSelected is set for the next
// Replace.
TEST_F(Replace, ReplaceWithoutASelectedMatchFindsReplacesAndSelectsTheNext) {
    open(makeFile("r.txt", "cat dog cat dog cat"));
    editor().gotoPos(2);
    inDialog("cat", "cow", [](QDialog& d) {
        click(d, IdReplaceButton);
        EXPECT_EQ(count(d), "0") << "single replacements are not counted";
    });
    EXPECT_EQ(editor().text(), "cat dog cow dog cat") << "the first match at or after the caret";
    EXPECT_EQ(selected(), "cat");
    EXPECT_EQ(editor().selectionStart(), 16);
    EXPECT_EQ(searchState.matchSelected, 1);
}

TEST_F(Replace, ReplaceWithAnEmptyMatchAtTheCaretChangesItFirst) {
    // "^" with the caret at the start: line 1 first, then each line in turn.
    open(makeFile("l.txt", "l1\nl2\nl3\n"));
    regex = true;
    editor().gotoPos(0);
    inDialog("^", "> ", [](QDialog& d) {
        click(d, IdReplaceButton);
        click(d, IdReplaceButton);
    });
    EXPECT_EQ(editor().text(), "> l1\n> l2\nl3\n");
}

// F3 from the start selects "two" at 4, and Replace uses that selection. In "one 2 one two" the
// next "two" then starts at 10.
TEST_F(Replace, FindThenReplaceUsesTheSelectedMatch) {
    open(makeFile("r.txt", "one two one two"));
    setSearchBuffer(searchState.findText, "two");
    press(Qt::Key_F3);
    ASSERT_EQ(editor().selectionStart(), 4);
    inDialog("two", "2", [](QDialog& d) { click(d, IdReplaceButton); });
    EXPECT_EQ(editor().text(), "one 2 one two");
    EXPECT_EQ(editor().selectionStart(), 10) << "on to the next match";

    // A successful find, then the caret moved: Replace inserts at the caret.
    editor().gotoPos(0);
    ASSERT_EQ(searchState.matchSelected, 1);
    inDialog("two", "X", [](QDialog& d) { click(d, IdReplaceButton); });
    EXPECT_EQ(editor().text(), "Xone 2 one two");
}

// The user's selection "this" (5 to 9) stays as it is. With matchSelected 0 after the failed F3,
// Replace searches again, fails and shows its own "Not found", so two notices are queued.
TEST_F(Replace, ReplaceAfterAFailedFindReplacesNothing) {
    open(makeFile("r.txt", "keep this text"));
    editor().setSel(5, 9);
    setSearchBuffer(searchState.findText, "missing");
    prompter.expectNotice();
    press(Qt::Key_F3);
    EXPECT_EQ(searchState.matchSelected, 0);
    prompter.expectNotice();
    inDialog("missing", "gone", [](QDialog& d) { click(d, IdReplaceButton); });
    EXPECT_EQ(editor().text(), "keep this text");
    EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Not found", "Not found"}));
}

// Find Next here searches down although searchUp was 1. From the caret at 3 in "x1 x2 x3" it
// selects the x at 3, where an upward search would reach the x at 0. It then writes searchUp back
// as 0, which the Find dialog shows.
TEST_F(Replace, FindNextSearchesDownAndLeavesDownForTheFindDialog) {
    open(makeFile("r.txt", "x1 x2 x3"));
    searchState.searchUp = 1;
    editor().gotoPos(3);
    inDialog("x", "", [](QDialog& d) {
        click(d, IdDefaultButton);
        EXPECT_EQ(count(d), "0");
    });
    EXPECT_EQ(editor().selectionStart(), 3);
    EXPECT_EQ(searchState.searchUp, 0);
    prompter.dialog([](QDialog& d) {
        EXPECT_TRUE(control<QRadioButton>(d, IdSearchDown)->isChecked());
        click(d, IdCancelButton);
        return d.result();
    });
    frame->command(CmdFind);
}

// With the caret at 3 in "a.a.a.a.a", the a's at 0 and 2 lie before it. Those at 4, 6 and 8 become
// "bb", so the count is 3 and the text grows to length 12, where the empty selection ends up.
TEST_F(Replace, ReplaceAllWorksFromTheCaretAsOneUndoStep) {
    ViewWindow* view = open(makeFile("r.txt", "a.a.a.a.a"));
    editor().gotoPos(3);
    inDialog("a", "bb", [](QDialog& d) {
        click(d, IdReplaceAllButton);
        EXPECT_EQ(count(d), "3");
    });
    EXPECT_EQ(editor().text(), "a.a.bb.bb.bb") << "only matches after the caret";
    EXPECT_EQ(editor().selectionStart(), 12);
    EXPECT_EQ(editor().selectionEnd(), 12) << "an empty selection after the last";
    EXPECT_EQ(view->record()->modified, 1);
    frame->command(CmdUndo);
    EXPECT_EQ(editor().text(), "a.a.a.a.a") << "one undo takes all of it back";
    EXPECT_FALSE(editor().canUndo());
}

// With escapes on, the first phrase counts as empty, as the first message shows. Each refusal
// gives a negative count (-1 for an empty find, -2 for an empty selection) plus a warning box. An
// absent phrase gives 0 and its own warning, so three notices are queued.
TEST_F(Replace, RefusalsAndNothingToReplaceAreReported) {
    open(makeFile("r.txt", "text"));
    escapes = true;
    prompter.expectNotice();
    prompter.expectNotice();
    prompter.expectNotice();
    inDialog("\\x00", "y", [](QDialog& d) {
        click(d, IdReplaceAllButton);
        EXPECT_EQ(count(d), "-1");
        control<QLineEdit>(d, IdFindPhrase)->setText("t");
        EXPECT_EQ(count(d), "0") << "an edit resets the count";
        click(d, IdReplaceInSelectionButton);
        EXPECT_EQ(count(d), "-2");
        control<QLineEdit>(d, IdFindPhrase)->setText("z\\tz");
        click(d, IdReplaceAllButton);
        EXPECT_EQ(count(d), "0");
    });
    ASSERT_EQ(prompter.boxes().size(), 3u);
    EXPECT_EQ(prompter.boxes()[0].text,
              "Find string must not be empty for 'Replace All' or 'Replace in Selection' command.");
    EXPECT_EQ(prompter.boxes()[1].text,
              "Selection must not be empty for 'Replace in Selection' command.");
    // The message quotes the phrase as typed, with its escape not expanded.
    EXPECT_EQ(prompter.boxes()[2].text, "No replacements because string 'z\\tz' was not present.");
    for (const ShownBox& box : prompter.boxes()) {
        EXPECT_EQ(box.caption, "Quillet32");
        EXPECT_EQ(box.icon, BoxIcon::Warning);
        EXPECT_EQ(box.owner, frame.get());
    }
    EXPECT_EQ(editor().text(), "text");
    EXPECT_FALSE(editor().canUndo()) << "no undo step when nothing changed";
}

// One whole-document Replace All case: the starting text, the find phrase, the replacement,
// whether it is a regular expression, the text afterwards and the count that ReplaceAll returns.
struct AllCase {
    const char* text;
    const char* find;
    const char* replace;
    bool regex;
    const char* expected;
    int count;
};

// Replace All over the whole document (caret at the start).
TEST_F(Replace, ReplaceAllCases) {
    // A trailing line end adds a start-of-line match ("ab\ncd\n" gives 3 for "^") but no
    // end-of-line match (2 for "$"), and a lone CR counts as a line end. The "MiXed mixed" row
    // relies on Match Case being on in the reset state.
    const std::vector<AllCase> cases = {
        {"ab\ncd\nef", "^", ">", true, ">ab\n>cd\n>ef", 3},
        {"a\n\nb\nc", "^", ">", true, ">a\n>\n>b\n>c", 4},
        {"ab\ncd\nef", "$", ";", true, "ab;\ncd;\nef;", 3},
        {"a\n\nb", "$", "X", true, "aX\nX\nbX", 3},
        {"a\r\n\r\nb", "$", "X", true, "aX\r\nX\r\nbX", 3},
        {"a\rb\r", "$", "X", true, "aX\rbX\r", 2},
        {"ab\ncd\n", "$", ";", true, "ab;\ncd;\n", 2},  // nothing after the last line end
        {"ab\ncd\n", "^", ">", true, ">ab\n>cd\n>", 3}, // the editor has a line there
        {"", "^", "X", true, "X", 1},
        {"aaa", "a", "aaa", false, "aaaaaaaaa", 3}, // longer, holding the phrase
        {"aaaa", "aa", "a", false, "aa", 2},        // shorter
        {"x=1, y=22", "\\([a-z]\\)=\\([0-9]+\\)", "\\2:\\1", true, "1:x, 22:y", 2},
        {"abc", "b*", "-", true, "-a--c", 3}, // empty matches move on; the run ends at the end
        {"a.b.c", ".", "!", false, "a!b!c", 2},
        {"a.b.c", ".", "!", true, "!!!!!", 5},
        {"MiXed mixed", "mixed", "m", false, "MiXed m", 1},
    };
    for (const AllCase& c : cases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.find);
        open(makeFile("all.txt", c.text));
        editor().gotoPos(0);
        setSearchBuffer(searchState.searchText, c.find);
        setSearchBuffer(searchState.findText, c.find);
        setSearchBuffer(searchState.replacementText, c.replace);
        searchState.regularExpression = c.regex ? 1 : 0;
        // ReplaceAll(false) works on the whole document from the caret, here at 0, and returns the
        // number of replacements.
        EXPECT_EQ(ReplaceAll(false), c.count);
        EXPECT_EQ(editor().text(), c.expected);
        // Each case gets a fresh view, and modified is cleared first so the view closes as
        // unmodified.
        active()->record()->modified = 0;
        active()->close();
        settle();
    }
}

TEST_F(Replace, EscapesInTheReplacementAndTaggedParts) {
    open(makeFile("r.txt", "key=value;key2=v2;"));
    escapes = true;
    // With escapes on, "\r\n" in the replacement becomes a CR LF pair, so each ";" turns into a
    // line end.
    inDialog(";", "\\r\\n", [](QDialog& d) { click(d, IdReplaceAllButton); });
    EXPECT_EQ(editor().text(), "key=value\r\nkey2=v2\r\n");
    editor().gotoPos(0);
    escapes = false;
    regex = true;
    prompter.expectNotice(); // after the second replacement nothing is left to find
    // A regular expression with escapes off: \2 and \1 swap the two tagged parts.
    inDialog("\\([a-z0-9]+\\)=\\([a-z0-9]+\\)", "\\2 is \\1", [](QDialog& d) {
        click(d, IdReplaceButton); // selects the first, replaces it, selects the next
        click(d, IdReplaceButton);
    });
    EXPECT_EQ(editor().text(), "value is key\r\nv2 is key2\r\n");
}

TEST_F(Replace, ReplaceInSelectionForStreamLinesAndRectangles) {
    open(makeFile("sel.txt", "aaaa\naaaa\naaaa\naaaa\n"));
    // The phrase goes into both findText and searchText, and ReplaceAll(true) then works only
    // inside the selection, whatever its mode.
    setSearchBuffer(searchState.findText, "a");
    setSearchBuffer(searchState.searchText, "a");
    setSearchBuffer(searchState.replacementText, "bb");

    editor().setSel(2, 7); // "aa\naa"
    // Each of the four a's in "aa\naa" becomes "bb", so the new selection runs from 2 to 2 + 8 + 1
    // (the line end) = 11.
    EXPECT_EQ(ReplaceAll(true), 4);
    EXPECT_EQ(editor().text(), "aabbbb\nbbbbaa\naaaa\naaaa\n");
    EXPECT_EQ(editor().selectionStart(), 2);
    EXPECT_EQ(editor().selectionEnd(), 11) << "the changed range is selected";
    frame->command(CmdUndo);

    editor().setSel(6, 7); // within line 2, in lines mode: the whole line
    editor().send(Sci::SCI_SETSELECTIONMODE, Sci::SC_SEL_LINES);
    ASSERT_EQ(editor().send(Sci::SCI_GETSELECTIONMODE), Sci::SC_SEL_LINES);
    EXPECT_EQ(ReplaceAll(true), 4);
    EXPECT_EQ(editor().text(), "aaaa\nbbbbbbbb\naaaa\naaaa\n");
    frame->command(CmdUndo);
    editor().send(Sci::SCI_SETSELECTIONMODE, Sci::SC_SEL_STREAM);

    // Columns 1 to 3 of lines 2 to 4: the a's at columns 1 and 2 of each.
    editor().send(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, 6);
    editor().send(Sci::SCI_SETRECTANGULARSELECTIONCARET, 18);
    ASSERT_EQ(editor().send(Sci::SCI_GETSELECTIONMODE), Sci::SC_SEL_RECTANGLE);
    EXPECT_EQ(ReplaceAll(true), 6);
    EXPECT_EQ(editor().text(), "aaaa\nabbbba\nabbbba\nabbbba\n");

    frame->command(CmdUndo);
    setSearchBuffer(searchState.searchText, "aa");
    // Anchor 7 moves the left edge to column 2, so the rectangle is one column wide and no
    // two-byte "aa" fits inside it.
    editor().send(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, 7);
    editor().send(Sci::SCI_SETRECTANGULARSELECTIONCARET, 18);
    EXPECT_EQ(ReplaceAll(true), 0) << "matches crossing the rectangle's edge stay";
    EXPECT_EQ(editor().text(), "aaaa\naaaa\naaaa\naaaa\n");
}

// Closing the window stores the options (Whole Word on, Match Case off) but leaves findText as it
// was.
TEST_F(Replace, CloseBoxKeepsTheOptionsButNotTheTexts) {
    open(makeFile("r.txt", "t"));
    setSearchBuffer(searchState.findText, "old");
    prompter.dialog([](QDialog& d) {
        control<QLineEdit>(d, IdFindPhrase)->setText("new");
        setChecked(d, IdWholeWord, true);
        setChecked(d, IdMatchCase, false);
        d.show();
        d.close();
        return d.result();
    });
    frame->command(CmdReplace);
    EXPECT_STREQ(searchState.findText, "old");
    EXPECT_EQ(searchState.wholeWord, 1);
    EXPECT_EQ(searchState.matchCase, 0);

    prompter.dialog([](QDialog& d) {
        setChecked(d, IdWholeWord, false);
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    frame->command(CmdReplace);
    EXPECT_EQ(searchState.wholeWord, 1) << "Esc stores nothing";
}

} // namespace
} // namespace q32::test
