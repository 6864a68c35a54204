#include "navigation/code_context.h"

#include "platform/editor.h"
#include "support/ascii.h"

#include <algorithm>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

// The C-family lexer's styles (the low six bits; the seventh marks code the
// preprocessor leaves out).
constexpr int kCPreprocessor = 9;
constexpr int kCOperator = 10;
bool isCCommentOrString(int style) {
    switch (style & 0x3F) {
    case 1:  // comment
    case 2:  // line comment
    case 3:  // doc comment
    case 6:  // string
    case 7:  // character
    case 12: // string not closed at the line's end
    case 13: // verbatim string
    case 14: // regular expression
    case 15: // doc line comment
    case 17: // doc comment keyword
    case 18: // doc comment keyword error
    case 20: // raw string
    case 21: // triple-quoted verbatim string
    case 22: // hash-quoted string
    case 23: // comment in a preprocessor line
    case 24: // doc comment in a preprocessor line
    case 26: // task marker in a comment
    case 27: // escape sequence in a string
        return true;
    default:
        return false;
    }
}

// Python's.
bool isPythonCommentOrString(int style) {
    switch (style) {
    case 1:  // comment
    case 3:  // string
    case 4:  // single-quoted string
    case 6:  // triple-quoted string
    case 7:  // triple-double-quoted string
    case 12: // comment block
    case 13: // string not closed at the line's end
    case 16: // f-string
    case 17: // single-quoted f-string
    case 18: // triple-quoted f-string
    case 19: // triple-double-quoted f-string
        return true;
    default:
        return false;
    }
}

constexpr int kPhpOperator = 127;

// Whether text holds `word` as a whole word.
bool holdsWord(std::string_view text, std::string_view word) {
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const bool startOk = at == 0 || !isWordChar(text[at - 1]);
        const size_t end = at + word.size();
        if (startOk && (end >= text.size() || !isWordChar(text[end])))
            return true;
    }
    return false;
}

} // namespace

bool isPhpCodeStyle(int style) {
    switch (style) {
    case 118: // default
    case 121: // keyword
    case 122: // number
    case 123: // variable
    case kPhpOperator:
        return true;
    default:
        return false;
    }
}

CodeContext::CodeContext(const Editor& editor, bool cFamily)
    : editor_(editor), styles_(cFamily ? StyleSet::CFamily : StyleSet::Python) {}

CodeContext::CodeContext(const Editor& editor, StyleSet styles)
    : editor_(editor), styles_(styles) {}

int CodeContext::styleAt(long pos) const {
    return editor_.colouredStyleAt(pos);
}

bool CodeContext::inCommentOrString(long pos) const {
    const int style = styleAt(pos);
    switch (styles_) {
    case StyleSet::CFamily:
        return isCCommentOrString(style);
    case StyleSet::Python:
        return isPythonCommentOrString(style);
    case StyleSet::Php:
        return !isPhpCodeStyle(style);
    }
    return false;
}

const std::vector<long>& CodeContext::openBracesAt(long pos) {
    if (pos < scanned_) {
        scanned_ = 0;
        open_.clear();
        branches_.clear();
    }
    if (pos > scanned_) {
        // Colour up to pos at once; the styles of the braces are read below.
        styleAt(pos - 1);
        const char* bytes = editor_.characterPointer();
        for (long i = scanned_; i < pos; ++i) {
            const char c = bytes[i];
            if (c == '#' && styles_ == StyleSet::CFamily) {
                followDirective(bytes, i, pos);
                continue;
            }
            if (c != '{' && c != '}')
                continue;
            const long style = editor_.send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(i));
            if (styles_ == StyleSet::Php ? style != kPhpOperator : (style & 0x3F) != kCOperator)
                continue;
            if (c == '{')
                open_.push_back(i);
            else if (!open_.empty())
                open_.pop_back();
        }
        scanned_ = pos;
    }
    return open_;
}

void CodeContext::followDirective(const char* bytes, long at, long end) {
    // Only a "#" that begins its line, in the lexer's preprocessor style.
    for (long i = at; i-- > 0 && bytes[i] != '\n' && bytes[i] != '\r';)
        if (bytes[i] != ' ' && bytes[i] != '\t')
            return;
    if ((editor_.send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(at)) & 0x3F) !=
        kCPreprocessor)
        return;
    long i = at + 1;
    while (i < end && (bytes[i] == ' ' || bytes[i] == '\t'))
        ++i;
    long j = i;
    while (j < end && isWordChar(bytes[j]))
        ++j;
    const std::string_view directive(bytes + i, static_cast<size_t>(j - i));
    if (directive == "if" || directive == "ifdef" || directive == "ifndef")
        branches_.push_back(open_);
    else if ((directive == "else" || directive.substr(0, 4) == "elif") && !branches_.empty())
        open_ = branches_.back();
    else if (directive == "endif" && !branches_.empty())
        branches_.pop_back();
}

