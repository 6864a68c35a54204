// F4 and Shift+F4 as the user meets them: keys, views, captions, scrolling,
// Esc back through a chain of lookups, and hostile input.
#include "file_helpers.h"
#include "lookup_fixture.h"

#include "files/open_file.h"
#include "navigation/definition_lookup.h"
#include "search/guarded_search.h"
#include "views/commands.h"

#include <QMdiArea>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

namespace q32::test {
namespace {

class LookupViews : public LookupFixture {
protected:
    void caretAt(ViewWindow* view, long line, long column) {
        frame->mdiArea()->setActiveSubWindow(view);
        settle();
        ASSERT_EQ(active(), view);
        view->editor()->gotoPos(view->editor()->positionFromLine(line - 1) + column - 1);
    }
    // Line and column (1-based) of the active view's caret.
    std::pair<long, long> caret() const {
        const Editor* e = active()->editor();
        const long line = e->lineFromPosition(e->currentPos());
        return {line + 1, e->currentPos() - e->positionFromLine(line) + 1};
    }
    // Where the plain procedure finds word, for comparison.
    LookupRecord plainSearch(const std::string& word, int mode) {
        LookupRecord plain = lookupRecord;
        plain.setWord(word);
        plain.prototypeMode = mode;
        searchOpenDocuments(plain, ScanMethod::Component);
        return plain;
    }
};

std::string numberedLines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i)
        text += "/* line " + std::to_string(i) + " */\n";
    return text;
}

TEST_F(LookupViews, F4ScrollsBackFromTheEndSoTheMatchShowsNearTheTop) {
    ViewWindow* main = open(makeFile("main.c", "int main(void)\n{\n    return deep(1);\n}\n"));
    open(makeFile("deep.c", numberedLines(1, 150) + "int deep(int a)\n{\n    return a;\n}\n" +
                                numberedLines(155, 400)));
    caretAt(main, 3, 12);
    press(Qt::Key_F4);
    ViewWindow* copy = active();
    ASSERT_NE(copy, main);
    EXPECT_EQ(caret(), std::make_pair(151L, 5L));
    const Editor* e = copy->editor();
    const long first = e->firstVisibleLine();
    const long shown = e->send(QsciScintillaBase::SCI_LINESONSCREEN);
    ASSERT_GT(shown, 5);
    // Coming back from the end, the view stops as soon as the match shows:
    // at its top edge.
    EXPECT_LE(first, 150);
    EXPECT_LT(150 - first, shown / 2) << "first visible line " << first;
    EXPECT_EQ(copy->caption(), "<deep>, in " + pathIn("deep.c"));
    EXPECT_EQ(copy->windowTitle().toStdString(), copy->caption());
}

TEST_F(LookupViews, EscWalksBackThroughAChainOfLookups) {
    // main.c calls middle() in util.c, which calls leaf() in leaf.c; util.c is
    // also shown in a second view. F4, F4 again in the copy, then Esc twice.
    ViewWindow* main = open(makeFile("main.c", "int main(void)\n{\n    return middle(2);\n}\n"));
    ViewWindow* util = open(makeFile("util.c", "int middle(int a)\n{\n    return leaf(a);\n}\n"));
    frame->command(CmdOpenCopy);
    settle();
    open(makeFile("leaf.c", "int leaf(int a)\n{\n    return a;\n}\n"));
    open(makeFile("leaf.h", "int leaf(int a);\n"));

    caretAt(main, 3, 12);
    press(Qt::Key_F4);
    ViewWindow* first = active();
    EXPECT_EQ(first->record(), util->record());
    EXPECT_EQ(lookupRecord.foundView, util) << "the first view of util.c in table order";
    EXPECT_EQ(util->record()->viewCount, 3);
    EXPECT_EQ(caret(), std::make_pair(1L, 5L));

    first->editor()->gotoPos(first->editor()->positionFromLine(2) + 12); // on leaf(a)
    press(Qt::Key_F4, Qt::ShiftModifier);
    ViewWindow* second = active();
    EXPECT_EQ(second->caption(), "<leaf>, in " + pathIn("leaf.h"));
    EXPECT_EQ(caret(), std::make_pair(1L, 5L));

    press(Qt::Key_Escape);
    EXPECT_EQ(active(), first);
    EXPECT_EQ(caret(), std::make_pair(3L, 13L)) << "the caret stayed where F4 was pressed";
    press(Qt::Key_Escape);
    EXPECT_EQ(active(), main);
    EXPECT_EQ(util->record()->viewCount, 2);
    EXPECT_EQ(liveViews(), 5);
}

