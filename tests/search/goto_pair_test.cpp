// Go To (line, column, bounds) and pair matching (brackets and block
// keywords, nesting within one style).
#include "search_fixture.h"

#include "search/find_dialog.h"
#include "search/go_to_line.h"
#include "search/pair_matching.h"
#include "views/commands.h"

#include <QTest>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace q32::test {
namespace {

using GoTo = SearchFixture;

// Opens Go To, records what it shows, types line and column, presses Go To.
struct Shown {
    std::string line, column, last;
};
Shown goTo(ScriptedPrompter& p, FrameWindow& frame, const QString& line, const QString& column) {
    Shown shown;
    p.dialog([&](QDialog& d) {
        shown = {control<QLabel>(d, IdCurrentLine)->text().toStdString(),
                 control<QLabel>(d, IdCurrentColumn)->text().toStdString(),
                 control<QLabel>(d, IdLastLine)->text().toStdString()};
        EXPECT_TRUE(control<QLineEdit>(d, IdDestinationLine)->text().isEmpty());
        EXPECT_TRUE(control<QLineEdit>(d, IdDestinationColumn)->text().isEmpty());
        control<QLineEdit>(d, IdDestinationLine)->setText(line);
        control<QLineEdit>(d, IdDestinationColumn)->setText(column);
        click(d, 1);
        return d.result();
    });
    frame.command(CmdGoTo);
    return shown;
}

TEST_F(GoTo, ShowsTheCaretAndMovesWithinBounds) {
    // Line 2 starts with a TAB and a two-byte character.
    open(makeFile("g.txt", "first line\n\t\xc3\xa9xyz\nthird\n"));
    editor().gotoPos(0);
    Shown s = goTo(prompter, *frame, "2", "3");
    EXPECT_EQ(s.line, "1");
    EXPECT_EQ(s.column, "1") << "the very start of a line is column 1";
    EXPECT_EQ(s.last, "4");
    EXPECT_EQ(editor().currentPos(), 14) << "after the TAB and the two-byte character";
    s = goTo(prompter, *frame, "", "");
    EXPECT_EQ(s.line, "2");
    EXPECT_EQ(s.column, "3") << "characters, not bytes";
    EXPECT_EQ(editor().currentPos(), 14) << "both fields empty: nothing moves";

    struct Case {
        QString line, column;
        long caret;
    };
    const std::vector<Case> cases = {
        {"1", "", 0},           {"0", "", 0},
        {"3", "", 18},          {"3", "1", 18},
        {"3", "0", 18},         {"3", "4", 21},
        {"3", "99", 23}, // past the line end: its end, before the line end
        {"", "5", 22},   // a column alone: within the caret's line
        {"99", "3", 24}, // beyond the last line: the end, column ignored
        {"4294967295", "", 24}, {"9999999999", "2", 24}, // too large to read: a column alone
        {"2", "2", 12},
    };
    for (const Case& c : cases) {
        goTo(prompter, *frame, c.line, c.column);
        EXPECT_EQ(editor().currentPos(), c.caret)
            << c.line.toStdString() << ":" << c.column.toStdString();
        EXPECT_EQ(editor().selectionStart(), editor().selectionEnd());
    }
}

TEST_F(GoTo, FieldsTakeTenDigitsAndCancelMovesNothing) {
    open(makeFile("g.txt", "a\nb\nc"));
    editor().gotoPos(2);
    prompter.dialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Go To");
        auto* line = control<QLineEdit>(d, IdDestinationLine);
        d.show();
        EXPECT_EQ(d.focusWidget(), line);
        QTest::keyClicks(line, "12x34567890123");
        EXPECT_EQ(line->text(), "1234567890") << "digits only, ten at most";
        line->setText("1");
        QTest::keyClick(line, Qt::Key_Escape);
        return d.result();
    });
    frame->command(CmdGoTo);
    EXPECT_EQ(editor().currentPos(), 2);
    prompter.dialog([](QDialog& d) {
        d.show();
        auto* line = control<QLineEdit>(d, IdDestinationLine);
        QTest::keyClicks(line, "3");
        QTest::keyClick(line, Qt::Key_Return);
        return d.result();
    });
    frame->command(CmdGoTo);
    EXPECT_EQ(editor().currentPos(), 4) << "Enter is Go To";
}

TEST(GoToNumbers, ReadsUnsigned32BitDecimals) {
    EXPECT_EQ(readUnsigned(""), std::nullopt);
    EXPECT_EQ(readUnsigned("0"), 0u);
    EXPECT_EQ(readUnsigned("007"), 7u);
    EXPECT_EQ(readUnsigned("4294967295"), 4294967295u);
    EXPECT_EQ(readUnsigned("4294967296"), std::nullopt);
    EXPECT_EQ(readUnsigned("9999999999"), std::nullopt);
    EXPECT_EQ(readUnsigned("1a"), std::nullopt);
}

