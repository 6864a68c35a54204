// The window always comes back: over large real files of every kind the
// program colours, and over plain text, opening, typing at the top and at
// the end, jumps, F4 and Replace All run one turn of the event loop at a
// time under a watch. No turn may hang, and none may colour text in
// proportion to the whole document where the scenario needs a screenful.
#include "file_helpers.h"
#include "frame_fixture.h"
#include "stall_watch.h"

#include "dialog_driving.h"
#include "search/dialog_controls.h"
#include "search/find_dialog.h"
#include "search/replace_dialog.h"
#include "views/commands.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <string>

namespace q32::test {
namespace {

using Sci = QsciScintillaBase;

// Large enough that colouring it whole is many screens' work.
constexpr std::size_t kDocument = 6'000'000;

// Real files of one kind (see realText); where the folder has too few,
// `fallback` repeated makes up the rest.
std::string gather(const std::string& folder, const std::string& suffix,
                   const std::string& fallback, std::size_t bytes = kDocument) {
    std::string text = folder.empty() ? std::string() : realText(folder, suffix, bytes);
    while (text.size() < bytes)
        text += fallback;
    return text;
}

struct Kind {
    const char* file;   // the name it is opened under
    const char* folder; // real files of the kind, where the machine has them
    const char* suffix;
    const char* fallback; // else this, repeated
};

const Kind kKinds[] = {
    {"big.c", "/usr/include/linux", ".h", "int f(int a) {\n    return a + 1; /* one */\n}\n"},
    {"big.cpp", "/usr/include/x86_64-linux-gnu/qt6/QtCore", ".h",
     "class A : public B {\n    int f() const { return x_; }\n};\n"},
    {"big.py", "/usr/lib/python3.11/email", ".py", "def f(a):\n    return a  # one\n"},
    {"big.html", "", "",
     "<html><body><p class=\"x\">text &amp; more</p>\n<?php echo $a; ?>\n"
     "<script>var a = [1, 2];</script></body></html>\n"},
    {"big.sql", "", "",
     "SELECT a, b FROM t WHERE c = 'x' -- note\nBEGIN\n  UPDATE t SET a = 1;\nEND;\n"},
    {"big.vbs", "", "", "Function F(a)\n  If a Then F = 1 ' note\n  End If\nEnd Function\n"},
    {"big.json", "/usr/share/cmake-3.25/Templates/MSBuild/FlagTables", ".json",
     "[\n  {\"name\": \"a\", \"values\": [1, 2]}\n]\n"},
    {"big.txt", "", "", "[plain text (with brackets] and {braces}\n"},
};

class WindowAnswers : public FrameFixture {
protected:
    // A key press as one turn, then a few passes of the event loop, each a
    // turn of its own.
    void key(const std::string& what, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        watch.turn(what, [&] {
            QWidget* target = QApplication::focusWidget();
            QTest::keyClick(target ? target : frame.get(), static_cast<Qt::Key>(k), mods);
        });
        for (int i = 0; i < 3; ++i)
            watch.turn(what + ", then", [] { QApplication::processEvents(); });
    }
    // Replace All through the Replace dialog, a regular expression.
    void replaceAll(const std::string& find, const std::string& by) {
        prompter.dialog([=](QDialog& d) {
            control<QLineEdit>(d, IdFindPhrase)->setText(QString::fromUtf8(find));
            control<QLineEdit>(d, IdReplaceText)->setText(QString::fromUtf8(by));
            setChecked(d, IdRegularExpression, true);
            setChecked(d, IdEscapeSymbols, false);
            click(d, IdReplaceAllButton);
            click(d, IdCancelButton);
            return d.result();
        });
        watch.turn("Replace All " + find, [&] { frame->command(CmdReplace); });
    }

    StallWatch watch{std::chrono::seconds(30)};
};

TEST_F(WindowAnswers, NoTurnColoursAWholeLargeDocument) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.file);
        const std::string text = gather(kind.folder, kind.suffix, kind.fallback);
        const std::string path = makeFile(kind.file, text);
        watch.turn(std::string("open ") + kind.file, [&] { open(path); });
        ASSERT_NE(active(), nullptr);
        Editor* e = active()->editor();
        ASSERT_EQ(e->length(), static_cast<long>(text.size()));
        watch.idle("colouring after opening");
        // A second view on the same text, where the keys go; the first
        // stays at the top.
        watch.turn("Open Copy", [&] { frame->command(CmdOpenCopy); });
        ASSERT_NE(active()->editor(), e);
        ASSERT_EQ(active()->editor()->docPointer(), e->docPointer());

