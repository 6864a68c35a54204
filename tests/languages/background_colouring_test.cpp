// Colouring on need, and in the background: a large file opens with what it
// shows coloured and nothing more; a view far down starts the colouring of
// the rest in the background, and whatever happens while it goes on (more
// views, a view far down opened by F4, typing, a new language from Save As,
// Replace All), the styles end byte for byte as colouring the same text all
// at once gives. Readers of styles colour what they read first.
#include "file_helpers.h"
#include "frame_fixture.h"

#include "files/open_file.h"
#include "search/replace.h"
#include "search/search_state.h"
#include "views/commands.h"
#include "views/typing_aids.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;
namespace fs = std::filesystem;
using test::realText;

// Large enough that its colouring takes many steps.
constexpr std::size_t kLarge = 8'000'000;

// The style of every byte.
std::string styleBytes(const Editor* e) {
    const long n = e->length();
    struct {
        long cpMin, cpMax;
        char* text;
    } range{0, n, nullptr};
    std::string cells(static_cast<size_t>(2 * n + 2), '\0');
    range.text = cells.data();
    e->sendPtr(Sci::SCI_GETSTYLEDTEXT, 0, &range);
    std::string styles(static_cast<size_t>(n), '\0');
    for (long i = 0; i < n; ++i)
        styles[static_cast<size_t>(i)] = cells[static_cast<size_t>(2 * i + 1)];
    return styles;
}

// The first place two style strings differ, for messages.
std::string firstDifference(const std::string& got, const std::string& want) {
    const auto diff = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    const auto at = diff.first - got.begin();
    if (diff.first == got.end() && diff.second == want.end())
        return "none";
    return "at " + std::to_string(at) + " of " + std::to_string(got.size());
}

