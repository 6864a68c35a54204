#include "languages/style_setups.h"

#include "languages/keyword_sets.h"
#include "views/document_record.h"
#include "views/view_window.h"

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr int kBaseSize = 10; // points, before scaling

// A style as the C-family, SQL, Basic and markup set-ups give it. A font pair
// of -1 leaves the style with the default style's font and size.
struct StyleLook {
    int style;
    std::uint32_t fore;
    std::uint32_t back = kWhite;
    int fontPair = -1;
    bool eolFilled = false;
    bool bold = false;
    bool italic = false;
};

long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) {
    return sendToEditor(message, wParam, lParam);
}

void sendText(unsigned int message, unsigned long wParam, const char* text) {
    ViewWindow* view = currentView();
    if (view && view->editor())
        view->editor()->sendPtr(message, wParam, text);
}

void setLexer(int lexer) {
    send(Sci::SCI_SETLEXER, static_cast<unsigned long>(lexer));
}

void setKeywords(int set, const char* words) {
    sendText(Sci::SCI_SETKEYWORDS, static_cast<unsigned long>(set), words);
}

void setBold(int style) {
    send(Sci::SCI_STYLESETBOLD, static_cast<unsigned long>(style), 1);
}

// The default style, which every other style then copies.
void commonStart() {
    setStyle(Sci::STYLE_DEFAULT, kBlack, kWhite, kBaseSize, pairFont(0));
    send(Sci::SCI_STYLESETBOLD, Sci::STYLE_DEFAULT, 0);
    send(Sci::SCI_STYLESETUNDERLINE, Sci::STYLE_DEFAULT, 0);
    send(Sci::SCI_STYLECLEARALL);
}

void braceStyles(std::uint32_t matchedFore) {
    setStyle(Sci::STYLE_BRACELIGHT, matchedFore, kWhite, 0, nullptr);
    setBold(Sci::STYLE_BRACELIGHT);
    send(Sci::SCI_STYLESETUNDERLINE, Sci::STYLE_BRACELIGHT, 1);
    setStyle(Sci::STYLE_BRACEBAD, 0xFF0000, kWhite, 0, nullptr);
    setBold(Sci::STYLE_BRACEBAD);
}

void commonBraceStyles() {
    braceStyles(0x0000FF);
}

template <size_t N> void applyStyles(const StyleLook (&looks)[N]) {
    for (const StyleLook& s : looks) {
        const bool ownFont = s.fontPair >= 0;
        setStyle(s.style, s.fore, s.back, ownFont ? kBaseSize : 0,
                 ownFont ? pairFont(s.fontPair) : nullptr);
        if (s.eolFilled)
            send(Sci::SCI_STYLESETEOLFILLED, static_cast<unsigned long>(s.style), 1);
        if (s.bold)
            setBold(s.style);
        if (s.italic)
            send(Sci::SCI_STYLESETITALIC, static_cast<unsigned long>(s.style), 1);
    }
}

// C family, and plain text, which keeps whatever lexer it had.
const StyleLook CFamilyStyles[] = {
    {.style = 1, .fore = 0x007F00},              // comment
    {.style = 2, .fore = 0x007F00},              // line comment
    {.style = 3, .fore = 0x3F703F},              // doc comment
    {.style = 4, .fore = 0x7F7F00},              // number
    {.style = 5, .fore = 0x7F0000},              // keyword
    {.style = 6, .fore = 0x7F007F},              // string
    {.style = 7, .fore = 0x7F007F},              // character
    {.style = 9, .fore = 0x007F7F},              // preprocessor
    {.style = 10, .fore = kBlack, .bold = true}, // operator
};

// Double-quoted text (style 6) keeps the default look.
const StyleLook SqlStyles[] = {
    {.style = 1, .fore = 0x007F00},              // comment
    {.style = 2, .fore = 0x007F00},              // line comment
    {.style = 3, .fore = 0x007F00},              // doc comment
    {.style = 4, .fore = 0x7F7F00},              // number
    {.style = 5, .fore = kBlack, .bold = true},  // keyword: the default colour, bold
    {.style = 7, .fore = 0x7F007F},              // single-quoted string
    {.style = 10, .fore = kBlack, .bold = true}, // operator
};