class PairCases : public SearchFixture {
protected:
    // The caret after MatchPair from `from`, or -1 when it found nothing (and
    // then nothing has moved).
    long match(long from) {
        editor().gotoPos(from);
        if (MatchPair())
            return editor().currentPos();
        EXPECT_EQ(editor().currentPos(), from) << "nothing moves";
        EXPECT_EQ(editor().selectionStart(), from);
        return -1;
    }
    long at(const std::string& needle, int nth = 0) {
        const std::string text = editor().text();
        size_t p = text.find(needle);
        while (nth-- > 0 && p != std::string::npos)
            p = text.find(needle, p + 1);
        EXPECT_NE(p, std::string::npos) << needle;
        return static_cast<long>(p);
    }
};

TEST_F(PairCases, NestedBracketsAndBlocks) {
    openText("p.bas", "IF a THEN\n"
                      "  IF b THEN\n"
                      "    x = f(g(1), (2))\n"
                      "  ELSEIF c THEN\n"
                      "  END IF\n"
                      "END IF\n"
                      "FOR i = 1 TO 3\n"
                      "  IF i THEN EXIT FOR\n"
                      "  FOR j = 1 TO 2: NEXT\n"
                      "NEXT\n");
    EXPECT_EQ(match(at("IF a")), at("END IF", 1)) << "the outer END IF";
    EXPECT_EQ(match(at("END IF", 1)), at("IF a")) << "and back";
    EXPECT_EQ(match(at("IF b")), at("END IF"));
    EXPECT_EQ(match(at("f(") + 1), at("(2))") + 3) << "the ) that closes f(";
    EXPECT_EQ(match(at("NEXT", 1)), at("FOR i")) << "EXIT FOR is no opener";
    EXPECT_EQ(match(at("FOR i")), at("NEXT", 1));
    EXPECT_EQ(match(at("FOR j")), at("NEXT"));
}

TEST_F(PairCases, AnyCaseAndNoToken) {
    openText("c.bas", "if x then\n  y = 1\nend if\nwhile z\nwend\nSUB s\nEND SUB\nENDING\n");
    EXPECT_EQ(match(at("if x")), at("end if"));
    EXPECT_EQ(match(at("wend")), at("while"));
    EXPECT_EQ(match(at("SUB s")), at("END SUB"));
    EXPECT_EQ(match(at("END SUB")), at("SUB s")) << "END SUB, the longest entry, not END";
    EXPECT_EQ(match(at("ENDING")), -1) << "END taken at the caret, and no BEGIN before it";
    EXPECT_EQ(match(at("y =") + 1), -1) << "a space";
    EXPECT_EQ(match(at("x then") + 1), -1) << "inside an ordinary word";
    EXPECT_EQ(match(at("y = 1") + 5), -1) << "the end of a line";
}

TEST_F(PairCases, NoWordCheckAtTheCaretButWholeWordsInTheSearch) {
    openText("plain.txt", "BEGIN x BEGINS\nENDING\nEND\n");
    EXPECT_EQ(match(at("ENDING")), 0) << "END of ENDING pairs with a whole-word BEGIN";
    EXPECT_EQ(match(0), at("END\n")) << "neither BEGINS nor ENDING counts as a whole word";
    EXPECT_EQ(match(at("BEGINS")), at("END\n"));
}

TEST_F(PairCases, BracketsInStringsAndCommentsAreIgnored) {
    openText("s.c", "int f(int a /* ( */, const char* s = \")\") {\n"
                    "    return g(a, \"(\"); // )\n"
                    "}\n");
    EXPECT_EQ(match(at("f(") + 1), at(") {"));
    EXPECT_EQ(match(at(") {")), at("f(") + 1);
    EXPECT_EQ(match(at("{")), at("}"));
    EXPECT_EQ(match(at("g(") + 1), at("); //"));
    // From a bracket inside a comment, only brackets in that comment style
    // count: the ( in /* ( */ has no partner there.
    EXPECT_EQ(match(at("/* (") + 3), -1);
}

TEST_F(PairCases, UnbalancedAndEdges) {
    openText("u.c", "(a (b) c\n");
    EXPECT_EQ(match(at("(a")), -1) << "an opener without closer";
    EXPECT_EQ(match(at("(b")), at(") c"));
    openText("e.c", "x)");
    EXPECT_EQ(match(1), -1);
    openText("f.c", "(");
    EXPECT_EQ(match(0), -1) << "an opener at the very end";
    openText("g.c", ")");
    EXPECT_EQ(match(0), -1) << "a closer at the very start";
}

