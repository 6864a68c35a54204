// Complete Word as the user meets it: the prefix rule, candidates from every
// open document, the catalogue, the list shown and an item chosen; and the
// direct scan against the component's own search over real headers.
#include "navigation/word_completion.h"

#include "frame_fixture.h"
#include "views/commands.h"

#include <QDir>
#include <QFile>

#include "files/open_file.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace q32::test {
namespace {

// The words of a candidate list, as a set (the list's order is checked apart).
std::set<std::string> wordsOf(const std::string& list) {
    std::set<std::string> words;
    std::istringstream in(list);
    for (std::string w; in >> w;)
        words.insert(w);
    return words;
}

class Completion : public FrameFixture {
protected:
    // Opens a file holding `text` with the caret where its first "|" was.
    ViewWindow* openWithCaret(const std::string& name, std::string text) {
        const size_t caret = text.find('|');
        if (caret != std::string::npos)
            text.erase(caret, 1);
        ViewWindow* view = open(makeFile(name, text));
        if (caret != std::string::npos)
            view->editor()->gotoPos(static_cast<long>(caret));
        return view;
    }
};

TEST_F(Completion, ThePrefixRule) {
    struct Case {
        const char* line;
        const char* prefix;
    };
    const Case cases[] = {
        {"get|", "get"},   {"x = get|", "get"},  {"get|Value", "get"}, {"|get", ""},
        {"get |", ""},     {"obj.|", ""},        {"12|", ""},          {"a1|", "a1"},
        {"x1_2|", "x1_2"}, {"caf\xc3\xa9|", ""}, {"f(12|", ""},        {"_|", "_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ViewWindow* view = openWithCaret("rule.txt", std::string("first\n") + c.line);
        EXPECT_EQ(completionPrefix(view->editor()), c.prefix);
        view->close();
        settle();
    }
}

TEST_F(Completion, CandidatesFromEveryOpenDocumentOnce) {
    struct Case {
        const char* document; // "|" marks the caret, after the prefix
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"getValue GetValue get\nget|", {"getValue", "GetValue"}},
        {"getValue( getValue; get_value get.value\nget|", {"getValue", "get_value"}},
        {"xget getter\nget|", {"getter"}},           // not at a word start
        {"get|Value and getValue\n", {"getValue"}},  // the word at the caret is skipped
        {"GETX\n\tgetx(1)\nget|", {"GETX", "getx"}}, // both cases kept
        {"get\xe9t \x01getx\nget|",
         {"get\xe9t", "getx"}}, // control bytes end words, high bytes do not
        {"a1b a12\na1|", {"a1b", "a12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        ViewWindow* view = openWithCaret("cands.txt", c.document);
        const std::string prefix = completionPrefix(view->editor());
        const long start = view->editor()->currentPos() - static_cast<long>(prefix.size());
        for (CandidateScan scan : {CandidateScan::Component, CandidateScan::Direct}) {
            const std::string list = completionCandidates(prefix, start, view, scan);
            EXPECT_EQ(wordsOf(list), c.expected) << "scan " << static_cast<int>(scan);
            EXPECT_EQ(list.front(), ' ');
            EXPECT_EQ(list.back(), ' ');
        }
        view->close();
        settle();
    }
}

TEST_F(Completion, WordsLongerThanTheWindowAreCut) {
    const std::string longWord = "get" + std::string(100, 'x');
    ViewWindow* view = openWithCaret("long.txt", longWord + "\nget|");
    const std::string list =
        completionCandidates("get", view->editor()->currentPos() - 3, view, CandidateScan::Direct);
    EXPECT_EQ(wordsOf(list), std::set<std::string>{longWord.substr(0, 77)});
}

TEST_F(Completion, OtherFilesCopiesAndTheCatalogue) {
    // A Python file, a C file in three views, and the C view asking.
    open(makeFile("other.py", "def get_thing(): pass\n"));
    ViewWindow* c = openWithCaret("main.c", "int getCount;\nWindow|");
    frame->command(CmdOpenCopy);
    frame->command(CmdOpenCopy);
    settle();
    ViewWindow* asking = active();
    ASSERT_NE(asking, c);
    const long start = asking->editor()->currentPos() - 6;
    const std::string list = completionCandidates("Window", start, asking, CandidateScan::Direct);
    const std::set<std::string> words = wordsOf(list);
    EXPECT_TRUE(words.count("CreateWindowEx")) << "heads containing the prefix anywhere";
    EXPECT_TRUE(words.count("WindowFromPoint"));
    EXPECT_EQ(list.find(" Window "), std::string::npos) << "the prefix at the caret is not offered";

    const std::string get = completionCandidates("get", -1, asking, CandidateScan::Direct);
    EXPECT_TRUE(wordsOf(get).count("get_thing")) << "every open document, whatever its language";
    EXPECT_TRUE(wordsOf(get).count("getCount"));
    // Three views of main.c: its words once.
    EXPECT_EQ(get.find(" getCount "), get.rfind(" getCount "));

    // A Python view asks: no catalogue.
    ViewWindow* py = ViewTable[0];
    ASSERT_EQ(py->record()->path.substr(py->record()->path.size() - 3), ".py");
    EXPECT_EQ(wordsOf(completionCandidates("Window", -1, py, CandidateScan::Direct)),
              std::set<std::string>{})
        << "the text has no Window word and .py has no catalogue";
}

TEST_F(Completion, CtrlEnterShowsTheSortedListAndChoosingReplacesThePrefix) {
    ViewWindow* view = openWithCaret("pick.txt", "gamma_b Gamma_a gamma_c\ngam|");
    press(Qt::Key_Return, Qt::ControlModifier);
    Editor* e = view->editor();
    ASSERT_TRUE(e->send(QsciScintillaBase::SCI_AUTOCACTIVE));
    EXPECT_EQ(e->send(QsciScintillaBase::SCI_AUTOCPOSSTART), e->currentPos());
    EXPECT_EQ(sortedCandidates(" gamma_b Gamma_a gamma_c "), "Gamma_a gamma_b gamma_c");
    e->send(QsciScintillaBase::SCI_AUTOCCOMPLETE);
    settle();
    // The component prefers the item that matches the typed letters with case.
    EXPECT_EQ(e->text(), "gamma_b Gamma_a gamma_c\ngamma_b");

    // Nothing to offer: an open list is cancelled.
    type(" zzq");
    e->send(QsciScintillaBase::SCI_AUTOCSHOW, 0, reinterpret_cast<long>("one two"));
    ASSERT_TRUE(e->send(QsciScintillaBase::SCI_AUTOCACTIVE));
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(e->send(QsciScintillaBase::SCI_AUTOCACTIVE));
    // Digits only: nothing happens, an open list stays.
    type(" 12");
    e->send(QsciScintillaBase::SCI_AUTOCSHOW, 0, reinterpret_cast<long>("one two"));
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(e->send(QsciScintillaBase::SCI_AUTOCACTIVE));
}

// The direct scan gives exactly the component's candidates, on real headers
// and on bytes chosen to trip it.
TEST_F(Completion, DirectScanMatchesTheComponentOnRealHeaders) {
    std::vector<std::string> headers;
    for (const char* name : {"stdio.h", "stdlib.h", "string.h", "unistd.h", "fcntl.h", "signal.h",
                             "pthread.h", "math.h", "time.h", "wchar.h", "locale.h", "errno.h"})
        if (QFile::exists(QString("/usr/include/") + name))
            headers.push_back(std::string("/usr/include/") + name);
    for (const QString& name : QDir("/usr/include/x86_64-linux-gnu/bits").entryList({"*.h"}))
        if (headers.size() < 80)
            headers.push_back("/usr/include/x86_64-linux-gnu/bits/" + name.toStdString());
    ASSERT_GE(headers.size(), 20u);
    for (const std::string& h : headers)
        openFile(h, true);
    // Bytes around matches that a scan could get wrong.
    std::string odd = "get";
    for (int b = 1; b < 256; ++b)
        odd += std::string(1, static_cast<char>(b)) + "get" + std::string(1, static_cast<char>(b)) +
               "GETx" + std::string(1, static_cast<char>(b));
    open(makeFile("odd.bin", odd + std::string("\0get\0", 5) + "get"));
    ViewWindow* active = this->active();

    size_t sawMany = 0;
    for (const char* prefix : {"get", "GET", "str", "__s", "_", "pthread_m", "SIG", "e", "x", "a1",
                               "__attribute", "size", "int", "wc", "FD_", "st_", "__glibc_"}) {
        SCOPED_TRACE(prefix);
        const std::string plain = completionCandidates(prefix, 5, active, CandidateScan::Component);
        const std::string fast = completionCandidates(prefix, 5, active, CandidateScan::Direct);
        EXPECT_EQ(fast, plain);
        sawMany = std::max(sawMany, wordsOf(plain).size());
    }
    EXPECT_GT(sawMany, 1000u) << "some prefixes have thousands of candidates";
}

TEST_F(Completion, PopupsWithTheCaretScrolledOutOfSightShowItFirst) {
    // The caret at the end of the first line, the view scrolled far below
    // it: the list, and the call tips, are shown where the user can see
    // them, with the caret scrolled back into view.
    std::string text = "size_t n = str";
    for (int i = 0; i < 400; ++i)
        text += "\nstrlen(strcpy(buffer, source)); /* line " + std::to_string(i) + " */";
    ViewWindow* view = openWithCaret("long.c", text);
    Editor* e = view->editor();
    // Ctrl+Enter after "str", then Shift+Enter on "size_t": each with the
    // view scrolled far below the caret first.
    struct Popup {
        long caret;
        Qt::KeyboardModifier key;
        unsigned active, cancel;
    };
    for (const Popup& p : {Popup{14, Qt::ControlModifier, QsciScintillaBase::SCI_AUTOCACTIVE,
                                 QsciScintillaBase::SCI_AUTOCCANCEL},
                           Popup{3, Qt::ShiftModifier, QsciScintillaBase::SCI_CALLTIPACTIVE,
                                 QsciScintillaBase::SCI_CALLTIPCANCEL}}) {
        e->gotoPos(p.caret);
        e->send(QsciScintillaBase::SCI_LINESCROLL, 0, 120);
        settle();
        ASSERT_GT(e->firstVisibleLine(), 100);
        press(Qt::Key_Return, p.key);
        EXPECT_TRUE(e->send(p.active)) << p.caret;
        EXPECT_EQ(e->firstVisibleLine(), 0) << p.caret;
        e->send(p.cancel);
    }

    // A view too small for the list, its caret far to the right of a long
    // line scrolled out of sight to the left.
    view->showNormal();
    view->resize(90, 70);
    e->gotoPos(e->lineEndPosition(5));
    type(" str");
    e->send(QsciScintillaBase::SCI_SETXOFFSET, 0);
    e->send(QsciScintillaBase::SCI_LINESCROLL, 0, 200);
    settle();
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(e->send(QsciScintillaBase::SCI_AUTOCACTIVE));
    EXPECT_EQ(e->lineFromPosition(e->currentPos()), 5);
    e->send(QsciScintillaBase::SCI_AUTOCCANCEL);

    // The window moved out past every screen: no popup has a place, and
    // none is shown; nothing else happens.
    const std::string before = e->text();
    frame->move(-20000, -20000);
    settle();
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(e->send(QsciScintillaBase::SCI_AUTOCACTIVE));
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(e->send(QsciScintillaBase::SCI_CALLTIPACTIVE));
    EXPECT_EQ(e->text(), before);
}

TEST_F(Completion, EscOverAPopupClosesThePopupOnlyAndTheKeysStayInTheView) {
    ViewWindow* other = openWithCaret("other.h", "int strange_value;\n");
    ViewWindow* view = openWithCaret("main.c", "int main(void)\n{\n    return str|\n}\n");
    const std::string otherText = other->editor()->text();
    const int views = liveViews();
    ASSERT_EQ(active(), view);
    Editor* e = view->editor();

    press(Qt::Key_Return, Qt::ControlModifier); // the completion list
    ASSERT_TRUE(e->send(QsciScintillaBase::SCI_AUTOCACTIVE));
    press(Qt::Key_Escape);
    EXPECT_FALSE(e->send(QsciScintillaBase::SCI_AUTOCACTIVE));
    EXPECT_EQ(active(), view);
    EXPECT_EQ(liveViews(), views);

    press(Qt::Key_Return, Qt::ShiftModifier); // the definition call tip
    ASSERT_TRUE(e->send(QsciScintillaBase::SCI_CALLTIPACTIVE));
    press(Qt::Key_Escape);
    EXPECT_FALSE(e->send(QsciScintillaBase::SCI_CALLTIPACTIVE));
    EXPECT_EQ(active(), view);

    type("ng");
    EXPECT_EQ(e->text(), "int main(void)\n{\n    return strng\n}\n");
    EXPECT_EQ(other->editor()->text(), otherText);
    EXPECT_FALSE(other->record()->modified);

    // With no popup, Esc is Close But Keep In Memory as ever.
    press(Qt::Key_Escape);
    EXPECT_NE(active(), view);
}

} // namespace
} // namespace q32::test
