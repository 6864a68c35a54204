// Colouring of real views: styles and lexers read back from the editors after
// files are opened, saved under new names, zoomed and switched to the
// monospaced font.
#include "frame_fixture.h"

#include "views/commands.h"
#include "languages/keyword_sets.h"
#include "languages/language_setup.h"

#include <QMdiArea>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

// Editor colours keep red in the low byte; tables here are #RRGGBB.
std::uint32_t rgbOf(long editorColour) {
    // Swaps the low and high bytes and keeps the middle one, so editor colour 0x0000FF, red in the
    // low byte, reads back as 0xFF0000.
    const auto c = static_cast<std::uint32_t>(editorColour);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// A style's expected attributes; the defaults are black on white, plain Verdana at size 11, so a
// bare {32} asserts a style has exactly the default look.
struct Look {
    int style;
    std::uint32_t fore = 0x000000;
    std::uint32_t back = 0xFFFFFF;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool eol = false;
    std::string font = "Verdana";
    int size = 11; // 10 points at zoom 100
};

// The buffer starts zeroed so whatever name the editor writes ends in a null; names are assumed to
// fit in 128 bytes.
std::string fontOf(const Editor* e, int style) {
    char name[128] = {};
    e->sendPtr(Sci::SCI_STYLEGETFONT, static_cast<unsigned long>(style), name);
    return name;
}

// Reads back every attribute Look holds, so expectLook compares all of them and not only the ones
// a case sets.
Look lookOf(const Editor* e, int style) {
    const auto s = static_cast<unsigned long>(style);
    Look look{style};
    look.fore = rgbOf(e->send(Sci::SCI_STYLEGETFORE, s));
    look.back = rgbOf(e->send(Sci::SCI_STYLEGETBACK, s));
    look.bold = e->send(Sci::SCI_STYLEGETBOLD, s) != 0;
    look.italic = e->send(Sci::SCI_STYLEGETITALIC, s) != 0;
    look.underline = e->send(Sci::SCI_STYLEGETUNDERLINE, s) != 0;
    look.eol = e->send(Sci::SCI_STYLEGETEOLFILLED, s) != 0;
    look.font = fontOf(e, style);
    look.size = static_cast<int>(e->send(Sci::SCI_STYLEGETSIZE, s));
    return look;
}

// SCOPED_TRACE tags every failing field with the style number, since one call checks eight fields.
void expectLook(const Editor* e, const Look& want) {
    const Look got = lookOf(e, want.style);
    SCOPED_TRACE("style " + std::to_string(want.style));
    EXPECT_EQ(got.fore, want.fore);
    EXPECT_EQ(got.back, want.back);
    EXPECT_EQ(got.bold, want.bold);
    EXPECT_EQ(got.italic, want.italic);
    EXPECT_EQ(got.underline, want.underline);
    EXPECT_EQ(got.eol, want.eol);
    EXPECT_EQ(got.font, want.font);
    EXPECT_EQ(got.size, want.size);
}

// The width the line-number margin is expected to have: the text "_99999" measured in the
// line-number style, so it moves with zoom and font.
long marginFitFor(const Editor* e) {
    return e->textWidth(Sci::STYLE_LINENUMBER, "_99999");
}

// The style the lexer gave the first occurrence of `word` (after `from`).
int styleOfWord(const Editor* e, const std::string& word, size_t from = 0) {
    // Returns -1 when the word is absent, which no style equals, so a missing word fails the
    // comparison instead of reading style 0.
    const size_t at = e->text().find(word, from);
    if (at == std::string::npos)
        return -1;
    return static_cast<int>(e->send(Sci::SCI_GETSTYLEAT, at));
}

class LanguageViews : public test::FrameFixture {
protected:
    // Gives null when the file does not open, and each caller asserts on it before use.
    Editor* openEditor(const std::string& name, const std::string& bytes) {
        ViewWindow* view = open(makeFile(name, bytes));
        return view ? view->editor() : nullptr;
    }
};

struct LanguageCase {
    const char* file;
    int lexer;
    std::vector<Look> looks;
};

// Each case opens a one-line file and checks the lexer number its setup picks, a sample of its
// styles, a margin sized for five digits, and the indentation settings shared by every setup.
TEST_F(LanguageViews, EachSetupGivesItsLexerAndStyles) {
    // Style 35 appears in three of the setups with the same red bold look, so it is built once.
    const Look braceBad{.style = 35, .fore = 0xFF0000, .bold = true};
    const LanguageCase cases[] = {
        {"main.c",
         3,
         {{32},
          {.style = 3, .fore = 0x3F703F},
          {.style = 5, .fore = 0x7F0000},
          {.style = 9, .fore = 0x007F7F},
          {.style = 10, .bold = true},
          {.style = 34, .fore = 0x0000FF, .bold = true, .underline = true},
          braceBad}},
        {"page.html",
         4,
         {{.style = 0, .font = "Times New Roman"},
          {.style = 15, .fore = 0x4F4F00, .back = 0xFFFF00},
          {.style = 72, .fore = 0x008000, .back = 0xA6CAF0, .eol = true, .font = "Comic Sans MS"},
          {.style = 84,
           .fore = 0x000080,
           .back = 0xFFFF00,
           .bold = true,
           .eol = true,
           .font = "Georgia"},
          {.style = 47,
           .fore = 0x000080,
           .back = 0xE6E6E6,
           .bold = true,
           .eol = true,
           .font = "Lucida Sans Unicode"},
          {.style = 66, .back = 0x00AF5F, .eol = true},
          {.style = 123, .fore = 0x804000, .back = 0xF7EEDD, .italic = true, .eol = true},
          {96},
          {.style = 34, .bold = true, .underline = true},
          braceBad}},
        {"tool.py",
         2,
         {{.style = 5, .fore = 0x7F0000},
          {.style = 8, .fore = 0xFF0000, .bold = true},
          {.style = 9, .fore = 0x7F7F00, .bold = true},
          {.style = 14, .fore = 0x907040},
          {.style = 15, .fore = 0x005080},
          {11},
          {.style = 34, .fore = 0x0000FF, .bold = true, .underline = true}}},
        {"dump.sql",
         7,
         {{.style = 5, .bold = true},
          {6},
          {.style = 7, .fore = 0x7F007F},
          {.style = 10, .bold = true},
          braceBad}},
        {"lib.inc",
         8,
         {{.style = 3, .fore = 0x7F0000},
          {.style = 6, .bold = true},
          {.style = 8, .fore = 0x7F007F},
          {.style = 12, .fore = 0x7F0000},
          {.style = 13, .fore = 0x7F007F}}},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.file);
        Editor* e = openEditor(c.file, "x\n");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->lexer(), c.lexer);
        for (const Look& look : c.looks)
            expectLook(e, look);
        // The margin must equal the measured fit exactly, not just be wide enough.
        EXPECT_EQ(e->marginWidth(0), marginFitFor(e));
        EXPECT_EQ(e->send(Sci::SCI_GETINDENTATIONGUIDES), Sci::SC_IV_REAL);
        EXPECT_EQ(e->send(Sci::SCI_GETTABINDENTS), 1);
        EXPECT_EQ(e->send(Sci::SCI_GETBACKSPACEUNINDENTS), 1);
    }
}

