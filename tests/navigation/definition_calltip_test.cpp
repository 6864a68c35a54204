// Show Definition in Calltip (Shift+Enter) as the user meets it: the defining
// line from any open file, else the catalogue entry, else "Definition not
// found"; nothing opens and no caret moves.
#include "navigation/definition_calltip.h"

#include "frame_fixture.h"
#include "navigation/definition_lookup.h"

#include <algorithm>
#include <map>

namespace q32::test {
namespace {

class DefinitionCalltip : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // lookupRecord is shared by every test, so each test starts from its defaults.
        resetLookupRecord();
    }

    // Opens a file and puts the caret on the first occurrence of `at`.
    ViewWindow* openAt(const std::string& name, const std::string& text, const std::string& at) {
        ViewWindow* view = open(makeFile(name, text));
        // The caret goes one past the start of `at`, which puts it inside the word; `at` must
        // occur in `text`.
        view->editor()->gotoPos(static_cast<long>(text.find(at)) + 1);
        // Lets queued events run, so the view is active and laid out before keys are pressed.
        settle();
        return view;
    }

    bool tipShown(ViewWindow* view) const {
        return view->editor()->send(QsciScintillaBase::SCI_CALLTIPACTIVE) != 0;
    }

    // The height of the call tip's window shown over the view's editor; 0
    // when there is none.
    static int shownTipHeight(ViewWindow* view) {
        // Takes the first visible top-level child of the editor, which the call tip is expected to
        // be.
        for (QWidget* w : view->editor()->findChildren<QWidget*>())
            if (w->isWindow() && w->isVisible())
                return w->height();
        return 0;
    }
};

TEST_F(DefinitionCalltip, ShowsTheDefiningLineFromAnyOpenFile) {
    struct Case {
        const char* name;
        std::string other;  // another open file ("" for none)
        std::string active; // the file asked from
        std::string word;   // the caret goes on its first occurrence
        std::string shown;  // "" for "Definition not found"
    };
    const Case cases[] = {
        {"elsewhere", "static int helper(int x) // doubles x\n{\n    return 2 * x;\n}\n",
         "void f(void)\n{\n    helper(1);\n}\n", "helper(1",
         "static int helper(int x) // doubles x"},
        {"prototype only", "   \tint only_declared(char *name);\n",
         "void g(void)\n{\n    only_declared(0);\n}\n", "only_declared(0",
         "int only_declared(char *name);"},
        {"in the active file", "", "int counter;\n\nvoid h(void)\n{\n    counter++;\n}\n",
         "counter++", "int counter;"},
        {"catalogue", "", "void k(void)\n{\n    if (CreateWindowEx(0)) x = 1;\n}\n",
         "CreateWindowEx",
         "CreateWindowEx(DWORD,LPCSTR,LPCSTR,DWORD,int,int,int,int,HWND,HMENU,HINSTANCE,LPVOID)"},
        {"nowhere", "", "void m(void)\n{\n    x = 1 + no_such_thing();\n}\n", "no_such_thing", ""},
    };
    // Numbers each case so its files get names of their own; files from earlier cases stay open.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // Opened before the asking file, so the asking file ends up active.
        if (!c.other.empty())
            open(makeFile("other" + std::to_string(n) + ".h", c.other));
        ViewWindow* view = openAt("asks" + std::to_string(n) + ".c", c.active, c.word);
        const long caret = view->editor()->currentPos();
        const int viewsBefore = liveViews();
        // The status is preset so that a lookup that writes nothing leaves "before" behind.
        frame->setStatus("before", "before");
        press(Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_TRUE(tipShown(view));
        // The tip is anchored at the caret, not at the definition's place.
        EXPECT_EQ(view->editor()->send(QsciScintillaBase::SCI_CALLTIPPOSSTART), caret);
        EXPECT_EQ(view->editor()->currentPos(), caret) << "no caret moves";
        EXPECT_EQ(liveViews(), viewsBefore) << "no view opens";
        EXPECT_EQ(active(), view);
        if (c.shown.empty()) {
            EXPECT_EQ(frame->statusText(0), "before") << "the status bar is left as it was";
        } else {
            EXPECT_EQ(frame->statusText(0), "Definition...");
            EXPECT_EQ(frame->statusText(1), c.shown);
        }
        // Cuts the caret's text at the first "(", "+" or blank: "helper(1" gives "helper",
        // "counter++" gives "counter", and "CreateWindowEx" stays whole.
        const std::string word = c.word.substr(0, c.word.find_first_of("(+ "));
        EXPECT_EQ(std::string(lookupRecord.word), word);
        press(Qt::Key_Return, Qt::AltModifier); // Alt+Enter takes the tip away
        EXPECT_FALSE(tipShown(view));
    }
}

