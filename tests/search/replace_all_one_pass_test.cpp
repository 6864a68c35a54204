// Replace All in one pass against the one-by-one procedure, over real files:
// the same text, count, selection, bookmarks, and the same single undo step
// (the text and caret after undo and after redo).
#include "search_fixture.h"

#include "search/replace.h"
#include "views/commands.h"

#include <QScrollBar>
#include <QTimer>

#include <fstream>
#include <iterator>

namespace q32::test {
namespace {

using Sci = QsciScintillaBase;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// C headers, and Python modules with text outside ASCII; none may be missing.
std::vector<std::pair<std::string, std::string>> realFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* path : {"/usr/include/stdio.h", "/usr/include/unistd.h",
                             "/usr/include/string.h", "/usr/lib/python3.11/statistics.py",
                             "/usr/lib/python3.11/fractions.py", "/usr/lib/python3.11/shlex.py"})
        files.emplace_back(path, readAll(path));
    return files;
}

struct Case {
    const char* find;
    const char* replace;
    int flags; // 1: regular expression, 2: match case, 4: whole word
};

// What a Replace All leaves, and what its undo and redo leave.
struct Outcome {
    int count = 0;
    std::string text;
    long anchor = 0, caret = 0;
    std::vector<long> marked;
    std::string undone;
    long undoneCaret = 0;
    bool canUndoAfterUndo = false;
    std::string redone;
    long redoneCaret = 0;
    bool operator==(const Outcome&) const = default;
};

std::vector<long> markedLines(Editor& e) {
    std::vector<long> lines;
    for (long l = e.send(Sci::SCI_MARKERNEXT, 0, -1); l >= 0;
         l = e.send(Sci::SCI_MARKERNEXT, static_cast<unsigned long>(l + 1), -1))
        lines.push_back(l);
    return lines;
}

void setCase(const Case& c) {
    setSearchBuffer(searchState.findText, c.find);
    setSearchBuffer(searchState.searchText, c.find);
    setSearchBuffer(searchState.replacementText, c.replace);
    searchState.regularExpression = (c.flags & 1) != 0;
    searchState.matchCase = (c.flags & 2) != 0;
    searchState.wholeWord = (c.flags & 4) != 0;
}

// Runs one procedure from the caret at `from` (or over the selection
// [from, to) when inSelection), then undoes and redoes it, and leaves the
// document as it found it.
Outcome run(Editor& e, int (*procedure)(bool), bool inSelection, long from, long to) {
    Outcome o;
    e.setSel(from, inSelection ? to : from);
    o.count = procedure(inSelection);
    o.text = e.text();
    o.anchor = e.anchor();
    o.caret = e.currentPos();
    o.marked = markedLines(e);
    if (o.count > 0) {
        e.undo();
        o.undone = e.text();
        o.undoneCaret = e.currentPos();
        o.canUndoAfterUndo = e.canUndo();
        e.redo();
        o.redone = e.text();
        o.redoneCaret = e.currentPos();
        e.undo();
    }
    e.emptyUndoBuffer();
    return o;
}

// The runs that replaced something, those made in one pass, and those whose
// matches were found by reading the bytes (whole words and regular
// expressions: walkable counts the runs of such phrases).
struct Tally {
    int runs = 0;
    int onePass = 0;
    int walkable = 0;
    int walked = 0;
};

class OnePass : public SearchFixture {
protected:
    // wordChars: the editor's word characters, when not its own.
    void compareOver(const std::string& name, const std::string& bytes,
                     const std::vector<Case>& cases, Tally& tally, const char* wordChars = nullptr);
};