class BackgroundColouring : public test::FrameFixture {
protected:
    // Lets the event loop run until no document is left to colour.
    static void waitForColouring() {
        QElapsedTimer clock;
        clock.start();
        while (Editor::anyColouringInBackground() && clock.elapsed() < 120'000)
            QApplication::processEvents();
        settle();
        ASSERT_FALSE(Editor::anyColouringInBackground()) << "colouring never ended";
    }

    // The styles `text` gets in a document of its own named `name`, coloured
    // all at once right after it is opened.
    std::string colouredAtOnce(const std::string& name, const std::string& text) {
        openFile(makeFile("reference/" + name, text), false);
        Editor* e = activeView()->editor();
        e->send(Sci::SCI_COLOURISE, 0, -1);
        EXPECT_EQ(e->send(Sci::SCI_GETENDSTYLED), e->length());
        const std::string styles = styleBytes(e);
        activeView()->close();
        settle();
        return styles;
    }

    void SetUp() override {
        test::FrameFixture::SetUp();
        fs::create_directories(pathIn("reference"));
    }

    // The active view's document ends with the styles colouring all at once
    // gives its text.
    void expectColouredAsAtOnce(Editor* e, const std::string& name) {
        waitForColouring();
        EXPECT_EQ(e->send(Sci::SCI_GETENDSTYLED), e->length());
        const std::string got = styleBytes(e);
        const std::string want = colouredAtOnce(name, e->text());
        EXPECT_TRUE(got == want) << name << ": first difference " << firstDifference(got, want);
    }

    // A view of a file with real text of about `bytes`, still being coloured.
    Editor* openLarge(const std::string& name, const std::string& folder, const std::string& suffix,
                      std::size_t bytes) {
        const std::string text = realText(folder, suffix, bytes);
        if (text.size() < bytes)
            return nullptr;
        ViewWindow* view = open(makeFile(name, text));
        return view ? view->editor() : nullptr;
    }

    static void expectStillColouring(Editor* e) {
        EXPECT_TRUE(e->colouringInBackground());
        EXPECT_LT(e->send(Sci::SCI_GETENDSTYLED), e->length());
    }

    // Opened, a large file is coloured as far as it shows, and no further
    // while nothing needs more.
    static void expectColouredOnlyAtTheTop(Editor* e) {
        settle();
        EXPECT_FALSE(e->colouringInBackground());
        EXPECT_LT(e->send(Sci::SCI_GETENDSTYLED), 256 * 1024);
    }

    // The active view jumps to the end: the rest is needed now.
    void jumpToTheEnd() {
        press(Qt::Key_End, Qt::ControlModifier);
        settle();
    }
};

struct RealSource {
    const char* name; // the language goes by its extension
    const char* folder;
    const char* suffix;
    std::size_t bytes; // at least
};

// Real files of each language found here, a few megabytes of each: opened,
// coloured only at the top until the view jumps to the end, shown while
// their colouring goes on, then compared with the same text coloured all at
// once in a document of its own.
TEST_F(BackgroundColouring, RealFilesEndAsColouredAllAtOnce) {
    const RealSource sources[] = {
        {"headers.h", "/usr/include", ".h", kLarge},
        {"library.py", "/usr/lib/python3", ".py", kLarge},
        {"pages.html", "/usr/share/doc", ".html", kLarge},
        {"scripts.js", "/usr/share/javascript", ".js", 500'000},
        {"schema.sql", "/usr/share/postgresql", ".sql", 200'000},
    };
    int compared = 0;
    for (const RealSource& source : sources) {
        SCOPED_TRACE(source.name);
        std::string folder = source.folder;
        if (folder == "/usr/lib/python3")
            for (const auto& entry : fs::directory_iterator("/usr/lib"))
                if (entry.path().filename().string().rfind("python3.", 0) == 0)
                    folder = entry.path().string();
        Editor* e = openLarge(source.name, folder, source.suffix, source.bytes);
        if (!e)
            continue;
        if (source.bytes >= kLarge)
            expectColouredOnlyAtTheTop(e);
        const long long ahead = Editor::timesColouredAhead();
        jumpToTheEnd();
        if (source.bytes >= kLarge)
            expectStillColouring(e);
        expectColouredAsAtOnce(e, source.name);
        // The screen at the end is coloured ahead of the colouring in order
        // once, not again at each of the paints that follow while it goes
        // on: colouring it makes the component paint the view again.
        if (source.bytes >= kLarge) {
            EXPECT_GE(Editor::timesColouredAhead() - ahead, 1);
            EXPECT_LE(Editor::timesColouredAhead() - ahead, 2);
        }
        ++compared;
        active()->close();
        settle();
    }
    EXPECT_GE(compared, 3) << "too few languages' files on this machine";
}

// Two views of one document, one of them jumped to the end and the other
// typed into at its start while the colouring goes on: the colouring starts
// again from the edit and ends as colouring all at once.
TEST_F(BackgroundColouring, SeveralViewsTypingAndAFarJumpEndAsAtOnce) {
    Editor* first = openLarge("views.c", "/usr/include", ".h", kLarge);
    if (!first)
        GTEST_SKIP() << "not enough C headers on this machine";
    ViewWindow* firstView = active();
    frame->command(CmdOpenCopy);
    settle();
    ViewWindow* second = active();
    ASSERT_NE(second, firstView);
    ASSERT_EQ(second->editor()->docPointer(), first->docPointer());
    expectColouredOnlyAtTheTop(second->editor());
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(second->editor()->firstVisibleLine(), 1000);
    expectStillColouring(second->editor());

    frame->mdiArea()->setActiveSubWindow(firstView);
    settle();
    first->gotoPos(0);
    type("/* still */ ");
    expectColouredAsAtOnce(first, "views.c");
    EXPECT_EQ(first->send(Sci::SCI_GETIDLESTYLING), Sci::SC_IDLESTYLING_TOVISIBLE);
    EXPECT_EQ(second->editor()->send(Sci::SCI_GETIDLESTYLING), Sci::SC_IDLESTYLING_TOVISIBLE);
}

// F4 from a small file to a definition near the end of a large one whose
// colouring has hardly begun: the lookup colours as far as it reads, so the
// definition's line is coloured when its view shows; the rest follows.
TEST_F(BackgroundColouring, F4ToAFarLineOfAnUncolouredDocument) {
    std::string text = realText("/usr/include", ".h", kLarge);
    if (text.size() < kLarge)
        GTEST_SKIP() << "not enough C headers on this machine";
    text += "\nint far_away_here(int a)\n{\n    return a;\n}\n";
    ViewWindow* far = open(makeFile("far.c", text));
    expectColouredOnlyAtTheTop(far->editor());
    ViewWindow* main =
        open(makeFile("main.c", "int main(void)\n{\n    return far_away_here(1);\n}\n"));
    main->editor()->gotoPos(main->editor()->positionFromLine(2) + 12);
    press(Qt::Key_F4);
    ViewWindow* shown = active();
    ASSERT_NE(shown, main);
    Editor* e = shown->editor();
    ASSERT_EQ(e->docPointer(), far->editor()->docPointer());
    const long definition = static_cast<long>(text.rfind("int far_away_here"));
    EXPECT_EQ(e->lineFromPosition(e->currentPos()), e->lineFromPosition(definition));
    EXPECT_GT(e->send(Sci::SCI_GETENDSTYLED), definition);
    EXPECT_EQ(e->send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(definition)), 5) << "int";
    expectColouredAsAtOnce(e, "far.c");
}

// Save As under another language's extension while the colouring goes on,
// and again once it has ended: each time the document ends coloured as the
// new language colours it all at once.
TEST_F(BackgroundColouring, SaveAsAnotherLanguageEndsAsAtOnce) {
    Editor* e = openLarge("renamed.c", "/usr/include", ".h", kLarge);
    if (!e)
        GTEST_SKIP() << "not enough C headers on this machine";
    jumpToTheEnd();
    expectStillColouring(e);
    prompter.saveAs(pathIn("renamed.py"));
    frame->command(CmdSaveAs);
    settle();
    EXPECT_EQ(e->lexer(), 2);
    expectStillColouring(e);
    expectColouredAsAtOnce(e, "renamed.py");

    prompter.saveAs(pathIn("renamed.h"));
    frame->command(CmdSaveAs);
    settle();
    EXPECT_EQ(e->lexer(), 3);
    expectStillColouring(e);
    expectColouredAsAtOnce(e, "renamed.h");
}

// Replace All over a large document: the screen at the last replacement is
// coloured at once, the text from the first change on again in the
// background, and it ends as colouring all at once.
TEST_F(BackgroundColouring, ReplaceAllEndsAsAtOnce) {
    Editor* e = openLarge("replaced.c", "/usr/include", ".h", kLarge);
    if (!e)
        GTEST_SKIP() << "not enough C headers on this machine";
    waitForColouring();
    resetSearchState();
    setSearchBuffer(searchState.findText, "void");
    setSearchBuffer(searchState.searchText, "void");
    setSearchBuffer(searchState.replacementText, "/* v */ VOID_T");
    searchState.matchCase = 1;
    e->gotoPos(0);
    ASSERT_GT(ReplaceAll(false), 1000);
    expectStillColouring(e);
    // The screen at the last replacement is coloured ahead of the colouring
    // in order: the inserted words are not left in the default style.
    const long lastWord = e->currentPos() - 1;
    ASSERT_EQ(e->charAt(lastWord), 'T');
    EXPECT_LT(e->send(Sci::SCI_GETENDSTYLED), lastWord);
    EXPECT_EQ(e->send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(lastWord)), 11);
    EXPECT_EQ(e->send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(lastWord - 8)), 1)
        << "the comment";
    expectColouredAsAtOnce(e, "replaced.c");
    resetSearchState();
}

