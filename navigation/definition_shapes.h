// Beyond the lookup's templates and line classifiers: the checks that reject
// a line they accept when it is plainly no definition (a comment, a call in a
// function body, a declaration), and the further shapes of definitions in
// real code that they do not know (enumerators, tags, typedefs of function
// pointers, names after a closing brace, ...). Each check looks at one
// occurrence's line and, only when the line's text already fits, asks the
// document's lexer about the code around it.
#pragma once

#include <array>
#include <string_view>

namespace q32 {

class CodeContext;
class Editor;

// One whole-word occurrence of the looked-up word.
struct Occurrence {
    const Editor& editor;
    CodeContext& context;
    std::string_view text; // its line, without the line end
    long lineStart;
    long column;
    std::string_view word;
    long position() const { return lineStart + column; }
};

// A C-family line that the function-head classifier accepts in definition
// mode, but that is a call or a declaration: it stands in a function's body
// or an initializer (`insideBodies`: only for C and C++, whose functions do
// not nest), or its parameter list ends in ";" (a prototype, also one whose
// list goes on over several lines or that ends with attributes).
bool headIsNoDefinition(Occurrence& occurrence, bool insideBodies);

// A line the variable classifier accepts in definition mode that declares
// no variable: only a tag ("struct X;", "union X;", "enum X;", "class X;");
// a statement ("return X;", "goto X;", "case X"); a comparison
// ("i < X;"); an argument or a parameter (the word within parentheses
// opened before it); a preprocessor line.
bool variableIsNoDefinition(const Occurrence& occurrence);

// A C-family line the templates accept as "#define" of a longer name that
// begins with the word ("#define NAMEX" for NAME).
bool definesOtherName(const Occurrence& occurrence);

// A Python line the templates accept as an assignment to the word, in a
// function's body: a local variable, a definition only in the file the
// lookup starts from.
bool isPythonLocal(Occurrence& occurrence);

// The further shapes. Those `withRules` count as the rules do; the others
// are tried when the rules find no definition anywhere.
struct DefinitionShape {
    const char* name;
    bool python; // a Python shape, else a C-family one
    bool withRules;
    bool (*matches)(Occurrence& occurrence);
};
extern const std::array<DefinitionShape, 9> kDefinitionShapes;

// Whether the occurrence fits one of the shapes of its language and rank.
// The caller has made sure it is not in a comment or a string.
bool matchesDefinitionShape(Occurrence& occurrence, bool python, bool withRules);

} // namespace q32
