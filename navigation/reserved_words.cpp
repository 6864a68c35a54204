/*
 * Decides whether a word is a keyword of a file's language by choosing one fixed word list. The
 * extension is tried first, so Java, JavaScript, PHP, SQL and C++ files get their own list
 * whatever their group. Any other extension falls back to the language group. Comparison is exact
 * for the C, C++, Java, JavaScript and Python lists, and ASCII case-insensitive for the PHP, SQL
 * and Basic ones.
 */
#include "navigation/reserved_words.h"

#include "support/ascii.h"

#include <algorithm>
#include <initializer_list>

namespace q32 {
namespace {

// C's keywords, compared in exact case. The C++ check tries this list first and then kCpp.
constexpr std::string_view kC[] = {
    "auto",     "break",    "case",    "char",     "const",          "continue", "default",
    "do",       "double",   "else",    "enum",     "extern",         "float",    "for",
    "goto",     "if",       "inline",  "int",      "long",           "register", "restrict",
    "return",   "short",    "signed",  "sizeof",   "static",         "struct",   "switch",
    "typedef",  "union",    "unsigned", "void",    "volatile",       "while",    "_Alignas",
    "_Alignof", "_Atomic",  "_Bool",   "_Complex", "_Generic",       "_Imaginary", "_Noreturn",
    "_Static_assert", "_Thread_local"};

// Beyond C's.
constexpr std::string_view kCpp[] = {
    "alignas",   "alignof",   "and",          "and_eq",      "asm",          "bitand",
    "bitor",     "bool",      "catch",        "char8_t",     "char16_t",     "char32_t",
    "class",     "co_await",  "co_return",    "co_yield",    "compl",        "concept",
    "const_cast", "consteval", "constexpr",   "constinit",   "decltype",     "delete",
    "dynamic_cast", "explicit", "export",     "false",       "friend",       "mutable",
    "namespace", "new",       "noexcept",     "not",         "not_eq",       "nullptr",
    "operator",  "or",        "or_eq",        "private",     "protected",    "public",
    "reinterpret_cast", "requires", "static_assert", "static_cast", "template", "this",
    "thread_local", "throw",  "true",         "try",         "typeid",       "typename",
    "using",     "virtual",   "wchar_t",      "xor",         "xor_eq"};

// Java, compared in exact case, so "NULL" or "Class" stay names.
constexpr std::string_view kJava[] = {
    "abstract", "assert",     "boolean",   "break",   "byte",      "case",      "catch",
    "char",     "class",      "const",     "continue", "default",  "do",        "double",
    "else",     "enum",       "extends",   "false",   "final",     "finally",   "float",
    "for",      "goto",       "if",        "implements", "import", "instanceof", "int",
    "interface", "long",      "native",    "new",     "null",      "package",   "private",
    "protected", "public",    "return",    "short",   "static",    "strictfp",  "super",
    "switch",   "synchronized", "this",    "throw",   "throws",    "transient", "true",
    "try",      "void",       "volatile",  "while"};

// JavaScript: "let", "yield", "await", "async" and "static" are not in this list, so they count as
// names.
constexpr std::string_view kJavaScript[] = {
    "break",  "case",   "catch",      "class",  "const",    "continue", "debugger",
    "default", "delete", "do",        "else",   "export",   "extends",  "false",
    "finally", "for",   "function",   "if",     "import",   "in",       "instanceof",
    "new",    "null",   "return",     "super",  "switch",   "this",     "throw",
    "true",   "try",    "typeof",     "var",    "void",     "while",    "with"};

// Any case. Only words no class, function or constant can be named.
constexpr std::string_view kPhp[] = {
    "abstract", "and",       "as",        "break",     "case",       "catch",      "class",
    "clone",    "const",     "continue",  "declare",   "default",    "do",         "echo",
    "else",     "elseif",    "empty",     "enddeclare", "endfor",    "endforeach", "endif",
    "endswitch", "endwhile", "extends",   "final",     "finally",    "fn",         "for",
    "foreach",  "function",  "global",    "goto",      "if",         "implements", "include",
    "include_once", "instanceof", "insteadof", "interface", "isset", "namespace",  "new",
    "or",       "private",   "protected", "public",    "require",    "require_once", "return",
    "static",   "switch",    "throw",     "trait",     "try",        "unset",      "use",
    "var",      "while",     "xor",       "yield"};

// Python, compared in exact case: "True" is reserved and "true" is not.
constexpr std::string_view kPython[] = {
    "False", "None",   "True",  "and",    "as",     "assert", "async",    "await",
    "break", "class",  "continue", "def", "del",    "elif",   "else",     "except",
    "finally", "for",  "from",  "global", "if",     "import", "in",       "is",
    "lambda", "nonlocal", "not", "or",    "pass",   "raise",  "return",   "try",
    "while", "with",   "yield"};

// Any case. The statements' own words, not the many names of functions and
// types a dialect adds (a column may well be called "size" or "year").
constexpr std::string_view kSql[] = {
    "alter", "and",    "as",     "begin",  "by",     "case",   "create", "declare",
    "delete", "distinct", "drop", "else",  "end",    "from",   "group",  "having",
    "if",    "inner",  "insert", "into",   "join",   "not",    "null",   "on",
    "or",    "order",  "outer",  "return", "select", "set",    "table",  "then",
    "union", "update", "values", "when",   "where",  "while"};

// Any case.
constexpr std::string_view kBasic[] = {
    "and",   "as",     "byref", "byval", "call",   "case",   "dim",    "do",
    "else",  "elseif", "end",   "exit",  "for",    "function", "gosub", "goto",
    "if",    "let",    "loop",  "next",  "not",    "or",     "private", "public",
    "return", "select", "set",  "sub",   "then",   "wend",   "while"};

// A linear scan in which the length test rejects most entries before any byte is compared. With
// anyCase both sides go through asciiLower, so "SELECT" matches "select".
template <std::size_t N>
bool holds(const std::string_view (&words)[N], std::string_view word, bool anyCase) {
    return std::any_of(std::begin(words), std::end(words), [&](std::string_view w) {
        return w.size() == word.size() &&
               std::equal(w.begin(), w.end(), word.begin(), [&](char a, char b) {
                   return anyCase ? asciiLower(a) == asciiLower(b) : a == b;
               });
    });
}

// Only the extension's bytes are lowered, so each listed name must be lower case: ".HPP" matches
// ".hpp". An empty extension matches no name and leaves the choice to the group.
bool isOneOf(std::string_view extension, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
        return name.size() == extension.size() &&
               std::equal(name.begin(), name.end(), extension.begin(),
                          [](char a, char b) { return a == asciiLower(b); });
    });
}

} // namespace