TEST_F(LookupViews, MenuCommandsAndOpenNextBelow) {
    ViewWindow* main = open(makeFile("main.c", "int main(void)\n{\n    return foo(1);\n}\n"));
    open(makeFile("util.h", "int foo(int a);\n"));
    caretAt(main, 3, 12);
    // Ctrl+O arms the place of the next view: the copy opens under the caret line.
    press(Qt::Key_O, Qt::ControlModifier);
    const int top = pendingViewTop;
    EXPECT_GT(top, 0);
    frame->command(CmdLookupPrototype);
    settle();
    ViewWindow* copy = active();
    ASSERT_NE(copy, main);
    EXPECT_EQ(copy->geometry().top(), top);
    EXPECT_EQ(copy->caption(), "<foo>, in " + pathIn("util.h"));
    EXPECT_EQ(lookupRecord.prototypeMode, 1);
}

TEST_F(LookupViews, NotFoundMovesNothing) {
    ViewWindow* main = open(makeFile("main.c", "int main(void)\n{\n    int x = gone + 1;\n}\n"));
    caretAt(main, 3, 14);
    const int views = liveViews();
    frame->command(CmdLookupDefinition);
    settle();
    EXPECT_TRUE(prompter.boxes().empty());
    EXPECT_EQ(frame->statusText(1), "No definition of gone");
    EXPECT_EQ(liveViews(), views);
    EXPECT_EQ(active(), main);
    EXPECT_EQ(caret(), std::make_pair(3L, 14L));
}

// A lookup that takes more than a moment shows its progress; Esc in the
// progress box stops it, and nothing opens. Without Esc the same lookup
// finds the definition in the last file.
TEST_F(LookupViews, EscStopsALongLookupAndNothingOpens) {
    ViewWindow* main = open(makeFile("main.c", "int main(void)\n{\n    return target(1);\n}\n"));
    for (int i = 0; i < 5; ++i)
        open(makeFile("other" + std::to_string(i) + ".c", "int other" + std::to_string(i) + ";\n"));
    open(makeFile("last.c", "int target(int a)\n{\n    return a;\n}\n"));
    const int views = liveViews();
    searchGuard().progressDelayMs = 0;
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Esc" : "no Esc");
        caretAt(main, 3, 14);
        bool sawProgress = false;
        QTimer esc;
        QObject::connect(&esc, &QTimer::timeout, [&] {
            QProgressDialog* progress = searchProgressDialog();
            if (progress && progress->isVisible() && !progress->wasCanceled()) {
                sawProgress = true;
                if (stop)
                    QTest::keyClick(progress, Qt::Key_Escape);
            }
        });
        esc.start(0);
        press(Qt::Key_F4);
        esc.stop();
        EXPECT_TRUE(sawProgress);
        EXPECT_EQ(searchProgressDialog(), nullptr);
        EXPECT_TRUE(prompter.boxes().empty());
        if (stop) {
            EXPECT_EQ(liveViews(), views);
            EXPECT_EQ(active(), main);
            EXPECT_EQ(caret(), std::make_pair(3L, 14L));
            EXPECT_EQ(frame->statusText(1), "Lookup cancelled");
            EXPECT_EQ(lookupRecord.foundPosition, -1);
        } else {
            EXPECT_EQ(liveViews(), views + 1);
            EXPECT_EQ(active()->record()->path, pathIn("last.c"));
            EXPECT_EQ(caret(), std::make_pair(1L, 5L));
        }
    }
    searchGuard() = SearchGuard{};
}

