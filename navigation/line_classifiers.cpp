#include "navigation/line_classifiers.h"

namespace q32 {
namespace {

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t';
}

// What may stand between a statement's start and a function's name: type
// names, pointers and references, scopes and template arguments.
bool mayPrecedeFunctionName(unsigned char c) {
    return isWordByte(c) || c == '*' || c == '&' || c == ':' || c == '<' || c == '>' || isBlank(c);
}

// What the top level of a parameter list may hold: plain declarations.
bool mayStandInParameterList(unsigned char c) {
    switch (c) {
    case '*':
    case ' ':
    case '\t':
    case ',':
    case '(':
    case ')':
    case '[':
    case ']':
    case '.':
    case ':':
    case '&':
    case '<':
    case '>':
        return true;
    default:
        return isWordByte(c);
    }
}

bool isLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What may stand in a declaration before the variable's name besides letters.
bool mayPrecedeVariableName(unsigned char c) {
    return (c >= '0' && c <= '9') || c == '_' || c == '$' || isBlank(c) || c == '*' || c == '&' ||
           c == '<' || c == '>' || c == ':';
}

bool outside(std::string_view text, long column) {
    return column < 0 || static_cast<unsigned long>(column) >= text.size();
}

} // namespace

bool isFunctionHead(std::string_view text, std::string_view word, long column, int prototypeMode) {
    if (outside(text, column))
        return false;
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const size_t col = static_cast<size_t>(column);

    // The statement starts one past the last ";" at or before the word.
    size_t start = 0;
    for (size_t i = col + 1; i-- > 0;)
        if (at(i) == ';') {
            start = i + 1;
            break;
        }
    for (size_t i = start; i < col; ++i)
        if (!mayPrecedeFunctionName(at(i)))
            return false;

    int comments = 0;
    int depth = 0;
    bool opened = false;
    unsigned char last = ' ';
    const size_t n = text.size();
    for (size_t i = col + word.size(); i < n;) {
        const unsigned char next = i + 1 < n ? at(i + 1) : 0;
        if (at(i) == '/' && (next == '*' || next == '/')) {
            ++comments;
            i += 2;
            continue;
        }
        if (at(i) == '*' && next == '/') {
            --comments;
            i += 2;
            continue;
        }
        const unsigned char ch = at(i++);
        if (comments != 0)
            continue;
        if (opened && depth == 0 && ch != '{' && ch != ';' && !isBlank(ch))
            return false;
        if (!isBlank(ch))
            last = ch;
        if (ch == ';') {
            if (prototypeMode == 0)
                return false;
            break;
        }
        if (!opened && ch != '(' && !isBlank(ch))
            return false;
        if (depth == 1 && !mayStandInParameterList(ch))
            return false;
        if (ch == '(' || ch == '[') {
            opened = true;
            ++depth;
        } else if (ch == ')' || ch == ']') {
            if (--depth < 0)
                return false;
        }
    }

    if (prototypeMode != 0 && depth != 1 && text.find(';', start) == std::string_view::npos)
        return false;
    if (!opened)
        return false;
    if (depth != 0 && last != ',')
        return false;
    return true;
}

bool isVariableDeclaration(std::string_view text, std::string_view word, long column) {
    if (outside(text, column) || column <= 1)
        return false;
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };

    // Back to the previous "," or ";", or to the line's second byte: a type
    // name must stand there. The line's first byte is never looked at.
    bool seenLetter = false;
    bool passed = false;
    for (size_t i = static_cast<size_t>(column) - 1; i >= 1; --i) {
        const unsigned char ch = at(i);
        if (isLetter(ch)) {
            seenLetter = true;
        } else if (ch == ',') {
            passed = true;
            break;
        } else if (ch == ';') {
            if (!seenLetter)
                return false;
            passed = true;
            break;
        } else if (!mayPrecedeVariableName(ch)) {
            return false;
        }
    }
    if (!passed && !seenLetter)
        return false;

    size_t i = static_cast<size_t>(column) + word.size();
    while (i < text.size() && isBlank(at(i)))
        ++i;
    if (i >= text.size())
        return false;
    const unsigned char ch = at(i);
    return ch == '=' || ch == ';' || ch == '[' || ch == ',';
}

} // namespace q32