// Shows each keyword list reached its lexer: listed words take the keyword style while a nearby
// plain name takes another (in main.cpp, sizeof and long take 5 and x takes 11). "p>" finds the
// tag name just after the first "<".
TEST_F(LanguageViews, KeywordListsReachTheLexers) {
    struct WordStyle {
        const char* word;
        int style;
    };
    const struct {
        const char* file;
        const char* text;
        std::vector<WordStyle> words;
    } cases[] = {
        {"main.cpp", "int x = sizeof(long);\n", {{"sizeof", 5}, {"x", 11}, {"long", 5}}},
        {"q.sql", "select some from t;\n", {{"select", 5}, {"some", 11}, {"from", 5}}},
        {"m.bas", "Dim x As Integer\n", {{"Dim", 3}, {"Integer", 3}}},
        {"t.py", "def grow(): yield None\n", {{"yield", 5}, {"grow", 9}, {"None", 5}}},
        {"p.php", "<p><?php echo $a; ?></p>\n", {{"p>", 1}, {"echo", 121}, {"$a", 123}}},
        {"s.htm", "<script>var x = 1;</script>\n", {{"var", 47}, {"x", 46}}},
    };
    for (const auto& c : cases) {
        Editor* e = openEditor(c.file, c.text);
        ASSERT_NE(e, nullptr);
        for (const WordStyle& w : c.words)
            EXPECT_EQ(styleOfWord(e, w.word), w.style) << c.file << ": " << w.word;
    }
}