const StyleLook BasicStyles[] = {
    {.style = 1, .fore = 0x007F00},             // comment
    {.style = 2, .fore = 0x7F7F00},             // number
    {.style = 3, .fore = 0x7F0000},             // keyword
    {.style = 4, .fore = 0x7F007F},             // string
    {.style = 5, .fore = 0x007F7F},             // preprocessor
    {.style = 6, .fore = kBlack, .bold = true}, // operator
    {.style = 8, .fore = 0x7F007F},             // date
    {.style = 10, .fore = 0x7F0000},            // keyword lists 2 to 4
    {.style = 11, .fore = 0x7F0000},
    {.style = 12, .fore = 0x7F0000},
    {.style = 13, .fore = 0x7F007F}, // constant
};

// Markup, with its embedded VBScript, JavaScript and PHP. Embedded Python and
// SGML keep the default look. Foregrounds given as black in the string-EOL
// rows are the default style's colour.
constexpr std::uint32_t kVbClient = 0xA6CAF0, kVbServer = 0xFFFF00;
constexpr std::uint32_t kJsClient = 0xE6E6E6, kJsServer = 0xDFDF7F;
constexpr std::uint32_t kPhp = 0xF7EEDD;

const StyleLook MarkupStyles[] = {
    // Markup proper.
    {.style = 1, .fore = 0x000080},                    // tag
    {.style = 2, .fore = 0xFF0000},                    // unknown tag
    {.style = 3, .fore = 0x000080},                    // attribute
    {.style = 4, .fore = 0xFF0000},                    // unknown attribute
    {.style = 5, .fore = 0x800080},                    // number
    {.style = 6, .fore = 0x008000},                    // double-quoted string
    {.style = 7, .fore = 0x008000},                    // single-quoted string
    {.style = 8, .fore = 0x800080},                    // other inside a tag
    {.style = 9, .fore = 0x808000},                    // comment
    {.style = 10, .fore = 0x800080},                   // entity
    {.style = 11, .fore = 0x000080},                   // tag end
    {.style = 12, .fore = 0x000080},                   // XML start
    {.style = 13, .fore = 0x000080},                   // XML end
    {.style = 14, .fore = 0x000080},                   // script
    {.style = 15, .fore = 0x4F4F00, .back = 0xFFFF00}, // ASP <% %>
    {.style = 16, .fore = 0x4F4F00, .back = 0xFFFF00}, // ASP <%@ %>

    // VBScript, client side.
    {.style = 71, .fore = kBlack, .back = kVbClient, .fontPair = 2, .eolFilled = true},
    {.style = 72, .fore = 0x008000, .back = kVbClient, .fontPair = 3, .eolFilled = true},
    {.style = 73, .fore = 0x008080, .back = kVbClient, .fontPair = 2, .eolFilled = true},
    {.style = 74,
     .fore = 0x000080,
     .back = kVbClient,
     .fontPair = 2,
     .eolFilled = true,
     .bold = true},
    {.style = 75, .fore = 0x800080, .back = kVbClient, .fontPair = 2, .eolFilled = true},
    {.style = 76, .fore = kBlack, .back = kVbClient, .fontPair = 2, .eolFilled = true},
    {.style = 77, .fore = kBlack, .back = 0x7F7FFF, .fontPair = 2, .eolFilled = true},
    // VBScript, server side.
    {.style = 81, .fore = kBlack, .back = kVbServer, .fontPair = 2, .eolFilled = true},
    {.style = 82, .fore = 0x008000, .back = kVbServer, .fontPair = 3, .eolFilled = true},
    {.style = 83, .fore = 0x008080, .back = kVbServer, .fontPair = 2, .eolFilled = true},
    {.style = 84,
     .fore = 0x000080,
     .back = kVbServer,
     .fontPair = 2,
     .eolFilled = true,
     .bold = true},
    {.style = 85, .fore = 0x800080, .back = kVbServer, .fontPair = 2, .eolFilled = true},
    {.style = 86, .fore = kBlack, .back = kVbServer, .fontPair = 2, .eolFilled = true},
    {.style = 87, .fore = kBlack, .back = 0xCFCF7F, .fontPair = 2, .eolFilled = true},

    // JavaScript, client side.
    {.style = 40, .fore = 0x808000}, // start
    {.style = 41, .fore = kBlack, .back = kJsClient, .fontPair = 4, .eolFilled = true},
    {.style = 42, .fore = 0x008000, .back = kJsClient, .fontPair = 4, .eolFilled = true},
    {.style = 43, .fore = 0x008000, .back = kJsClient, .fontPair = 4, .eolFilled = true},
    {.style = 44, .fore = 0x008000, .back = kJsClient, .fontPair = 4, .eolFilled = true},
    {.style = 45, .fore = 0x008080, .back = kJsClient, .fontPair = 4, .eolFilled = true},
    {.style = 46, .fore = kBlack, .back = kJsClient, .fontPair = 4, .eolFilled = true},
    {.style = 47,
     .fore = 0x000080,
     .back = kJsClient,
     .fontPair = 4,
     .eolFilled = true,
     .bold = true},
    {.style = 48, .fore = 0x800080, .back = kJsClient, .fontPair = 4, .eolFilled = true},
    {.style = 49, .fore = 0x800080, .back = kJsClient, .fontPair = 4, .eolFilled = true},
    {.style = 50, .fore = kBlack, .back = kJsClient, .fontPair = 4, .eolFilled = true},
    {.style = 51, .fore = kBlack, .back = 0xDFDF7F, .eolFilled = true},
    // JavaScript, server side.
    {.style = 55, .fore = 0x808000}, // start
    {.style = 56, .fore = kBlack, .back = kJsServer, .fontPair = 4, .eolFilled = true},
    {.style = 57, .fore = 0x008000, .back = kJsServer, .fontPair = 4, .eolFilled = true},
    {.style = 58, .fore = 0x008000, .back = kJsServer, .fontPair = 4, .eolFilled = true},
    {.style = 59, .fore = 0x008000, .back = kJsServer, .fontPair = 4, .eolFilled = true},
    {.style = 60, .fore = 0x008080, .back = kJsServer, .fontPair = 4, .eolFilled = true},
    {.style = 61, .fore = kBlack, .back = kJsServer, .fontPair = 4, .eolFilled = true},
    {.style = 62,
     .fore = 0x000080,
     .back = kJsServer,
     .fontPair = 4,
     .eolFilled = true,
     .bold = true},
    {.style = 63, .fore = 0x800080, .back = kJsServer, .fontPair = 4, .eolFilled = true},
    {.style = 64, .fore = 0x800080, .back = kJsServer, .fontPair = 4, .eolFilled = true},
    {.style = 65, .fore = kBlack, .back = kJsServer, .fontPair = 4, .eolFilled = true},
    {.style = 66, .fore = kBlack, .back = 0x00AF5F, .eolFilled = true},

    // PHP.
    {.style = 118, .fore = kBlack, .back = kPhp, .eolFilled = true},                   // default
    {.style = 119, .fore = 0x008000, .back = kPhp, .eolFilled = true},                 // "string"
    {.style = 120, .fore = 0x008000, .back = kPhp, .eolFilled = true},                 // 'string'
    {.style = 121, .fore = 0x000080, .back = kPhp, .eolFilled = true, .bold = true},   // keyword
    {.style = 122, .fore = 0x7F7F00, .back = kPhp, .eolFilled = true},                 // number
    {.style = 123, .fore = 0x804000, .back = kPhp, .eolFilled = true, .italic = true}, // $var
    {.style = 124, .fore = 0x008000, .back = kPhp, .eolFilled = true},                 // comment
    {.style = 125, .fore = 0x008000, .back = kPhp, .eolFilled = true}, // line comment
    {.style = 126, .fore = 0xFF8000, .back = kPhp, .eolFilled = true}, // $var in "string"
    {.style = 127, .fore = kBlack, .back = kPhp, .eolFilled = true},   // operator
};