        key("Ctrl+End", Qt::Key_End, Qt::ControlModifier);
        key("a key at the end", Qt::Key_X);
        key("Ctrl+Home", Qt::Key_Home, Qt::ControlModifier);
        key("a key at the top", Qt::Key_Y);
        key("Ctrl+End after a key at the top", Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < 3; ++i)
            key("a key at the end after a key at the top", Qt::Key_Z);
        watch.idle("colouring after the keys");

        key("Ctrl+Home before Replace All", Qt::Key_Home, Qt::ControlModifier);
        replaceAll("^", "// ");
        EXPECT_EQ(e->text().compare(0, 3, "// "), 0);
        key("a key at the top after Replace All", Qt::Key_W);
        key("Ctrl+End after Replace All", Qt::Key_End, Qt::ControlModifier);
        key("a key at the end after Replace All", Qt::Key_Q);
        watch.idle("colouring after Replace All");

        // The component colours as it paints, and in its idle time, as much
        // as it can in about 20 ms (1.4 MB at most here): a turn may colour
        // that much, and never anything near the whole document.
        EXPECT_LT(watch.longestTurnBytes(), static_cast<long long>(text.size() / 2))
            << "\"" << watch.longestTurn() << "\" coloured " << watch.longestTurnBytes()
            << " bytes of " << text.size();
        replaceFrame();
        watch.restart();
    }
}

// A document whose colouring never advances (plain text, JSON without a
// lexer) with a bracket at the caret: the brace highlight and everything
// that waits for colours come back at once.
TEST_F(WindowAnswers, ABracketInUncolouredTextNeverHangs) {
    for (const char* name : {"tiny.txt", "tiny.json", "tiny.c"}) {
        SCOPED_TRACE(name);
        const std::string path = makeFile(name, "[\n1,\n2\n]\n");
        watch.turn(std::string("open ") + name, [&] { open(path); });
        ASSERT_NE(active(), nullptr);
        watch.idle("after opening");
        Editor* e = active()->editor();
        key("Ctrl+End", Qt::Key_End, Qt::ControlModifier);
        key("Left onto the closing bracket", Qt::Key_Left);
        key("Left", Qt::Key_Left);
        key("Ctrl+Home onto the opening bracket", Qt::Key_Home, Qt::ControlModifier);
        key("a bracket typed", Qt::Key_BracketLeft);
        watch.idle("after the keys");
        EXPECT_EQ(e->text(), "[[\n1,\n2\n]\n");
        EXPECT_EQ(e->send(Sci::SCI_BRACEMATCH, 1), 8) << "the inner bracket pairs with the last";
        replaceFrame();
    }
}

// F4 with the caret where there is no word, on an empty line or before an
// indentation: the status bar says so and nothing is searched or opened.
TEST_F(WindowAnswers, LookupWithNoWordAtTheCaretSaysSo) {
    const std::string text = gather("/usr/include/linux", ".h", "int a;\n", 1'000'000);
    open(makeFile("one.c", "int main(void)\n{\n\n    return 0;\n}\n"));
    open(makeFile("two.c", text));
    for (const char* other : {"three.c", "four.h"})
        open(makeFile(other, text));
    const int views = liveViews();
    struct Place {
        const char* what;
        long pos;
    };
    ViewWindow* one = nullptr;
    for (ViewWindow* view : ViewTable)
        if (view && view->record() && view->record()->path == pathIn("one.c"))
            one = view;
    ASSERT_NE(one, nullptr);
    for (const Place& place : {Place{"an empty line", 17}, Place{"an indentation", 18}}) {
        SCOPED_TRACE(place.what);
        frame->mdiArea()->setActiveSubWindow(one);
        settle();
        ASSERT_EQ(active(), one);
        one->editor()->gotoPos(place.pos);
        // F4 twice (the second as if stepping on), then Shift+F4.
        for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(),
                                                 Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            frame->setStatus("", "");
            watch.turn(std::string("F4 on ") + place.what, [&] { press(Qt::Key_F4, mods); });
            EXPECT_EQ(active(), one);
            EXPECT_EQ(liveViews(), views);
            EXPECT_EQ(frame->statusText(1), "No word at the caret");
        }
    }
    EXPECT_LT(watch.longestTurnBytes(), 100'000) << watch.longestTurn();
}

} // namespace
} // namespace q32::test