// Inside an HTML page, a Python script block colours each VBScript keyword as a keyword (style
// 96), while the same words in a VBScript block take style 74.
TEST_F(LanguageViews, MarkupPythonKeywordsAreTheVbScriptList) {
    std::istringstream in(VbScriptKeywords);
    std::vector<std::string> words;
    std::string block;
    for (std::string w; in >> w;) {
        words.push_back(w);
        // Each word sits alone on its own line with a trailing blank, so "\n" + word + " \n" finds
        // that exact line and not a longer word containing it.
        block += w + " \n";
    }
    const std::string python = "<script language=\"python\">\n" + block + "import \n</script>\n";
    const std::string vbscript = "<script language=\"vbscript\">\n" + block + "</script>\n";
    Editor* e = openEditor("mixed.html", python + vbscript);
    ASSERT_NE(e, nullptr);
    const std::string text = e->text();
    // The first "vbscript" is in the second block's opening tag, so searches from here find the
    // VBScript block's lines.
    const size_t vbStart = text.find("vbscript");
    for (const std::string& w : words) {
        const std::string line = "\n" + w + " \n";
        // The +1 steps past the leading newline onto the word's first character; colouredStyleAt
        // colours up to that position before reading it.
        EXPECT_EQ(e->colouredStyleAt(static_cast<long>(text.find(line)) + 1), 96)
            << "python block: " << w;
        // "rem" opens a comment in VBScript rather than colouring as a word.
        EXPECT_EQ(e->colouredStyleAt(static_cast<long>(text.find(line, vbStart)) + 1),
                  w == "rem" ? 72 : 74)
            << "vbscript block: " << w;
    }
    // A Python keyword outside the list is a plain name there.
    EXPECT_EQ(e->colouredStyleAt(static_cast<long>(text.find("\nimport \n")) + 1), 102);
}

// Saving a C file as .txt, whose setup is plain, leaves the C-family lexer and its colours in
// place.
TEST_F(LanguageViews, PlainLeavesTheLexerItHad) {
    Editor* e = openEditor("a.cpp", "int x;\n");
    ASSERT_NE(e, nullptr);
    prompter.saveAs(pathIn("a.txt"));
    frame->command(CmdSaveAs);
    settle();
    EXPECT_EQ(active()->record()->path, pathIn("a.txt"));
    EXPECT_EQ(e->lexer(), 3);
    EXPECT_EQ(e->send(Sci::SCI_GETSTYLEAT, 0), 5);
    expectLook(e, {.style = 5, .fore = 0x7F0000});

    // An untitled view never had a lexer: plain text keeps the C-family
    // styles but nothing is coloured.
    frame->command(CmdNew);
    settle();
    Editor* fresh = active()->editor();
    ASSERT_NE(fresh, e);
    // Whatever lexer a new view starts with, plain text must not change it, and it must not be any
    // lexer the setups use.
    const int defaultLexer = fresh->lexer();
    fresh->addText("int x;\n");
    setupLanguage(active());
    EXPECT_EQ(fresh->lexer(), defaultLexer);
    // The lexer numbers the setups above chose.
    for (int known : {2, 3, 4, 7, 8})
        EXPECT_NE(defaultLexer, known);
    // Nothing is coloured, so the text stays in style 0, yet styles 5 and 10 already hold the
    // C-family look.
    EXPECT_EQ(fresh->send(Sci::SCI_GETSTYLEAT, 0), 0);
    expectLook(fresh, {.style = 5, .fore = 0x7F0000});
    expectLook(fresh, {.style = 10, .bold = true});
}

