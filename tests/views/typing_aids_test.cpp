/*
 * Checks the editing aids of a view: auto indentation on Enter, a call tip giving the length of a
 * string just closed, brace matching and its highlight guide, bookmarks, tab width, read-only and
 * wrap settings, and copying the caret line to the status bar. Tests type or press keys through
 * FrameFixture and read the state with send and the functions from typing_aids.h. Tab width
 * reaches every view, read-only and bookmarks follow the document into all its views, and wrap
 * stays with one view.
 */
#include "frame_fixture.h"

#include "views/commands.h"
#include "views/typing_aids.h"

#include <QMdiArea>

namespace q32::test {
namespace {

using Sci = QsciScintillaBase;
using Aids = FrameFixture;

TEST_F(Aids, AutoIndentationFollowsThePreviousLine) {
    ViewWindow* view = open(makeFile("indent.c", "        body();"));
    Editor* e = view->editor();
    e->gotoPos(e->length());
    type("\n");
    // Column 8 is reached with a single tab, as the text check shows, so a tab is eight columns
    // wide here.
    EXPECT_EQ(e->send(Sci::SCI_GETCOLUMN, e->currentPos()), 8);
    EXPECT_EQ(e->text(), "        body();\n\t")
        << "indentation is made with tabs, as the editor does";

    // Enter in the middle of an indented line moves its rest down, indented.
    e->setSel(0, e->length());
    // SCI_REPLACESEL takes its text pointer as a long, hence the cast; replacing the whole
    // selection resets the text between steps.
    e->send(Sci::SCI_REPLACESEL, 0, reinterpret_cast<long>("    ab"));
    // Offset 5 falls between "a" and "b", so Enter carries "b" onto a new line indented with the
    // same four spaces.
    e->gotoPos(5);
    type("\n");
    EXPECT_EQ(e->text(), "    a\n    b");

    // Unindented line: nothing extra; switched off: nothing at all.
    e->setSel(0, e->length());
    e->send(Sci::SCI_REPLACESEL, 0, reinterpret_cast<long>("x"));
    type("\n");
    EXPECT_EQ(e->text(), "x\n");
    press(Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(frame->menus().isMenuItemChecked(CmdAutoIndentation), 0);
    e->setSel(0, e->length());
    e->send(Sci::SCI_REPLACESEL, 0, reinterpret_cast<long>("\tt"));
    type("\n");
    EXPECT_EQ(e->text(), "\tt\n");
}

TEST_F(Aids, StringLengthTipCountsTheStringJustClosed) {
    struct Case {
        const char* typed;
        long tipAt; // -1: no tip
        int count;
    };
    // tipAt is the offset of the opening quote and count is the number of characters inside. An
    // escaped quote counts once ("a\"b" is 3) and a doubled single quote counts as one ("it''s" is
    // 4), while the other kind of quote counts as text. An unclosed string or a lone quote shows
    // no tip, and with two strings the tip is for the last, which opens at 6.
    const Case cases[] = {
        {"x = \"abc\"", 4, 3}, {"x = \"a\\\"b\"", 4, 3},  {"s = 'it''s'", 4, 4},
        {"\"\"", 0, 0},        {"'say \"hi\"'", 0, 8},    {"x = \"", -1, 0},
        {"a\\b'", -1, 0},      {"\"one\" \"two\"", 6, 3},
    };
    ViewWindow* view = open(makeFile("strings.c", ""));
    Editor* e = view->editor();
    for (const Case& c : cases) {
        // Clearing the text and cancelling the tip start each case fresh, so a tip left from the
        // previous case cannot pass.
        e->clearAll();
        e->send(Sci::SCI_CALLTIPCANCEL);
        type(c.typed);
        const bool shown = e->send(Sci::SCI_CALLTIPACTIVE) != 0;
        if (c.tipAt < 0) {
            EXPECT_FALSE(shown) << c.typed;
            continue;
        }
        EXPECT_TRUE(shown) << c.typed;
        EXPECT_EQ(stringBeforeCaret(), (StringBeforeCaret{c.tipAt, c.count})) << c.typed;
    }
    // With Calltips Enabled unchecked nothing appears.
    frame->command(CmdCalltipsEnabled);
    // CmdCalltipsEnabled toggles the option off here, so the same string now shows no tip.
    e->clearAll();
    e->send(Sci::SCI_CALLTIPCANCEL);
    type("\"abc\"");
    EXPECT_EQ(e->send(Sci::SCI_CALLTIPACTIVE), 0);
}

TEST_F(Aids, BracePairAtTheCaret) {
    struct Case {
        const char* text;
        long caret;
        long brace, match;
    };
    // findMatchingBrace returns the positions of the brace and its match, with -1 for none. A
    // brace just before the caret wins over one at the caret, which is used only when the byte
    // before is not a brace, and square brackets count too.
    const Case cases[] = {
        {"f(a)", 4, 3, 1},   // after a closing parenthesis
        {"f(a)", 1, 1, 3},   // on an opening one
        {"x)(y", 2, 1, -1},  // before the caret wins, unmatched
        {"(a)(b)", 3, 2, 0}, // between two braces: the one before
        {"abc", 1, -1, -1},  {"", 0, -1, -1}, {"a[1]", 4, 3, 1},
    };
    ViewWindow* view = open(makeFile("braces.c", ""));
    Editor* e = view->editor();
    for (const Case& c : cases) {
        e->clearAll();
        e->addText(c.text);
        e->gotoPos(c.caret);
        EXPECT_EQ(findMatchingBrace(), std::make_pair(c.brace, c.match))
            << c.text << " @" << c.caret;
    }
    // The highlight guide goes to the smaller column of the pair.
    e->clearAll();
    // The pair in "  (x)" sits at columns 2 and 4, so the guide goes to column 2.
    e->addText("  (x)");
    e->gotoPos(5);
    highlightBraces(view);
    EXPECT_EQ(e->send(Sci::SCI_GETHIGHLIGHTGUIDE), 2);
}

TEST_F(Aids, BookmarksWrapAndBelongToTheDocument) {
    ViewWindow* view = open(makeFile("marks.txt", "0\n1\n2\n3\n4\n5\n"));
    Editor* e = view->editor();
    auto caretLine = [&] { return e->lineFromPosition(e->currentPos()); };
    for (long line : {1L, 4L}) {
        e->gotoPos(e->positionFromLine(line));
        press(Qt::Key_F2, Qt::ControlModifier);
    }
    e->gotoPos(e->positionFromLine(4));
    press(Qt::Key_F2);
    EXPECT_EQ(caretLine(), 1) << "F2 on the last wraps to the first";
    press(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(caretLine(), 4) << "Shift+F2 on the first wraps to the last";
    // From an unmarked line, F2 goes to the next marked line below.
    e->gotoPos(e->positionFromLine(2));
    press(Qt::Key_F2);
    EXPECT_EQ(caretLine(), 4);

    // Ctrl+F2 twice leaves no bookmark.
    e->gotoPos(e->positionFromLine(3));
    press(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(hasBookmark(3));
    press(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_FALSE(hasBookmark(3));

    // Shared with every view of the file.
    frame->command(CmdOpenCopy);
    settle();
    EXPECT_TRUE(hasBookmark(1));
    toggleBookmark(1);
    EXPECT_FALSE(hasBookmark(1));
    EXPECT_EQ(e->send(Sci::SCI_MARKERGET, 1), 0);

    // A single bookmark on the caret's own line: nothing moves.
    Editor* copy = active()->editor();
    copy->gotoPos(copy->positionFromLine(4) + 1);
    press(Qt::Key_F2);
    EXPECT_EQ(copy->currentPos(), copy->positionFromLine(4) + 1);
    frame->command(CmdClearAllBookmarks);
    EXPECT_EQ(e->send(Sci::SCI_MARKERNEXT, 0, 2), -1);
}

TEST_F(Aids, TabWidthReadOnlyAndWrap) {
    ViewWindow* a = open(makeFile("a.txt", "\tx"));
    frame->command(CmdOpenCopy);
    settle();
    ViewWindow* a2 = active();
    ViewWindow* b = open(makeFile("b.txt", "b"));

    // The tab width reaches every open view and later new ones, and only the chosen width's menu
    // item is checked.
    frame->command(CmdTabWidth4);
    for (ViewWindow* v : {a, a2, b})
        EXPECT_EQ(v->editor()->tabWidth(), 4);
    for (int id = CmdTabWidth1; id <= CmdTabWidth8; ++id)
        EXPECT_EQ(frame->menus().isMenuItemChecked(id), id == CmdTabWidth4 ? 1 : 0);
    frame->command(CmdNew);
    EXPECT_EQ(active()->editor()->tabWidth(), 4);

    // Read Only belongs to the document; the check follows the active view.
    frame->mdiArea()->setActiveSubWindow(a2);
    // Read Only set through a2 also makes a, the other view of a.txt, read-only but leaves b
    // unchanged.
    frame->command(CmdReadOnly);
    EXPECT_TRUE(a->editor()->readOnly());
    EXPECT_FALSE(b->editor()->readOnly());
    EXPECT_EQ(frame->menus().isMenuItemChecked(CmdReadOnly), 1);
    frame->mdiArea()->setActiveSubWindow(b);
    EXPECT_EQ(frame->menus().isMenuItemChecked(CmdReadOnly), 0);

    // Wrap Lines belongs to the view.
    frame->command(CmdWrapLines);
    // Wrap Lines changes only the active view b; a stays at wrap mode 0.
    EXPECT_EQ(b->editor()->wrapMode(), 1);
    EXPECT_EQ(frame->menus().isMenuItemChecked(CmdWrapLines), 1);
    EXPECT_EQ(a->editor()->wrapMode(), 0);
}

TEST_F(Aids, CopyToStatusBarShowsTheCaretLine) {
    ViewWindow* view = open(makeFile("copy.c", "first\r\n \t  second line  \r\nthird"));
    view->editor()->gotoPos(view->editor()->positionFromLine(1) + 3);
    press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(frame->statusText(0), "Copied...");
    EXPECT_EQ(frame->statusText(1), "second line  ");
}

} // namespace
} // namespace q32::test