// Lexer numbers.
constexpr int kLexPython = 2, kLexCpp = 3, kLexHtml = 4, kLexSql = 7, kLexVb = 8;

} // namespace

const FontPair FontPairs[kFontPairCount] = {
    {"Verdana", "Courier New"},             // the default style, so every other style
    {"Times New Roman", "Courier New"},     // markup text
    {"Georgia", "Courier New"},             // VBScript in markup
    {"Comic Sans MS", "Courier New"},       // VBScript comment lines in markup
    {"Lucida Sans Unicode", "Courier New"}, // JavaScript in markup
};

const char* pairFont(int k) {
    return monospacedFont ? FontPairs[k].monospaced : FontPairs[k].proportional;
}

const StyleTableRow PythonStyles[] = {
    {1, 0x007F00, 0, 0, 0},  // line comment
    {2, 0x7F7F00, 0, 0, 0},  // number
    {3, 0x7F007F, 0, 0, 0},  // "string"
    {4, 0x7F007F, 0, 0, 0},  // 'string'
    {5, 0x7F0000, 0, 0, 0},  // keyword
    {6, 0x7F007F, 0, 0, 0},  // '''string'''
    {7, 0x7F007F, 0, 0, 0},  // """string"""
    {8, 0xFF0000, 1, 0, 0},  // class name
    {9, 0x7F7F00, 1, 0, 0},  // function name
    {10, 0x000000, 1, 0, 0}, // operator
    {12, 0x007F00, 0, 0, 0}, // ## comment block
    {13, 0x7F007F, 0, 0, 0}, // unclosed string
    {14, 0x907040, 0, 0, 0}, // second keyword list
    {15, 0x005080, 0, 0, 0}, // decorator
    {16, 0x7F007F, 0, 0, 0}, // f"string"
    {17, 0x7F007F, 0, 0, 0}, // f'string'
    {18, 0x7F007F, 0, 0, 0}, // f'''string'''
    {19, 0x7F007F, 0, 0, 0}, // f"""string"""
    {-1, 0, 0, 0, 0},        // end
};

