// Whether one occurrence of a name in C-family code (C, C++, Java,
// JavaScript) or PHP is the name a statement declares or defines. The line shapes
// of the classifiers see one line; this reads the whole statement the name
// stands in, as tokens, with comments, strings and preprocessor lines left
// out by the lexer's styles: back to the ";", "{" or "}" that ends the one
// before it at the same depth, and on to the one that ends it. It runs only
// at occurrences the lookup weighs, over a bounded stretch around each.
#pragma once

#include <string_view>

namespace q32 {

struct Occurrence;

// The languages, as far as their declarations differ.
enum class CDialect { C, Java, JavaScript, Php };

// The dialect a file's extension names (C and C++ share one).
CDialect cDialectOf(std::string_view extension);

enum class StatementVerdict {
    Unsure,      // nothing the reader can tell: the classifiers decide
    Declares,    // the statement defines the name (a function with its body,
                 // a type with its braces, a variable, a field, an enumerator)
    Local,       // a variable declared in a function's body
    Prototype,   // the statement declares it without defining it
    NoDefinition, // a use: a call, an argument, a parameter, a member access,
                  // a type named in another declaration, a statement
    DataKey       // in JavaScript, the key of an object's literal holding data
                  // ("hex: true,", "utf8: {"): a definition of less weight
};

// The verdict for the occurrence. The caller weighs where a Local stands.
StatementVerdict readStatement(Occurrence& occurrence, CDialect dialect);

// In JavaScript: whether the occurrence is a quoted key of an object's
// literal, first in its entry ("'cp437': {", "\"utf8\": ..."), its quotes
// holding the name alone.
bool quotedDataKey(Occurrence& occurrence);

} // namespace q32
