// Find, Find Next, Find Previous, Find in New Window: the dialog, the search
// with its wrap-around, and the caption a match leaves.
#include "search_fixture.h"

#include "search/find_dialog.h"
#include "search/find_next.h"
#include "views/commands.h"

#include <QApplication>
#include <QTest>

namespace q32::test {
namespace {

using Find = SearchFixture;

// Each control's starting state is checked against the fixture's search state, which is empty
// apart from Match case and Auto-complete. Find Next then writes every changed setting back to
// searchState and runs the search in the chosen direction.
TEST_F(Find, DialogShowsTheStoredSettingsAndStoresOnFindNext) {
    // In "one two three two" the phrase "two" sits at 4..7 and 14..17, which is why the upward
    // search further down lands at 14.
    const std::string path = makeFile("a.txt", "one two three two");
    open(path);
    prompter.dialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Find");
        EXPECT_EQ(control<QComboBox>(d, IdFindPhrase)->currentText(), "");
        EXPECT_EQ(control<QComboBox>(d, IdFindPhrase)->count(), 0);
        EXPECT_FALSE(control<QCheckBox>(d, IdWholeWord)->isChecked());
        EXPECT_TRUE(control<QCheckBox>(d, IdMatchCase)->isChecked());
        EXPECT_FALSE(control<QCheckBox>(d, IdRegularExpression)->isChecked());
        EXPECT_TRUE(control<QCheckBox>(d, IdAutoComplete)->isChecked());
        EXPECT_FALSE(control<QCheckBox>(d, IdEscapeSymbols)->isChecked());
        EXPECT_TRUE(control<QRadioButton>(d, IdSearchDown)->isChecked());
        // Every text with its mnemonic, byte for byte.
        EXPECT_EQ(control<QCheckBox>(d, IdWholeWord)->text(), "Match &whole word only");
        EXPECT_EQ(control<QCheckBox>(d, IdMatchCase)->text(), "Match &case");
        EXPECT_EQ(control<QCheckBox>(d, IdRegularExpression)->text(), "Regular &expression");
        EXPECT_EQ(control<QCheckBox>(d, IdAutoComplete)->text(), "Auto-complete find phrase");
        EXPECT_EQ(control<QCheckBox>(d, IdEscapeSymbols)->text(),
                  "Use Escape S&ymbols (\\n, \\t, etc.)");
        EXPECT_EQ(control<QRadioButton>(d, IdSearchUp)->text(), "&Up");
        EXPECT_EQ(control<QRadioButton>(d, IdSearchDown)->text(), "&Down");
        EXPECT_EQ(control<QPushButton>(d, IdDefaultButton)->text(), "&Find Next");
        EXPECT_TRUE(control<QPushButton>(d, IdDefaultButton)->isDefault());
        EXPECT_EQ(control<QPushButton>(d, IdCancelButton)->text(), "Cancel");
        // The phrase field accepts at most 245 characters.
        EXPECT_EQ(control<QComboBox>(d, IdFindPhrase)->lineEdit()->maxLength(), 245);

        // These settings differ from the defaults above so that the checks after the command can
        // tell stored values apart from untouched ones.
        control<QComboBox>(d, IdFindPhrase)->setEditText("two");
        setChecked(d, IdWholeWord, true);
        setChecked(d, IdMatchCase, false);
        setChecked(d, IdEscapeSymbols, true);
        setChecked(d, IdSearchUp, true);
        click(d, IdDefaultButton);
        return d.result();
    });
    frame->command(CmdFind);
    EXPECT_STREQ(searchState.findText, "two");
    EXPECT_EQ(searchState.wholeWord, 1);
    EXPECT_EQ(searchState.matchCase, 0);
    EXPECT_EQ(searchState.useEscapeSymbols, 1);
    EXPECT_EQ(searchState.searchUp, 1);
    // Up from the caret at the start: wraps to the last "two".
    EXPECT_EQ(editor().selectionStart(), 14);
    // The caret ends at the match end (14 + 3 = 17), and the anchor stays at the match start.
    EXPECT_EQ(editor().currentPos(), 17);
    // Once the dialog closes, the keyboard goes back to the active view's editor.
    EXPECT_EQ(QApplication::focusWidget(), active()->editor());