void setStyle(int style, std::uint32_t fore, std::uint32_t back, int size, const char* font) {
    const auto s = static_cast<unsigned long>(style);
    send(Sci::SCI_STYLESETFORE, s, editorColour(fore));
    send(Sci::SCI_STYLESETBACK, s, editorColour(back));
    if (size >= 1)
        send(Sci::SCI_STYLESETSIZE, s, scaledFontSize(size, zoomPercent));
    if (font)
        sendText(Sci::SCI_STYLESETFONT, s, font);
}

void applyStyleTable(const StyleTableRow* rows) {
    for (const StyleTableRow* row = rows; row->style != -1; ++row) {
        const auto s = static_cast<unsigned long>(row->style);
        send(Sci::SCI_STYLESETFORE, s, editorColour(row->colour));
        send(Sci::SCI_STYLESETBACK, s, editorColour(kWhite));
        if (row->bold)
            send(Sci::SCI_STYLESETBOLD, s, 1);
        if (row->italic)
            send(Sci::SCI_STYLESETITALIC, s, 1);
        if (row->underline)
            send(Sci::SCI_STYLESETUNDERLINE, s, 1);
    }
    commonBraceStyles();
}

void setupCFamily() {
    setLexer(kLexCpp);
    // Every branch of #if/#ifdef is coloured with the styles below: tracking
    // the preprocessor would give "inactive" code styles no set-up defines,
    // and rebuild the table of every #define above an edit on each restyle.
    if (ViewWindow* view = currentView(); view && view->editor())
        view->editor()->SendScintilla(Sci::SCI_SETPROPERTY, "lexer.cpp.track.preprocessor", "0");
    setKeywords(0, CppKeywords);
    commonStart();
    applyStyles(CFamilyStyles);
    commonBraceStyles();
}

void setupPlain() {
    commonStart();
    applyStyles(CFamilyStyles);
    commonBraceStyles();
}

void setupSql() {
    setLexer(kLexSql);
    setKeywords(0, SqlKeywords);
    commonStart();
    applyStyles(SqlStyles);
    commonBraceStyles();
}

void setupBasic() {
    setLexer(kLexVb);
    setKeywords(0, BasicKeywords);
    commonStart();
    applyStyles(BasicStyles);
    commonBraceStyles();
}

void setupPython() {
    setLexer(kLexPython);
    setKeywords(0, PythonKeywords);
    commonStart();
    applyStyleTable(PythonStyles);
}

void setupMarkup() {
    setLexer(kLexHtml);
    setKeywords(0, HtmlKeywords);
    setKeywords(1, JavaScriptKeywords);
    setKeywords(2, VbScriptKeywords);
    setKeywords(3, VbScriptKeywords); // the lexer's set for Python in markup
    setKeywords(4, PhpKeywords);
    commonStart();
    setStyle(0, kBlack, kWhite, kBaseSize, pairFont(1)); // text between tags
    applyStyles(MarkupStyles);
    // Braces in the default colours; markup has no other brace styles.
    braceStyles(kBlack);
}

} // namespace q32