// After opening, and after a jump once the event loop has turned, the
// buffers' gap waits at the caret for the first edit.
TEST_F(BackgroundColouring, TheEditGapWaitsAtTheCaret) {
    Editor* e = openLarge("gap.c", "/usr/include", ".h", kLarge);
    if (!e)
        GTEST_SKIP() << "not enough C headers on this machine";
    expectColouredOnlyAtTheTop(e);
    EXPECT_EQ(e->send(Sci::SCI_GETGAPPOSITION), 0);
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(e->send(Sci::SCI_GETGAPPOSITION), e->length());
    e->gotoPos(e->length() / 2);
    settle();
    EXPECT_EQ(e->send(Sci::SCI_GETGAPPOSITION), e->length() / 2);
    EXPECT_FALSE(e->isModified());
    EXPECT_FALSE(e->canUndo());
    expectColouredAsAtOnce(e, "gap.c");
}

// Brace matching while the colouring has not reached the partner: a "}"
// in a comment past the coloured text is no partner, as it is not once the
// whole text is coloured. The component alone would take it.
TEST_F(BackgroundColouring, BraceMatchingReadsOnlyColouredText) {
    std::string filler = realText("/usr/include", ".h", kLarge);
    if (filler.size() < kLarge)
        GTEST_SKIP() << "not enough C headers on this machine";
    // Real text without braces of its own.
    std::erase(filler, '{');
    std::erase(filler, '}');
    const std::string text = "int f(void) {\n" + filler + "\n    return 0; /* } */\n}\nint g;\n";
    ViewWindow* view = open(makeFile("braces.c", text));
    Editor* e = view->editor();
    expectColouredOnlyAtTheTop(e);
    const long brace = 12;
    ASSERT_EQ(e->charAt(brace), '{');
    const long inComment = static_cast<long>(text.rfind("/* } */")) + 3;
    const long partner = static_cast<long>(text.rfind("}\nint g;"));
    // What the component answers over uncoloured text: the comment's brace.
    EXPECT_EQ(e->send(Sci::SCI_BRACEMATCH, brace), inComment);
    EXPECT_EQ(e->braceMatch(brace), partner);
    e->gotoPos(brace + 1);
    EXPECT_EQ(findMatchingBrace(), std::make_pair(brace, partner));
    waitForColouring();
    EXPECT_EQ(e->send(Sci::SCI_BRACEMATCH, brace), partner);
}