// One large document not yet coloured (a file is coloured as far as it
// shows), with the definition at its end: the lookup colours it in steps
// under the progress box, where Esc stops it with nothing opened and the
// colouring left partway; without Esc the definition opens, in its colours.
TEST_F(LookupViews, EscStopsTheColouringOfALargeDocument) {
    std::string text = realText("/usr/include", ".h", 8'000'000);
    if (text.size() < 8'000'000)
        GTEST_SKIP() << "not enough C headers on this machine";
    text += "\nint far_target(int a)\n{\n    return a;\n}\n";
    const long definition = static_cast<long>(text.rfind("int far_target"));
    ViewWindow* main =
        open(makeFile("main.c", "int main(void)\n{\n    return far_target(1);\n}\n"));
    ViewWindow* far = open(makeFile("far.c", text));
    Editor* e = far->editor();
    const int views = liveViews();
    searchGuard().progressDelayMs = 0;
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Esc" : "no Esc");
        frame->mdiArea()->setActiveSubWindow(main);
        settle();
        caretAt(main, 3, 14);
        int boxesSeen = 0;
        QTimer esc;
        QObject::connect(&esc, &QTimer::timeout, [&] {
            QProgressDialog* progress = searchProgressDialog();
            // Stopped once it has coloured a little.
            if (progress && progress->isVisible() && !progress->wasCanceled() &&
                ++boxesSeen == 3 && stop)
                QTest::keyClick(progress, Qt::Key_Escape);
        });
        esc.start(0);
        press(Qt::Key_F4);
        esc.stop();
        EXPECT_GE(boxesSeen, 3) << "the progress box answered between steps";
        EXPECT_EQ(searchProgressDialog(), nullptr);
        if (stop) {
            EXPECT_EQ(liveViews(), views);
            EXPECT_EQ(active(), main);
            EXPECT_EQ(frame->statusText(1), "Lookup cancelled");
            EXPECT_LT(e->send(QsciScintillaBase::SCI_GETENDSTYLED), definition);
        } else {
            EXPECT_EQ(liveViews(), views + 1);
            ASSERT_EQ(active()->record()->path, pathIn("far.c"));
            Editor* shown = active()->editor();
            EXPECT_EQ(shown->lineFromPosition(shown->currentPos()),
                      shown->lineFromPosition(definition));
            EXPECT_EQ(shown->send(QsciScintillaBase::SCI_GETSTYLEAT,
                                  static_cast<unsigned long>(definition)),
                      5)
                << "int";
        }
    }
    searchGuard() = SearchGuard{};
}

TEST_F(LookupViews, TenMegabytesOnOneLine) {
    // A minified file: one line of 10 MB holding the word 1.3 million times.
    // F4 judges every occurrence there, in both passes, and none defines or
    // declares it: a call statement is neither.
    std::string line;
    while (line.size() < 10u << 20)
        line += "foo(1); ";
    ViewWindow* main = open(makeFile("main.c", "int main(void)\n{\n    foo(2);\n}\n"));
    // The text goes in after the file is open: placing the caret in a fresh
    // view of such a line (as opening does, and as a lookup that lands in it
    // does) makes the component measure the whole line first, which takes
    // seconds and is not the search's doing.
    ViewWindow* minified = open(makeFile("min.js", ""));
    minified->editor()->addText(line);
    minified->editor()->setSavePoint();
    caretAt(main, 3, 5);
    press(Qt::Key_F4);
    EXPECT_EQ(frame->statusText(1), "No definition of foo");
    EXPECT_EQ(active(), main);
    EXPECT_EQ(caret(), std::make_pair(3L, 5L));
    EXPECT_EQ(searchDocument(*minified->editor(), "foo", 1, ".js"), -1);

    // A word the line does not hold is not found.
    lookupRecord.setWord("bar");
    lookUpDefinition(0, 0);
    settle();
    EXPECT_EQ(frame->statusText(1), "No definition of bar");
    EXPECT_TRUE(prompter.boxes().empty());
    EXPECT_EQ(active(), main);
}