    // Opened again it shows all of it; Cancel keeps everything.
    prompter.dialog([](QDialog& d) {
        EXPECT_EQ(control<QComboBox>(d, IdFindPhrase)->currentText(), "two");
        EXPECT_TRUE(control<QCheckBox>(d, IdWholeWord)->isChecked());
        EXPECT_FALSE(control<QCheckBox>(d, IdMatchCase)->isChecked());
        EXPECT_TRUE(control<QCheckBox>(d, IdEscapeSymbols)->isChecked());
        EXPECT_TRUE(control<QRadioButton>(d, IdSearchUp)->isChecked());
        control<QComboBox>(d, IdFindPhrase)->setEditText("other");
        setChecked(d, IdWholeWord, false);
        click(d, IdCancelButton);
        return d.result();
    });
    // This second dialog is cancelled, so searchState must keep the values stored by the first
    // Find Next.
    frame->command(CmdFind);
    EXPECT_STREQ(searchState.findText, "two");
    EXPECT_EQ(searchState.wholeWord, 1);
    EXPECT_EQ(editor().selectionStart(), 14) << "Cancel searches nothing";
    // Neither dialog run may leave a message box behind.
    EXPECT_TRUE(takeBoxes().empty());
}

// Return in the phrase field acts as the default Find Next button, and Escape closes the dialog
// without storing anything.
TEST_F(Find, EnterPressesFindNextAndEscCancels) {
    open(makeFile("k.txt", "alpha beta"));
    prompter.dialog([](QDialog& d) {
        // The dialog is shown so that focus and key events reach its controls.
        d.show();
        QLineEdit* edit = control<QComboBox>(d, IdFindPhrase)->lineEdit();
        EXPECT_EQ(d.focusWidget(), control<QComboBox>(d, IdFindPhrase))
            << "the find field has the keyboard";
        QTest::keyClicks(edit, "beta");
        QTest::keyClick(edit, Qt::Key_Return);
        return d.result();
    });
    frame->command(CmdFind);
    EXPECT_EQ(selected(), "beta");
    prompter.dialog([](QDialog& d) {
        d.show();
        QLineEdit* edit = control<QComboBox>(d, IdFindPhrase)->lineEdit();
        // The field reopens holding the stored "beta", so it is selected first and the typed text
        // replaces it.
        edit->selectAll();
        QTest::keyClicks(edit, "alpha");
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    frame->command(CmdFind);
    EXPECT_STREQ(searchState.findText, "beta") << "Esc stores nothing";
    EXPECT_EQ(selected(), "beta");
}

// Alt+W, Alt+E and Alt+U toggle Match whole word, Regular expression and Up through the mnemonics
// in their labels.
TEST_F(Find, MnemonicsReachTheirControls) {
    open(makeFile("m.txt", "x"));
    prompter.dialog([](QDialog& d) {
        d.show();
        // Shortcut keys only reach a window that is active, so the dialog is made active before
        // the key presses.
        QApplication::setActiveWindow(&d);
        EXPECT_EQ(QApplication::activeWindow(), &d);
        QWidget* focus = d.focusWidget();
        EXPECT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_W, Qt::AltModifier);
        QTest::keyClick(focus, Qt::Key_E, Qt::AltModifier);
        QTest::keyClick(focus, Qt::Key_U, Qt::AltModifier);
        QTest::qWait(200); // a mnemonic clicks its button as an animated click
        EXPECT_TRUE(control<QCheckBox>(d, IdWholeWord)->isChecked());
        EXPECT_TRUE(control<QCheckBox>(d, IdRegularExpression)->isChecked());
        EXPECT_TRUE(control<QRadioButton>(d, IdSearchUp)->isChecked());
        click(d, IdCancelButton);
        return d.result();
    });
    frame->command(CmdFind);
    // Because the dialog was cancelled, the toggles made by the mnemonics are never stored.
    EXPECT_EQ(searchState.wholeWord, 0) << "cancelled";
}

// When no phrase is stored there is nothing to repeat, so F3 and Shift+F3 open the Find dialog
// instead.
TEST_F(Find, F3AndShiftF3OpenTheDialogWhileThePhraseIsEmpty) {
    open(makeFile("e.txt", "abc"));
    for (int mods : {0, static_cast<int>(Qt::ShiftModifier)}) {
        bool shown = false;
        prompter.dialog([&shown](QDialog& d) {
            shown = d.windowTitle() == "Find";
            click(d, IdCancelButton);
            return d.result();
        });
        press(Qt::Key_F3, Qt::KeyboardModifiers(mods));
        EXPECT_TRUE(shown);
    }
    // Each scripted dialog must have been used, one for each key press.
    EXPECT_TRUE(prompter.exhausted());
}

TEST_F(Find, WrapsOnceSilentlyInBothDirections) {
    // Occurrences at 0, 10 and 20.
    open(makeFile("w.txt", "key ----- key ----- key -----"));
    setSearchBuffer(searchState.findText, "key");
    // The caret at 25 is past the last "key" (20..23), so nothing lies ahead of it and the search
    // starts again from the top.
    editor().gotoPos(25);
    press(Qt::Key_F3);
    EXPECT_EQ(editor().selectionStart(), 0) << "only before the caret: found after the wrap";
    EXPECT_EQ(editor().currentPos(), 3) << "the caret at the match end";
    EXPECT_EQ(editor().anchor(), 0);
    // Searching on from the caret at 3 gives the next match, at 10.
    press(Qt::Key_F3);
    EXPECT_EQ(editor().selectionStart(), 10);
    EXPECT_EQ(searchState.searchUp, 0);

    // Shift+F3 searches backward from the caret at 0, where nothing lies before it, so it wraps to
    // 20; repeated presses then step 10, 0 and 20 again.
    editor().gotoPos(0);
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(editor().selectionStart(), 20) << "from the very start: wraps to the last";
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(editor().selectionStart(), 10);
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(editor().selectionStart(), 0);
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(editor().selectionStart(), 20);
    EXPECT_EQ(searchState.searchUp, 0) << "F3 and Shift+F3 keep the stored direction";
    EXPECT_EQ(searchState.matchSelected, 1);
    EXPECT_TRUE(takeBoxes().empty()) << "no message on wrapping";
}

TEST_F(Find, FindPreviousSearchesFromTheCharacterBeforeTheSelection) {
    // Only a match that ends before the selection's start counts: with the
    // caret right after the second "foo", the first one is found.
    open(makeFile("prev.txt", "foo x foo y"));
    setSearchBuffer(searchState.findText, "foo");
    // Position 9 is the end of the second "foo" (6..9).
    editor().gotoPos(9);
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(editor().selectionStart(), 0);
    EXPECT_EQ(editor().selectionEnd(), 3);
    // From there it wraps to the last one.
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(editor().selectionStart(), 6);
    EXPECT_EQ(editor().selectionEnd(), 9);
}

TEST_F(Find, NotFoundLeavesSelectionCaptionAndClearsMatchSelected) {
    const std::string path = makeFile("n.txt", "some text here");
    ViewWindow* view = open(path);
    setSearchBuffer(searchState.findText, "text");
    press(Qt::Key_F3);
    EXPECT_EQ(searchState.matchSelected, 1);
    const std::string caption = view->caption();
    // This selection must survive the failed search unchanged.
    editor().setSel(1, 3);
    setSearchBuffer(searchState.findText, "absent");
    // The prompter is told that the next message box is expected.
    prompter.expectNotice();
    // FindNext returns -1 when the phrase is not found.
    EXPECT_EQ(FindNext(false), -1);
    ASSERT_EQ(prompter.boxes().size(), 1u);
    const ShownBox& box = prompter.boxes()[0];
    EXPECT_EQ(box.text, "Not found");
    EXPECT_EQ(box.caption, "Quillet32");
    EXPECT_EQ(box.icon, BoxIcon::Warning);
    EXPECT_EQ(box.owner, nullptr) << "the only box without an owner";
    EXPECT_EQ(editor().selectionStart(), 1);
    EXPECT_EQ(editor().selectionEnd(), 3);
    EXPECT_EQ(view->caption(), caption);
    EXPECT_EQ(searchState.matchSelected, 0);

    // An invalid regular expression is simply not found.
    searchState.regularExpression = 1;
    // The C++ literal holds a backslash and an opening parenthesis with no matching close, so the
    // pattern does not compile.
    setSearchBuffer(searchState.findText, "\\(unclosed");
    prompter.expectNotice();
    EXPECT_EQ(FindNext(false), -1);
    EXPECT_EQ(takeBoxes().back(), "Not found");
}

TEST_F(Find, CaptionNamesThePhraseUnlessTheUserNamedTheView) {
    // The file holds real TAB characters between "b" and "h".
    const std::string path = makeFile("cap.txt", "tab\there, tab\there");
    ViewWindow* view = open(path);
    searchState.useEscapeSymbols = 1;
    // With escape symbols on, the typed backslash-t stands for a TAB, so the phrase matches "b",
    // TAB, "h".
    setSearchBuffer(searchState.findText, "b\\th");
    press(Qt::Key_F3);
    EXPECT_EQ(selected(), "b\th");
    EXPECT_EQ(view->caption(), "Found: <b\\th> in: " + path) << "the phrase as typed";
    setSearchBuffer(searchState.findText, "here");
    press(Qt::Key_F3);
    EXPECT_EQ(view->caption(), "Found: <here> in: " + path) << "an earlier search's is replaced";

    // Once the user has given the view its own caption, a match no longer replaces it.
    view->setCaption("my name");
    press(Qt::Key_F3);
    EXPECT_EQ(selected(), "here");
    EXPECT_EQ(view->caption(), "my name");

    // Escape symbols off: \t is two characters, not found here.
    searchState.useEscapeSymbols = 0;
    setSearchBuffer(searchState.findText, "b\\th");
    prompter.expectNotice();
    press(Qt::Key_F3);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Not found"});

    // A new view has no path, so its caption ends right after "in: ".
    frame->command(CmdNew);
    settle();
    ViewWindow* untitled = active();
    untitled->editor()->addText("untitled here");
    setSearchBuffer(searchState.findText, "here");
    press(Qt::Key_F3);
    EXPECT_EQ(untitled->caption(), "Found: <here> in: ");
    // Unlike "my name", this caption is still replaced by the next match.
    untitled->setCaption("[UNTITLED]");
    press(Qt::Key_F3);
    EXPECT_EQ(untitled->caption(), "Found: <here> in: ") << "compared without regard to case";
}

// Text positions: "Word" 0, "sword" 5, "word_x" 11, "WORD" 18, "word" 23. For example, whole word
// with Match case skips "word" at 11, because "_" follows it, and finds 23. "[A-Z]+D" needs
// capitals up to the D, so it skips "Word" and finds "WORD" at 18.
TEST_F(Find, SearchFlagsFollowTheSettings) {
    open(makeFile("f.txt", "Word sword word_x WORD word"));
    struct Case {
        int wholeWord, matchCase, regex;
        const char* phrase;
        long expected;
    };
    const std::vector<Case> cases = {
        {0, 1, 0, "word", 6}, {0, 0, 0, "word", 0},     {1, 1, 0, "word", 23},
        {1, 0, 0, "word", 0}, {0, 1, 1, "w.rd_", 11},   {0, 1, 1, "^Wo", 0},
        {0, 0, 1, "\\<w", 0}, {0, 1, 1, "[A-Z]+D", 18},
    };
    for (const Case& c : cases) {
        searchState.wholeWord = c.wholeWord;
        searchState.matchCase = c.matchCase;
        searchState.regularExpression = c.regex;
        setSearchBuffer(searchState.findText, c.phrase);
        // Every case starts at 0, and a match lying at the caret, such as "Word" at 0, is found.
        editor().gotoPos(0);
        EXPECT_EQ(FindNext(false), c.expected) << c.phrase;
    }
}

TEST_F(Find, EmptyMatchesMoveOn) {
    // Lines start at 0, 3 and 6 and end at 2, 5 and 8.
    open(makeFile("lines.txt", "ab\ncd\nef"));
    searchState.regularExpression = 1;
    setSearchBuffer(searchState.findText, "^");
    editor().gotoPos(0);
    std::vector<long> starts;
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_F3);
        starts.push_back(editor().currentPos());
    }
    // The empty match at the caret is skipped, so the first press gives 3 rather than 0. After 6
    // the search wraps to 0.
    EXPECT_EQ(starts, (std::vector<long>{3, 6, 0, 3}));
    setSearchBuffer(searchState.findText, "$");
    starts.clear();
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_F3, Qt::ShiftModifier);
        starts.push_back(editor().currentPos());
    }
    // Searching backward from 3 finds the line end at 2. From 2 the empty match there is skipped,
    // nothing lies earlier, and the search wraps to 8.
    EXPECT_EQ(starts, (std::vector<long>{2, 8, 5}));

    // An empty match at the very end is taken once, then the search wraps.
    open(makeFile("end.txt", "l1\nl2\nl3\n"));
    setSearchBuffer(searchState.findText, "^");
    editor().gotoPos(0);
    starts.clear();
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_F3);
        starts.push_back(editor().currentPos());
    }
    // Because the text ends in a newline, there is an empty last line starting at 9, and "^"
    // matches there before the search wraps to 0.
    EXPECT_EQ(starts, (std::vector<long>{3, 6, 9, 0, 3}));
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(Find, FindInNewWindowOpensACopyAtTheStartWithTheWord) {
    // The second line starts at 11, and "int other = " puts the second "value" at 23..28, so 25
    // lies inside it.
    const std::string path = makeFile("copy.c", "int value;\nint other = value;\n");
    ViewWindow* first = open(path);
    first->editor()->gotoPos(25); // inside the second "value"
    std::string shown;
    prompter.dialog([&shown](QDialog& d) {
        shown = control<QComboBox>(d, IdFindPhrase)->currentText().toStdString();
        click(d, IdDefaultButton);
        return d.result();
    });
    press(Qt::Key_F6);
    ViewWindow* copy = active();
    ASSERT_NE(copy, first);
    // The copy is a second view on the same record, and it keeps its own caret.
    EXPECT_EQ(copy->record(), first->record());
    EXPECT_EQ(copy->record()->viewCount, 2);
    EXPECT_EQ(shown, "value");
    EXPECT_EQ(copy->editor()->selectionStart(), 4) << "searched from the document start";
    EXPECT_EQ(first->editor()->currentPos(), 25) << "the first view stays";
    EXPECT_EQ(copy->editor()->lexer(), first->editor()->lexer());
    EXPECT_EQ(QApplication::focusWidget(), copy->editor());
    EXPECT_EQ(copy->caption(), "Found: <value> in: " + path);

    // On no word the phrase becomes empty.
    copy->editor()->gotoPos(3);
    prompter.dialog([&shown](QDialog& d) {
        shown = control<QComboBox>(d, IdFindPhrase)->currentText().toStdString();
        click(d, IdCancelButton);
        return d.result();
    });
    press(Qt::Key_F6);
    EXPECT_EQ(shown, "");
    // The new view is opened even though the dialog was cancelled, which makes three views, and
    // its caret stays at 0.
    EXPECT_EQ(liveViews(), 3);
    EXPECT_EQ(active()->editor()->currentPos(), 0);
}

// With no view open, each of these commands returns without showing a dialog or a message and
// without opening a view.
TEST_F(Find, CommandsDoNothingWithoutAView) {
    setSearchBuffer(searchState.findText, "x");
    for (int command : {CmdFind, CmdFindNext, CmdFindPrevious, CmdFindInNewWindow, CmdReplace,
                        CmdGoTo, CmdPairMatching})
        frame->command(command);
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(liveViews(), 0);
}

} // namespace
} // namespace q32::test