// The brace highlight beside a caret far past the coloured text, as after a
// jump or a Replace All far down: it does not colour all the text before the
// brace at once, and it comes once the background colouring has passed it.
TEST_F(BackgroundColouring, ABraceHighlightPastTheColouringWaitsForIt) {
    const std::string filler = realText("/usr/include", ".h", kLarge);
    if (filler.size() < kLarge)
        GTEST_SKIP() << "not enough C headers on this machine";
    const std::string text = filler + "\nint h(void) {\n    x = f(a);\n}\n";
    ViewWindow* view = open(makeFile("far.c", text));
    Editor* e = view->editor();
    expectColouredOnlyAtTheTop(e);
    const long close = static_cast<long>(text.rfind(')'));
    const long open = static_cast<long>(text.rfind('('));
    e->gotoPos(close);
    highlightBraces(view);
    EXPECT_LT(e->send(Sci::SCI_GETENDSTYLED), open) << "coloured in one go up to the brace";
    EXPECT_EQ(e->send(Sci::SCI_GETHIGHLIGHTGUIDE), 0);
    waitForColouring();
    QElapsedTimer clock;
    clock.start();
    while (e->send(Sci::SCI_GETHIGHLIGHTGUIDE) == 0 && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(e->send(Sci::SCI_GETHIGHLIGHTGUIDE), e->send(Sci::SCI_GETCOLUMN, open));
    EXPECT_EQ(findMatchingBrace(), std::make_pair(close, open));
}

} // namespace
} // namespace q32