TEST_F(DefinitionCalltip, AHeadOfSeveralLinesShowsUpToItsClosingParenthesis) {
    // The parameter list runs over 27 lines without a ")", so the head stops at its first line.
    std::string unclosed = "int broken(int a,\n";
    for (int i = 0; i < 25; ++i)
        unclosed += "           int x" + std::to_string(i) + ",\n";
    unclosed += "           int z;\n";
    struct Case {
        const char* name;
        std::string text;
        std::string word; // the caret goes on its first occurrence
        std::string tip;
        std::string status;
    };
    const Case cases[] = {
        {"one line", "int counter;\nvoid h(void) { counter++; }\n", "counter++", "int counter;",
         "int counter;"},
        {"three lines",
         "int add_three(int a,\n              int b,\n              int c) /* sums */\n{\n"
         "    return a + b + c;\n}\nint main(void) { return add_three(1, 2, 3); }\n",
         "add_three(1",
         "int add_three(int a,\n              int b,\n              int c)",
         "int add_three(int a, int b, int c)"},
        {"parentheses in a comment and in quotes, tabs",
         "static int pick(const char *s, /* ( */\n\t\tchar c = ')',\n\t\tint n) // )\n{\n"
         "    return n;\n}\nint main(void) { return pick(\"\", 0, 1); }\n",
         "pick(\"",
         "static int pick(const char *s, /* ( */\n                char c = ')',\n"
         "                int n)",
         "static int pick(const char *s, /* ( */ char c = ')', int n)"},
        {"no closing parenthesis in sight", unclosed + "int main(void) { return broken(1); }\n",
         "broken(1", "int broken(int a,", "int broken(int a,"},
    };
    int n = 0;
    // Tips with the same line count must be equally tall. The cases have 1, 3, 3 and 1 lines, so
    // two heights get recorded.
    std::map<size_t, int> tipHeights; // by the tip's lines
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewWindow* view = openAt("head" + std::to_string(++n) + ".c", c.text, c.word);
        press(Qt::Key_Return, Qt::ShiftModifier);
        ASSERT_TRUE(tipShown(view));
        EXPECT_EQ(frame->statusText(0), "Definition...");
        EXPECT_EQ(frame->statusText(1), c.status);
        ASSERT_NE(lookupRecord.foundView, nullptr);
        // The head is taken from the found view's editor, which is why foundView must be set. In
        // the tip, tabs show as spaces (two tabs as sixteen), while the status joins the lines
        // with single blanks.
        EXPECT_EQ(definitionHead(lookupRecord.foundLine, lookupRecord.foundView->editor()), c.tip);
        // The tip on screen is as many lines tall.
        const size_t lines = static_cast<size_t>(std::count(c.tip.begin(), c.tip.end(), '\n')) + 1;
        const int height = shownTipHeight(view);
        ASSERT_GT(height, 0);
        if (tipHeights.count(lines)) {
            EXPECT_EQ(height, tipHeights[lines]);
        }
        tipHeights[lines] = height;
        press(Qt::Key_Return, Qt::AltModifier);
    }
    ASSERT_EQ(tipHeights.size(), 2u);
    // The three-line tip must be more than twice the one-line tip's height, so the tip really
    // holds its line breaks.
    EXPECT_GT(tipHeights[3], 2 * tipHeights[1]) << "three lines, each as tall as the one";
}

TEST_F(DefinitionCalltip, NoCatalogueInAPythonViewAndASecondTipReplacesTheFirst) {
    // The catalogue is not consulted for a Python view, so a catalogue name is "not found" here; a
    // tip still shows.
    ViewWindow* py = openAt("script.py", "CreateWindowEx(0)\n", "CreateWindowEx");
    frame->setStatus("before", "before");
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(tipShown(py));
    EXPECT_EQ(frame->statusText(0), "before") << "Definition not found";

    ViewWindow* c = openAt("two.c", "int alpha;\nint beta;\nalpha = beta;\n", "alpha =");
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(frame->statusText(1), "int alpha;");
    // The first "beta;\n" is on the declaration line, so the caret sits inside "beta" there.
    c->editor()->gotoPos(c->editor()->text().find("beta;\n") + 1);
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(tipShown(c));
    // The second tip is anchored at the new caret, which shows it replaced the first one.
    EXPECT_EQ(c->editor()->send(QsciScintillaBase::SCI_CALLTIPPOSSTART), c->editor()->currentPos());
    EXPECT_EQ(frame->statusText(1), "int beta;");
}

} // namespace
} // namespace q32::test