void OnePass::compareOver(const std::string& name, const std::string& bytes,
                          const std::vector<Case>& cases, Tally& tally, const char* wordChars) {
    ViewWindow* view = openText(name, bytes);
    Editor& e = *view->editor();
    if (wordChars)
        e.sendPtr(Sci::SCI_SETWORDCHARS, 0, wordChars);
    // Bookmarks on a few lines, some of them where matches stand.
    for (long line = 3; line < e.lineCount(); line += 97)
        e.send(Sci::SCI_MARKERADD, static_cast<unsigned long>(line), 1);
    const long length = e.length();
    for (const Case& c : cases) {
        setCase(c);
        for (const auto& [inSelection, from, to] :
             {std::tuple{false, 0L, 0L}, std::tuple{false, length / 3, 0L},
              std::tuple{true, length / 5, length * 4 / 5}}) {
            SCOPED_TRACE(name + ": " + c.find + " -> " + c.replace + " flags " +
                         std::to_string(c.flags) + (inSelection ? " in selection" : " from ") +
                         std::to_string(from));
            const Outcome plain = run(e, ReplaceAllOneByOne, inSelection, from, to);
            ASSERT_EQ(e.text(), bytes);
            const Outcome fast = run(e, ReplaceAll, inSelection, from, to);
            if (plain.count > 0) {
                ++tally.runs;
                tally.onePass += lastReplaceAllInOnePass() ? 1 : 0;
                if ((c.flags & (1 | 4)) != 0) {
                    ++tally.walkable;
                    tally.walked += lastReplaceAllWalked() ? 1 : 0;
                }
            }
            EXPECT_EQ(fast.count, plain.count);
            if (fast.text != plain.text) {
                std::size_t d = 0;
                while (d < fast.text.size() && d < plain.text.size() &&
                       fast.text[d] == plain.text[d])
                    ++d;
                ADD_FAILURE() << "the texts differ from byte " << d << ": "
                              << fast.text.substr(d, 40) << " | " << plain.text.substr(d, 40);
            }
            EXPECT_EQ(fast.anchor, plain.anchor);
            EXPECT_EQ(fast.caret, plain.caret);
            EXPECT_EQ(fast.marked, plain.marked);
            if (plain.count > 0) {
                EXPECT_TRUE(fast.undone == bytes) << "undo gives the text back";
            }
            EXPECT_EQ(fast.undoneCaret, plain.undoneCaret);
            EXPECT_EQ(fast.canUndoAfterUndo, plain.canUndoAfterUndo) << "one undo step";
            EXPECT_TRUE(fast.redone == plain.redone);
            EXPECT_EQ(fast.redoneCaret, plain.redoneCaret);
            ASSERT_EQ(e.text(), bytes);
        }
    }
    view->record()->modified = 0;
    view->close();
    settle();
}

TEST_F(OnePass, GivesWhatOneByOneGivesOverRealFiles) {
    const std::vector<Case> cases = {
        {"void", "VOID_T", 2},
        {"int", "i", 2},
        {"e", "E", 2},
        {"self", "this", 2},
        {"(", "( ", 2},
        {"const", "c", 0},
        {"RETURN", "give back", 0},
        {"int", "long", 6},
        {"__", "", 6},
        {"s", "ss", 4},
        {"\\(const\\) \\([a-z_]+\\)", "\\2 \\1", 3},
        {"^#", "// #", 3},
        {"^ *", "", 3},
        {"$", ";", 3},
        {"[0-9]+", "<\\0>", 1},
        {"\\<[a-z]", "\\t\\q\\\\\\", 3},
        {"^", "> ", 3},
        {"é\\|ü", "E", 3},
        // Whole words without regard to case; tagged parts, dense and
        // sparse, with ^ and $, without regard to case, after Whole word
        // (which a regular expression does not read); phrases that match
        // empty.
        {"int", "long", 4},
        {"SELF", "this", 4},
        {"NULL", "nullptr", 6},
        {"\\([a-z]+\\) \\([a-z]+\\)", "\\2 \\1", 3},
        {"\\(pthread_[a-z_]+\\)(", "\\1 (", 3},
        {"^\\(#\\) *\\([a-z]+\\)", "\\2\\1", 3},
        {"\\([a-z]\\) *$", "\\1;", 3},
        {"[ \\t]+$", "", 3},
        {"\\(SELF\\)\\.\\(\\w+\\)", "\\2_of_\\1", 1},
        {"\\<\\(int\\)\\>", "[\\0|\\1|\\3]", 7},
        {"\\(e\\)", "\\1\\1", 3},
        {"x*", "-", 3},
        {"\\(_*\\)\\([A-Z]*\\)", "\\2\\1", 3},
    };
    Tally tally;
    for (const auto& [path, bytes] : realFiles()) {
        ASSERT_FALSE(bytes.empty()) << path << " is missing";
        compareOver(path.substr(path.rfind('/') + 1), bytes, cases, tally);
    }
    EXPECT_GT(tally.onePass, tally.runs * 3 / 4) << "most runs that replace are made in one pass";
    EXPECT_GT(tally.walked, tally.walkable * 3 / 4)
        << "most runs of whole words and regular expressions read the bytes: " << tally.walked
        << " of " << tally.walkable;
}

