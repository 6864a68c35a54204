// Show Definition in Calltip (Shift+Enter) as the user meets it: the defining
// line from any open file, else the catalogue entry, else "Definition not
// found"; nothing opens and no caret moves.
#include "navigation/definition_calltip.h"

#include "frame_fixture.h"
#include "navigation/definition_lookup.h"

namespace q32::test {
namespace {

class DefinitionCalltip : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        resetLookupRecord();
    }

    // Opens a file and puts the caret on the first occurrence of `at`.
    ViewWindow* openAt(const std::string& name, const std::string& text, const std::string& at) {
        ViewWindow* view = open(makeFile(name, text));
        view->editor()->gotoPos(static_cast<long>(text.find(at)) + 1);
        settle();
        return view;
    }

    bool tipShown(ViewWindow* view) const {
        return view->editor()->send(QsciScintillaBase::SCI_CALLTIPACTIVE) != 0;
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
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        if (!c.other.empty())
            open(makeFile("other" + std::to_string(n) + ".h", c.other));
        ViewWindow* view = openAt("asks" + std::to_string(n) + ".c", c.active, c.word);
        const long caret = view->editor()->currentPos();
        const int viewsBefore = liveViews();
        frame->setStatus("before", "before");
        press(Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_TRUE(tipShown(view));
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
        const std::string word = c.word.substr(0, c.word.find_first_of("(+ "));
        EXPECT_EQ(std::string(lookupRecord.word), word);
        press(Qt::Key_Return, Qt::AltModifier); // Alt+Enter takes the tip away
        EXPECT_FALSE(tipShown(view));
    }
}

TEST_F(DefinitionCalltip, NoCatalogueInAPythonViewAndASecondTipReplacesTheFirst) {
    ViewWindow* py = openAt("script.py", "CreateWindowEx(0)\n", "CreateWindowEx");
    frame->setStatus("before", "before");
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(tipShown(py));
    EXPECT_EQ(frame->statusText(0), "before") << "Definition not found";

    ViewWindow* c = openAt("two.c", "int alpha;\nint beta;\nalpha = beta;\n", "alpha =");
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(frame->statusText(1), "int alpha;");
    c->editor()->gotoPos(c->editor()->text().find("beta;\n") + 1);
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(tipShown(c));
    EXPECT_EQ(c->editor()->send(QsciScintillaBase::SCI_CALLTIPPOSSTART), c->editor()->currentPos());
    EXPECT_EQ(frame->statusText(1), "int beta;");
}

} // namespace
} // namespace q32::test