std::string CodeContext::headOf(long openBrace) const {
    // Back to the end of the statement before, over as many lines as the
    // head takes ("class X extends Y\n    implements Z {"); comments,
    // strings, preprocessor lines and code left out by the preprocessor
    // stand as one blank each.
    const char* bytes = editor_.characterPointer();
    std::string reversed;
    for (long i = openBrace - 1; i >= std::max(0L, openBrace - kHeadReach); --i) {
        const int style =
            static_cast<int>(editor_.send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(i)));
        const bool code = styles_ == StyleSet::Php
                              ? isPhpCodeStyle(style)
                              : !(style & 0x40) && !isCCommentOrString(style) &&
                                    (style & 0x3F) != kCPreprocessor;
        if (!code) {
            if (reversed.empty() || reversed.back() != ' ')
                reversed += ' ';
            continue;
        }
        const char c = bytes[i];
        if (c == ';' || c == '{' || c == '}')
            break;
        reversed += c;
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

BlockKind CodeContext::blockKind(long openBrace) const {
    if (const auto known = kinds_.find(openBrace); known != kinds_.end())
        return known->second;
    const BlockKind kind = blockKindOf(openBrace);
    kinds_.emplace(openBrace, kind);
    return kind;
}

namespace {

// The head without the parameters of the templates in it, whose defaults
// ("typename _Alloc = allocator<_Val>") are no initializer. A macro may
// stand before the first ("_GLIBCXX_BEGIN_NAMESPACE_VERSION template<...>").
std::string withoutTemplateHeads(std::string_view text) {
    std::string kept;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find("template", from);
        if (at == std::string_view::npos)
            break;
        const size_t end = at + 8;
        const bool whole = (at == 0 || !isWordChar(text[at - 1])) &&
                           (end >= text.size() || !isWordChar(text[end]));
        const size_t open = text.find_first_not_of(" \t\r\n", end);
        if (!whole || open == std::string_view::npos || text[open] != '<') {
            kept.append(text.substr(from, end - from));
            from = end;
            continue;
        }
        int depth = 0;
        size_t i = open;
        for (; i < text.size(); ++i) {
            if (text[i] == '<')
                ++depth;
            else if (text[i] == '>' && --depth == 0)
                break;
        }
        if (i >= text.size())
            break;
        kept.append(text.substr(from, at - from));
        from = i + 1;
    }
    kept.append(text.substr(std::min(from, text.size())));
    return kept;
}

// Whether text holds "=" outside parentheses (an annotation's arguments,
// "@Deprecated(since=\"9\")", are no initializer).
bool holdsAssignment(std::string_view text) {
    int depth = 0;
    for (char c : text) {
        if (c == '(')
            ++depth;
        else if (c == ')')
            depth = std::max(0, depth - 1);
        else if (c == '=' && depth == 0)
            return true;
    }
    return false;
}

} // namespace

BlockKind CodeContext::blockKindOf(long openBrace) const {
    const std::string stripped = withoutTemplateHeads(headOf(openBrace));
    const std::string_view text = stripped;
    // A head ending in a parameter list or a condition opens a body, even a
    // function's that returns a struct; "=" an initializer, even of a struct.
    const size_t last = text.find_last_not_of(" \t\r\n");
    // "namespace std _GLIBCXX_VISIBILITY(default)": a macro's list ends the
    // head of a namespace too.
    if (holdsWord(text, "namespace"))
        return BlockKind::Scope;
    // A script's module wrapper, "(function (root) {" or "!function () {",
    // called where it stands: what it declares is the module's.
    if (const size_t first = text.find_first_not_of(" \t\r\n"); first != std::string_view::npos &&
        (text[first] == '(' || text[first] == '!')) {
        std::string_view rest = text.substr(first + 1);
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t\r\n")));
        if (rest.substr(0, 8) == "function" || rest.substr(0, 14) == "async function")
            return BlockKind::Scope;
    }
    if (last != std::string_view::npos && text[last] == ')')
        return BlockKind::Body;
    if (holdsAssignment(text))
        return BlockKind::Initializer;
    if (holdsWord(text, "enum"))
        return BlockKind::Enumeration;
    for (std::string_view word :
         {"namespace", "extern", "class", "struct", "union", "interface", "trait"})
        if (holdsWord(text, word))
            return BlockKind::Scope;
    return BlockKind::Body;
}

bool CodeContext::atDefinitionLevel(long pos) {
    for (long brace : openBracesAt(pos))
        if (blockKind(brace) != BlockKind::Scope)
            return false;
    return true;
}

BlockKind CodeContext::innermostBlock(long pos) {
    const std::vector<long>& open = openBracesAt(pos);
    return open.empty() ? BlockKind::Scope : blockKind(open.back());
}

long CodeContext::enclosingFunction(long pos) {
    for (long brace : openBracesAt(pos))
        if (blockKind(brace) != BlockKind::Scope)
            return brace;
    return -1;
}

bool CodeContext::inPythonFunction(long line) const {
    const auto indentOf = [](std::string_view text) {
        long width = 0;
        for (char c : text) {
            if (c == ' ')
                ++width;
            else if (c == '\t')
                width = (width / 8 + 1) * 8;
            else
                break;
        }
        return width;
    };
    const auto lineAt = [&](long l) {
        return editor_.textRange(editor_.positionFromLine(l), editor_.lineEndPosition(l));
    };
    long limit = indentOf(lineAt(line));
    // Up to the lines that open the blocks the line stands in: the first
    // "def" among them makes it a function's.
    for (long l = line - 1; l >= 0 && l >= line - kPythonReach && limit > 0; --l) {
        const std::string text = lineAt(l);
        const size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#')
            continue;
        if (inCommentOrString(editor_.positionFromLine(l) + static_cast<long>(first)))
            continue; // the inside of a long string
        const long indent = indentOf(text);
        if (indent >= limit)
            continue;
        // The block's keyword: "def" (also after "async"), "class", or other.
        std::string_view code = std::string_view(text).substr(first);
        const auto keyword = [&code](std::string_view word) {
            return code.substr(0, word.size()) == word && code.size() > word.size() &&
                   (code[word.size()] == ' ' || code[word.size()] == '\t');
        };
        if (keyword("async"))
            code = code.substr(std::min(code.size(), code.find_first_not_of(" \t", 5)));
        if (keyword("def"))
            return true;
        if (keyword("class"))
            return false;
        limit = indent;
    }
    return false;
}

} // namespace q32
