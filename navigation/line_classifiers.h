// Two single-line heuristics for C-like code, used by definition lookup to
// decide whether the line around an occurrence of a word defines or declares
// it. Both are pure functions of their arguments: they know nothing of
// strings, macros or the previous line, and they take any bytes.
//
// text   one line without its line end, already cut at its first "//".
// word   the word looked up; only its length matters (the caller has found it
//        at column, possibly without regard to case).
// column index in text of the word's first byte.
//
// Both reject at once when column is negative or at or past the end of text
// (an occurrence in the part of the line the caller cut off).
#pragma once

#include <string_view>

namespace q32 {

// The head of a function definition (prototypeMode 0) or a prototype
// (prototypeMode 1): only names, "*", "&", ":", "<", ">" and blanks since the
// statement's start before the word; only blanks and comments between the
// word and its "("; a parameter list of plain declarations; after it, "{" or
// ";" (";" only for a prototype). A list that goes on to the next line counts
// when the line ends with ",".
bool isFunctionHead(std::string_view text, std::string_view word, long column, int prototypeMode);

// A variable declaration: a type (some letter) before the word, back to a ","
// or ";" or the line's second byte, and "=", ";", "[" or "," after it.
bool isVariableDeclaration(std::string_view text, std::string_view word, long column);

// The word characters of both classifiers: 0-9, "_", A-Z, a-z.
constexpr bool isWordByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

} // namespace q32