// Places where what stands before a search's start matters: a whole word's
// start after a replacement of another class, a line start made or taken away
// by the replacement, an empty match, and text outside ASCII.
TEST_F(OnePass, GivesWhatOneByOneGivesWhereTheReplacementChangesWhatFollows) {
    const std::vector<std::pair<std::string, std::vector<Case>>> texts = {
        {"a.a.a.b a.a.\n", {{"a.", "x", 6}, {"a.", "+", 6}, {"a.", "", 6}}},
        {"aab\naa\n\n", {{"^a", "", 3}, {"a", "\\n", 1}, {"^a", "\\n", 3}, {"a*", "", 3}}},
        {"x\r\ny\r\n\r\n", {{"$", "\\r", 3}, {"^", "\\n", 3}, {"x", "\\r", 3}}},
        {"ééé aé éa\n", {{"é", "e", 2}, {"é", "", 4}, {"É", "E", 0}, {"a", "é", 4}}},
        // Tagged parts where a replacement makes or takes away a line start
        // or a word's start, CR LF, lines outside ASCII, a backslash before
        // a last $, and the Kelvin sign that folds onto k.
        {"ab\r\ncd é ab\r\n\r\nab xab\r\n",
         {{"\\(a\\)\\(b\\)", "\\2\\1", 3},
          {"\\(b\\)$", "\\1\\n", 3},
          {"^\\(a\\)", "\\r\\1", 3},
          {"\\<\\(a\\)", "x\\1", 3},
          {"\\(\\w\\)\\>", "\\1 ", 3},
          {"\\(é\\)", "e", 3}}},
        {"k\\\nk\\\nk\\ \nK\xe2\x84\xaa k\n",
         {{"k\\\\$", "\\0!", 3}, {"k", "kk", 4}, {"K", "", 4}, {"\\(k\\)", "<\\1>", 1}}},
    };
    Tally tally;
    for (const auto& [bytes, cases] : texts)
        compareOver("t.txt", bytes, cases, tally);
    EXPECT_GT(tally.runs, 0);
    EXPECT_GT(tally.walked, 0);
}

// A walk long enough to show the progress box lets the event loop run, and
// with it the editor's gap following the caret, here from the text's end to
// its start: the walk reads the text where it is after that.
TEST_F(OnePass, GivesWhatOneByOneGivesWhenTheProgressBoxLetsEventsIn) {
    std::string bytes;
    for (const auto& [path, text] : realFiles())
        bytes += text;
    while (bytes.size() < 600 * 1024)
        bytes += bytes;
    // Found only after the box has come up: the expression holds no text
    // of its own that would let the walk pass over the lines before it.
    bytes += "zqxj_last\n";
    ViewWindow* view = openText("big.c", bytes);
    Editor& e = *view->editor();
    searchGuard().progressDelayMs = 0;
    for (const Case& c : std::vector<Case>{{"\\([z][q][x][j]\\)_\\([a-z]+\\)", "\\2_\\1", 3},
                                           {"[z][q][x][j]_\\(\\w*\\)$", "\\1", 3}}) {
        SCOPED_TRACE(c.find);
        setCase(c);
        e.setSel(0, 0);
        const int plainCount = ReplaceAllOneByOne(false);
        const std::string plain = e.text();
        e.undo();
        ASSERT_EQ(e.text(), bytes);
        // The gap at the end, the caret at the start: the gap goes to the
        // caret once the event loop runs, as it follows the caret.
        e.characterPointer();
        e.setSel(0, 0);
        ASSERT_TRUE(e.editGapFarFromCaret());
        bool moved = false;
        QTimer::singleShot(0, &e, [&] {
            e.moveEditGapToCaret();
            moved = !e.editGapFarFromCaret();
        });
        EXPECT_EQ(ReplaceAll(false), plainCount);
        EXPECT_TRUE(moved) << "the gap moved during the walk";
        EXPECT_TRUE(lastReplaceAllWalked());
        EXPECT_TRUE(e.text() == plain);
        e.undo();
        ASSERT_EQ(e.text(), bytes);
    }
    view->record()->modified = 0;
    view->close();
    settle();
}

