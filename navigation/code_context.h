// What the lexer of one document knows about the code around a position:
// whether it lies in a comment or a string, and which braces enclose it. The
// lookup asks this only at the occurrences its rules already accept, never of
// the whole text; the document is coloured up to a position before its style
// is read, where the editor has not coloured it yet.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace q32 {

class Editor;

// The kind of code a pair of braces holds, told from what stands before the
// opening brace.
enum class BlockKind {
    Scope,       // namespace, extern "C", class, struct, union: definitions may stand in it
    Enumeration, // enum: its enumerators
    Body,        // a function's body or a statement block within one
    Initializer, // "= { ... }"
};

// Whose styles a document's lexer gives.
enum class StyleSet { CFamily, Python, Php };

// Whether a style of the markup lexer is PHP's code (not its comments or
// strings, nor the markup around "<?php ... ?>").
bool isPhpCodeStyle(int style);

class CodeContext {
public:
    // `cFamily` chooses the C-family lexer's styles, else Python's.
    CodeContext(const Editor& editor, bool cFamily);
    CodeContext(const Editor& editor, StyleSet styles);

    // The lexer's style at pos, the document coloured up to there first.
    int styleAt(long pos) const;
    // Whether pos lies in a comment or a string literal.
    bool inCommentOrString(long pos) const;

    // The braces open at pos, outermost first (C family and PHP only).
    // Braces are those the lexer styles as operators, so braces in comments,
    // strings and preprocessor lines do not count. Asking in increasing order of position
    // costs one pass over the document in all; an earlier position starts the
    // count again.
    const std::vector<long>& openBracesAt(long pos);
    BlockKind blockKind(long openBrace) const;
    // Whether every brace open at pos holds a scope: a function or a
    // variable may be defined there (at file level, in a namespace, a class
    // or a struct), but not in a body or an initializer.
    bool atDefinitionLevel(long pos);
    // The kind of the innermost block open at pos; Scope at file level.
    BlockKind innermostBlock(long pos);
    // The opening brace of the outermost block open at pos that holds no
    // definitions (a function's body, an initializer), or -1 where
    // definitions may stand.
    long enclosingFunction(long pos);

    // Whether a Python line stands in a function's body: indented under a
    // "def", with no "class" between. Looks back at most kPythonReach lines.
    bool inPythonFunction(long line) const;
    static constexpr long kPythonReach = 5000;

    // The code before an opening brace that tells its kind: back to the end
    // of the statement before it, at most kHeadReach bytes.
    std::string headOf(long openBrace) const;
    static constexpr long kHeadReach = 2048;

private:
    // Each branch of an #if ... #elif ... #else ... #endif starts from the
    // braces open at the #if, so that a head written once per branch opens
    // one block; after the #endif the last branch's braces stand.
    void followDirective(const char* bytes, long at, long end);

    BlockKind blockKindOf(long openBrace) const;

    const Editor& editor_;
    StyleSet styles_;
    mutable std::unordered_map<long, BlockKind> kinds_; // by opening brace
    long scanned_ = 0; // braces are counted below this position
    std::vector<long> open_;
    std::vector<std::vector<long>> branches_; // per open #if: the braces open at it
};

} // namespace q32