TEST_F(LookupViews, NulBytesEmptyFilesAndExpressionCharacters) {
    // NUL ends a line's text for the classifiers; the occurrence after it is
    // judged on nothing and rejected.
    const std::string nul("int foo\0(int a)\nint foo(int a)\n", 31);
    ViewWindow* main = open(makeFile("main.c", "int main(void)\n{\n    return foo(1);\n}\n"));
    open(makeFile("empty.c", ""));
    ViewWindow* binary = open(makeFile("nul.c", nul));
    ASSERT_EQ(binary->editor()->length(), 31);
    open(makeFile("odd.c", "int x\\y = 1;\nint a[ = 2;\n"));
    open(makeFile("odd.sql", "select x\\y, a[ from t;\n"));
    caretAt(main, 3, 12);
    press(Qt::Key_F4);
    EXPECT_EQ(active()->record()->path, pathIn("nul.c"));
    EXPECT_EQ(caret(), std::make_pair(2L, 5L));
    press(Qt::Key_Escape);

    // Words from the Lookup dialog with "\" or "[": the whole-word search
    // takes them literally, the templates do not compile or mean something
    // else, and the classifiers judge the line as for any word.
    struct Case {
        const char* word;
        const char* file;
        long line, column;
    };
    for (const Case& c : {Case{"x\\y", "odd.c", 1, 5}, Case{"a[", "odd.c", 2, 5}}) {
        caretAt(main, 1, 1);
        const LookupRecord plain = plainSearch(c.word, 0);
        lookupRecord.setWord(c.word);
        lookUpDefinition(0, 0);
        settle();
        EXPECT_EQ(active()->record()->path, pathIn(c.file)) << c.word;
        EXPECT_EQ(caret(), std::make_pair(c.line, c.column)) << c.word;
        EXPECT_EQ(lookupRecord.foundPosition, plain.foundPosition);
        EXPECT_EQ(lookupRecord.foundView, plain.foundView);
        press(Qt::Key_Escape);
    }

    // The empty file as the active one, with the caret in it: no word to
    // look up, so nothing is searched and nothing opens.
    ViewWindow* empty = nullptr;
    for (ViewWindow* v : ViewTable)
        if (v && v->record()->path == pathIn("empty.c"))
            empty = v;
    caretAt(empty, 1, 1);
    const int views = liveViews();
    press(Qt::Key_F4);
    EXPECT_EQ(active(), empty);
    EXPECT_EQ(liveViews(), views);
    EXPECT_EQ(frame->statusText(1), "No word at the caret");
}

TEST_F(LookupViews, HundredsOfFilesSomeUnreadable) {
    // 120 files, every 40th of them missing or a folder: each of those shows
    // the system's reason and leaves an empty view; the definition in the last
    // file is still found.
    ViewWindow* main = open(makeFile("main.c", "int main(void)\n{\n    return target(1);\n}\n"));
    int unreadable = 0;
    for (int i = 0; i < 120; ++i) {
        std::string path;
        if (i % 40 == 7) {
            path = pathIn("missing" + std::to_string(i) + ".c");
            if (i % 80 == 7) {
                std::filesystem::create_directory(path);
            }
            prompter.expectNotice();
            ++unreadable;
        } else {
            path = makeFile("file" + std::to_string(i) + ".c",
                            "int other" + std::to_string(i) +
                                "(int a)\n{\n    return target(a);\n}\n" +
                                (i == 119 ? "int target(int a)\n{\n    return a;\n}\n" : ""));
        }
        openFile(path, true);
    }
    settle();
    ASSERT_EQ(static_cast<int>(prompter.boxes().size()), unreadable);
    for (const ShownBox& box : prompter.boxes()) {
        EXPECT_EQ(box.caption, "Could not open");
        const std::string reason = box.text.substr(box.text.find("\n\n") + 2);
        EXPECT_TRUE(reason == "No such file or directory" || reason == "Is a directory")
            << box.text;
        EXPECT_EQ(box.text.rfind(pathIn("missing"), 0), 0u) << "the box names the file";
    }
    caretAt(main, 3, 12);
    press(Qt::Key_F4);
    EXPECT_EQ(active()->record()->path, pathIn("file119.c"));
    EXPECT_EQ(caret(), std::make_pair(5L, 5L));
}