// A Replace All of many stretches that takes out most of the lines: each
// view on the document hears its scroll bar's new range once, at the end,
// and its scroll area then hides the bar the lines no longer need. Both
// procedures alike.
TEST_F(OnePass, TheScrollBarsOfEveryViewHearTheNewRangeOnce) {
    // 40 groups of 11 lines, the matches far enough apart to be replaced
    // one stretch each; 80 lines are left, fewer than a view shows.
    std::string bytes;
    for (int i = 0; i < 40; ++i)
        bytes += "x" + std::string(10, '\n') + std::string(300, 'y') + "\n";
    ViewWindow* first = openText("bars.txt", bytes);
    frame->command(CmdOpenCopy);
    settle();
    ViewWindow* second = active();
    ASSERT_NE(second, first);
    frame->resize(1000, 1800);
    frame->command(CmdTileVertical);
    settle();
    for (int (*procedure)(bool) : {&ReplaceAll, &ReplaceAllOneByOne}) {
        SCOPED_TRACE(procedure == &ReplaceAll ? "one pass" : "one by one");
        std::vector<int> told;
        std::vector<QMetaObject::Connection> connections;
        for (ViewWindow* view : {first, second}) {
            QScrollBar* bar = view->editor()->verticalScrollBar();
            ASSERT_TRUE(bar->isVisible());
            told.push_back(0);
            connections.push_back(QObject::connect(bar, &QScrollBar::rangeChanged,
                                                   [&told, i = told.size() - 1] { ++told[i]; }));
        }
        const std::string find = "x" + std::string(9, '\n');
        setCase({find.c_str(), "x", 2});
        ASSERT_EQ(active(), second);
        second->editor()->setSel(0, 0);
        EXPECT_EQ(procedure(false), 40);
        for (const auto& c : connections)
            QObject::disconnect(c);
        EXPECT_EQ(told, (std::vector<int>{1, 1}));
        settle();
        for (ViewWindow* view : {first, second}) {
            Editor& e = *view->editor();
            EXPECT_EQ(e.lineCount(), 81);
            EXPECT_LT(e.lineCount(), e.send(Sci::SCI_LINESONSCREEN));
            EXPECT_FALSE(e.verticalScrollBar()->isVisible()) << "the lines fit";
        }
        second->editor()->undo();
        ASSERT_EQ(first->editor()->text(), bytes);
        settle();
    }
    for (ViewWindow* view : {second, first}) {
        view->record()->modified = 0;
        view->close();
    }
    settle();
}

// Whole words and word boundaries are the editor's as it is set: here "_"
// is no word character and "$" is one.
TEST_F(OnePass, WholeWordsFollowTheEditorsWordCharacters) {
    const std::vector<Case> cases = {{"int", "long", 6},
                                     {"x", "y", 4},
                                     {"\\<\\(int\\)\\>", "\\1_t", 3},
                                     {"\\(\\w+\\)", "<\\1>", 3}};
    Tally tally;
    compareOver("w.c", "unsigned_int int $int int$ x_x $x x$ _int_\nint\n", cases, tally,
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$");
    EXPECT_EQ(tally.walked, tally.walkable);
    EXPECT_GT(tally.runs, 0);
}

} // namespace
} // namespace q32::test