bool isReservedWord(std::string_view word, LanguageGroup group, std::string_view extension) {
    // An empty word is never reserved, whatever the language.
    if (word.empty())
        return false;
    if (isOneOf(extension, {".java"}))
        return holds(kJava, word, false);
    if (isOneOf(extension, {".js", ".mjs", ".cjs"}))
        return holds(kJavaScript, word, false);
    if (isOneOf(extension, {".php"}))
        return holds(kPhp, word, true);
    if (isOneOf(extension, {".sql"}))
        return holds(kSql, word, true);
    // The C++ extensions. ".h" is not among them, so a plain header goes by its group below.
    if (isOneOf(extension, {".cpp", ".cxx", ".cc", ".cp", ".c++", ".hh", ".hpp", ".hxx", ".h++",
                            ".ipp", ".tcc", ".inl"}))
        return holds(kC, word, false) || holds(kCpp, word, false);
    // Only extensions not listed above reach this switch: ".c", ".h" or ".py" take the list that
    // the group gives.
    switch (group) {
    case LanguageGroup::CFamily:
        // C, and headers shared with C++: C's words alone, since C code
        // names its variables "new", "class" or "this" freely.
        return holds(kC, word, false);
    case LanguageGroup::Python:
        return holds(kPython, word, false);
    case LanguageGroup::Basic:
        return holds(kBasic, word, true);
    // Markup and other languages have no list, so any word may be looked up.
    case LanguageGroup::Markup:
    case LanguageGroup::Other:
        return false;
    }
    // Reached only for a group value outside the listed enumerators.
    return false;
}

} // namespace q32