// A word the file's language keeps for itself is looked up nowhere: F4 on
// "return" tells so, whatever stands in other files. A keyword of another
// language is a name like any other ("new" in C, "def" in JavaScript).
TEST_F(LookupViews, KeywordsOfTheFilesLanguageAreNotLookedUp) {
    struct Case {
        const char* file;
        const char* text;
        const char* word;
        bool keyword;
    };
    const Case cases[] = {
        {"main.c", "int f(int i)\n{\n    return (i);\n}\n", "return", true},
        {"new.c", "struct node *new;\n", "new", false},
        {"main.cc", "class new_thing;\nclass A {};\n", "class", true},
        {"main.py", "def area(self):\n    return 1\n", "def", true},
        {"def.js", "var def = 1;\nfunction f() {}\n", "def", false},
        {"main.js", "function f() {}\n", "function", true},
        {"main.php", "<?php\nFUNCTION f() {}\n", "FUNCTION", true},
        {"main.sql", "SELECT size FROM t;\n", "SELECT", true},
        {"size.sql", "SELECT size FROM t;\n", "size", false},
    };
    // Every file holds a line another language would take as defining the
    // word, so that a lookup, if made, would find something.
    open(makeFile("other.txt", "return new def function FUNCTION SELECT size\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.word);
        ViewWindow* view = open(makeFile(c.file, c.text));
        const std::string text = c.text;
        view->editor()->gotoPos(static_cast<long>(text.find(c.word)) + 1);
        frame->setStatus("", "");
        const int before = liveViews();
        press(Qt::Key_F4);
        if (c.keyword) {
            EXPECT_EQ(frame->statusText(1), std::string(c.word) + " is a keyword");
            EXPECT_EQ(active(), view);
            EXPECT_EQ(liveViews(), before);
        } else {
            EXPECT_NE(frame->statusText(1), std::string(c.word) + " is a keyword");
            if (active() != view)
                escapeBack(view);
        }
        view->close();
        settle();
    }
    EXPECT_TRUE(prompter.boxes().empty());
}

TEST_F(LookupViews, F4AgainStepsInOneViewAListPicksAndOneEscGoesBack) {
    // One definition per back end, in four files; a prototype in the header.
    ViewWindow* main =
        open(makeFile("main.c", "int main(void)\n{\n    return wait_events(5);\n}\n"));
    open(makeFile("events.h", "int wait_events(int ms);\n"));
    const char* backends[] = {"epoll", "kqueue", "poll", "select"};
    for (const char* name : backends)
        open(makeFile(std::string(name) + ".c",
                      std::string("/* ") + name +
                          " */\nint\nwait_events(int ms)\n{\n    return ms;\n}\n"));
    caretAt(main, 3, 14);
    const int before = liveViews();
    const auto shown = [&] {
        return std::filesystem::path(active()->record()->path).filename().string();
    };
    // The first press lists the four under the caret, the first shown.
    press(Qt::Key_F4);
    Editor* e = active()->editor();
    ASSERT_TRUE(e->send(QsciScintillaBase::SCI_AUTOCACTIVE));
    char current[256] = {};
    e->sendPtr(QsciScintillaBase::SCI_AUTOCGETCURRENTTEXT, 0, current);
    EXPECT_STREQ(current, "epoll.c:3  wait_events(int ms)");
    // Down twice and Return: the third, in the same view's place.
    const QRect place = active()->geometry();
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(shown(), "poll.c");
    EXPECT_EQ(caret(), std::make_pair(3L, 1L));
    EXPECT_EQ(liveViews(), before + 1);
    EXPECT_EQ(active()->geometry(), place);
    EXPECT_EQ(frame->statusText(1), "Definition 3 of 4");
    // F4 again goes on round the four, the fifth back to the first, always
    // in one view.
    for (int step = 3; step < 8; ++step) {
        press(Qt::Key_F4);
        EXPECT_FALSE(active()->editor()->send(QsciScintillaBase::SCI_AUTOCACTIVE));
        EXPECT_EQ(shown(), std::string(backends[step % 4]) + ".c");
        EXPECT_EQ(caret(), std::make_pair(3L, 1L));
        EXPECT_EQ(liveViews(), before + 1);
        EXPECT_EQ(frame->statusText(1),
                  "Definition " + std::to_string(step % 4 + 1) + " of 4");
    }
    // A word defined nowhere in a lookup's view: told, nothing opens.
    caretAt(active(), 1, 4);
    press(Qt::Key_F4);
    EXPECT_EQ(frame->statusText(1), "No definition of select"); // a comment
    EXPECT_TRUE(prompter.boxes().empty());
    EXPECT_EQ(liveViews(), before + 1);
    // One Esc, back where the round began.
    press(Qt::Key_Escape);
    EXPECT_EQ(active(), main);
    EXPECT_EQ(caret(), std::make_pair(3L, 14L));
    EXPECT_EQ(liveViews(), before);
    EXPECT_EQ(frame->statusText(1), "") << "the lookup's message went with its view";
}

TEST_F(LookupViews, F4StepsThroughPythonMethodsThatShareAName) {
    ViewWindow* main = open(
        makeFile("main.py", "from shapes import *\n\nfor s in shapes:\n    print(s.area())\n"));
    open(makeFile("shapes.py",
                  "class Square:\n    def area(self):\n        return 1\n\n"
                  "class Circle(Shape):\n    @property\n    def area(self):\n"
                  "        area = 3\n        return area\n\n"
                  "class Ring(Circle):\n    async def area(self):\n        return 2\n"));
    caretAt(main, 4, 15);
    const std::pair<long, long> expected[] = {{2, 9}, {7, 9}, {12, 15}, {2, 9}};
    for (const auto& where : expected) {
        press(Qt::Key_F4);
        EXPECT_EQ(active()->record()->path, pathIn("shapes.py"));
        EXPECT_EQ(caret(), where);
    }
    EXPECT_EQ(frame->statusText(1), "Definition 1 of 3");
}

TEST_F(LookupViews, ALookupsViewIsAsLargeAsTheOneItCameFrom) {
    // A chain of five lookups, each name defined in the next file.
    ViewWindow* main = open(makeFile("main.c", "int main(void)\n{\n    return f1(0);\n}\n"));
    for (int i = 1; i <= 5; ++i)
        open(makeFile("f" + std::to_string(i) + ".c", "int f" + std::to_string(i) +
                                                          "(int a)\n{\n    return f" +
                                                          std::to_string(i + 1) + "(a);\n}\n"));
    open(makeFile("f6.c", "int f6(int a)\n{\n    return a;\n}\n"));
    caretAt(main, 3, 12);
    const QSize first = main->size();
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_F4);
        EXPECT_EQ(active()->size(), first) << "step " << i;
        Editor* e = active()->editor();
        e->gotoPos(e->positionFromLine(2) + 11);
    }
    // From a view that fills the area, the next fills it too.
    frame->command(CmdFullSize);
    settle();
    const QRect area = frame->mdiArea()->viewport()->rect();
    ASSERT_EQ(active()->geometry(), area);
    press(Qt::Key_F4);
    settle();
    EXPECT_EQ(active()->geometry(), area);
}

} // namespace
} // namespace q32::test