// Opens four languages at once because a zoom must restyle every open view, not only the active
// one.
TEST_F(LanguageViews, ZoomRestylesEveryViewAndMovesTheCheck) {
    std::vector<Editor*> editors;
    for (const char* name : {"a.c", "b.py", "c.html", "d.sql"})
        editors.push_back(openEditor(name, "x\n"));
    Editor* markup = editors[2];
    std::vector<long> margins;
    for (Editor* e : editors)
        margins.push_back(e->marginWidth(0));

    // A zoom command's id is CmdZoomFirst plus the percent.
    frame->command(CmdZoomFirst + 150);
    settle();
    MenuBar& menus = frame->menus();
    EXPECT_EQ(zoomPercent, 150);
    EXPECT_EQ(menus.isMenuItemChecked(CmdZoomFirst + 150), 1);
    EXPECT_EQ(menus.isMenuItemChecked(CmdZoomFirst + 100), 0);
    for (size_t i = 0; i < editors.size(); ++i) {
        // 16 is scaledFontSize(10, 150), the same size the font-scaling table expects at 150%.
        EXPECT_EQ(editors[i]->send(Sci::SCI_STYLEGETSIZE, Sci::STYLE_DEFAULT), 16) << i;
        EXPECT_EQ(editors[i]->marginWidth(0), marginFitFor(editors[i])) << i;
        EXPECT_GT(editors[i]->marginWidth(0), margins[i]) << i;
    }
    // Sample markup styles must scale as well as the default style.
    for (int style : {0, 74, 47, 118})
        EXPECT_EQ(markup->send(Sci::SCI_STYLEGETSIZE, style), 16) << style;

    frame->command(CmdZoomFirst + 80);
    settle();
    EXPECT_EQ(menus.isMenuItemChecked(CmdZoomFirst + 150), 0);
    EXPECT_EQ(menus.isMenuItemChecked(CmdZoomFirst + 80), 1);
    for (size_t i = 0; i < editors.size(); ++i) {
        EXPECT_EQ(editors[i]->send(Sci::SCI_STYLEGETSIZE, Sci::STYLE_DEFAULT), 8) << i;
        // At 80% the margin must shrink below its width at 100%, not only leave its zoom-150
        // width.
        EXPECT_LT(editors[i]->marginWidth(0), margins[i]) << i;
    }
}

// Toggling the monospaced command twice must set every style to Courier New and then give each
// style back its own font, with the margin refitted each time.
TEST_F(LanguageViews, MonospacedFontSwapsEveryFontBothWays) {
    Editor* c = openEditor("a.c", "x\n");
    Editor* markup = openEditor("b.php", "x\n");
    const long proportionalMargin = c->marginWidth(0);
    const int markupStyles[] = {32, 0, 72, 74, 47, 62, 118};

    frame->command(CmdMonospacedFont);
    settle();
    EXPECT_EQ(monospacedFont, 1);
    EXPECT_EQ(frame->menus().isMenuItemChecked(CmdMonospacedFont), 1);
    // Default text and two other C-family styles all switch.
    for (int style : {32, 5, 33})
        EXPECT_EQ(fontOf(c, style), "Courier New") << style;
    for (int style : markupStyles)
        EXPECT_EQ(fontOf(markup, style), "Courier New") << style;
    // The font the machine really draws with is monospaced.
    EXPECT_EQ(c->textWidth(Sci::STYLE_DEFAULT, "iiiiii"),
              c->textWidth(Sci::STYLE_DEFAULT, "MMMMMM"));
    // The margin refits to the new font, so its width changes.
    EXPECT_EQ(c->marginWidth(0), marginFitFor(c));
    EXPECT_NE(c->marginWidth(0), proportionalMargin);

    frame->command(CmdMonospacedFont);
    settle();
    EXPECT_EQ(monospacedFont, 0);
    EXPECT_EQ(frame->menus().isMenuItemChecked(CmdMonospacedFont), 0);
    EXPECT_EQ(fontOf(c, 32), "Verdana");
    // Parallel to markupStyles by index: the font each style must get back, for example 72 returns
    // to Comic Sans MS.
    const char* const proportional[] = {"Verdana", "Times New Roman",     "Comic Sans MS",
                                        "Georgia", "Lucida Sans Unicode", "Lucida Sans Unicode",
                                        "Verdana"};
    for (size_t i = 0; i < std::size(markupStyles); ++i)
        EXPECT_EQ(fontOf(markup, markupStyles[i]), proportional[i]) << markupStyles[i];
    EXPECT_NE(c->textWidth(Sci::STYLE_DEFAULT, "iiiiii"),
              c->textWidth(Sci::STYLE_DEFAULT, "MMMMMM"));
    // Switching back restores the proportional margin exactly.
    EXPECT_EQ(c->marginWidth(0), proportionalMargin);
}

} // namespace
} // namespace q32