TEST_F(PairCases, PartnerInTextNotYetColouredIsFound) {
    // The editor colours text as it shows it: text added far below the
    // caret has no colours yet when the search reaches it.
    openText("far.c", "int main() {\n");
    std::string body;
    for (int i = 0; i < 20000; ++i)
        body += "    call(\"}\"); /* } */\n";
    body += "}\n";
    editor().send(QsciScintillaBase::SCI_APPENDTEXT, body.size(),
                  reinterpret_cast<long>(body.data()));
    ASSERT_LT(editor().send(QsciScintillaBase::SCI_GETENDSTYLED), 100);
    EXPECT_EQ(match(at("{")), editor().length() - 2);
}

TEST_F(PairCases, CtrlPMovesOrSaysSo) {
    openText("k.c", "a(b)c");
    editor().gotoPos(1);
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(editor().currentPos(), 3);
    EXPECT_TRUE(prompter.boxes().empty());
    editor().gotoPos(0);
    prompter.expectNotice();
    press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text, "Matching item not found");
    EXPECT_EQ(prompter.boxes()[0].caption, "Quillet32");
    EXPECT_EQ(prompter.boxes()[0].icon, BoxIcon::Warning);
    EXPECT_EQ(prompter.boxes()[0].owner, frame.get());
    EXPECT_EQ(editor().currentPos(), 0);
}

TEST(PairTableData, OpenersAndClosersInOrder) {
    ASSERT_EQ(PairTable.size(), 24u);
    EXPECT_EQ(PairTable[0], "(");
    EXPECT_EQ(PairTable[7], "END SUB");
    EXPECT_EQ(PairTable[13], "NEXT");
    EXPECT_EQ(PairTable[19], "END");
    EXPECT_EQ(PairTable[23], "END CREATE");
}

// After every jump the program makes for the user, Up and Down keep the
// column the jump landed on, not the one the caret had before it (End on
// the long first line, far to the right of every other line). The font may
// be proportional: the column kept is a distance from the margin, so the
// caret after Down is compared by it.
TEST_F(GoTo, DownAfterAJumpKeepsTheColumnItLandedOn) {
    const std::string text =
        "int x = 1; /* the first line, longer than every other line of the file */\n"
        "int alpha(void) { return 0; }\n"
        "int beta(void) { return alpha(); }\n"
        "int gamma = 3; /* the fourth line: long enough to hold a column */\n";
    open(makeFile("jumps.c", text));
    // (line, column) of the caret, 1-based.
    const auto caret = [this] {
        const long pos = editor().currentPos();
        const long line = editor().lineFromPosition(pos);
        return std::make_pair(line + 1, pos - editor().positionFromLine(line) + 1);
    };
    const auto x = [this] {
        return editor().send(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, editor().currentPos());
    };
    const long charWidth =
        editor().sendPtr(QsciScintillaBase::SCI_TEXTWIDTH, QsciScintillaBase::STYLE_DEFAULT, "m");
    ASSERT_GT(charWidth, 0);
    // Down from (line, column): the next line, at the same distance from the
    // margin give or take a character, and not at that line's end.
    const auto expectDownKeeps = [&](std::pair<long, long> landed) {
        const long before = x();
        press(Qt::Key_Down);
        EXPECT_EQ(caret().first, landed.first + 1);
        EXPECT_LE(std::abs(x() - before), charWidth) << "column " << caret().second;
        EXPECT_NE(editor().currentPos(), editor().lineEndPosition(landed.first));
    };
    struct Case {
        const char* name;
        std::function<void()> jump;
        std::pair<long, long> landed;
    };
    const std::vector<Case> cases = {
        {"Go To", [&] { goTo(prompter, *frame, "2", "5"); }, {2, 5}},
        {"Find",
         [&] {
             prompter.dialog([](QDialog& d) {
                 control<QComboBox>(d, IdFindPhrase)->setEditText("return");
                 click(d, IdDefaultButton);
                 return d.result();
             });
             frame->command(CmdFind);
         },
         {2, 25}},
        {"F3",
         [&] {
             editor().gotoPos(static_cast<long>(text.find("0; }"))); // past Find's match
             press(Qt::Key_F3);
         },
         {3, 24}},
        {"Pair Matching",
         [&] {
             editor().gotoPos(static_cast<long>(text.find("{ return 0")));
             press(Qt::Key_P, Qt::ControlModifier);
         },
         {2, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor().gotoPos(0);
        press(Qt::Key_End);
        c.jump();
        ASSERT_EQ(caret(), c.landed);
        expectDownKeeps(c.landed);
    }
    // F4: the lookup's view, on "alpha" in line 3.
    editor().gotoPos(0);
    press(Qt::Key_End);
    editor().gotoPos(static_cast<long>(text.find("alpha()")) + 1);
    press(Qt::Key_F4);
    ASSERT_EQ(caret(), std::make_pair(2L, 5L));
    expectDownKeeps({2, 5});
}

} // namespace
} // namespace q32::test
