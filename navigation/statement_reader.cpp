#include "navigation/statement_reader.h"

#include "navigation/code_context.h"
#include "navigation/definition_shapes.h"
#include "platform/editor.h"
#include "support/ascii.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

// How far around the occurrence a statement is read: so many bytes of code,
// and back over comments (Java's and PHP's documentation comments run long)
// at most so many bytes in all.
constexpr long kReach = 4096;
constexpr long kReachOverComments = 65536;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

// What the C-family lexer's style says of a byte: code, part of a string or
// character literal, or to be passed over (a comment, a preprocessor line,
// code the preprocessor leaves out).
enum class ByteKind { Code, Literal, Passed };
// PHP's styles within the markup lexer: the markup around the code is
// passed over.
ByteKind kindOfPhpStyle(int style) {
    if (isPhpCodeStyle(style))
        return ByteKind::Code;
    switch (style) {
    case 104: // variable within a string
    case 119: // string
    case 120: // single-quoted string
    case 126: // variable in a string
        return ByteKind::Literal;
    default:
        return ByteKind::Passed;
    }
}
ByteKind kindOfStyle(int style) {
    if (style & 0x40)
        return ByteKind::Passed;
    switch (style & 0x3F) {
    case 1:
    case 2:
    case 3:
    case 9: // preprocessor
    case 15:
    case 17:
    case 18:
    case 23:
    case 24:
    case 26:
        return ByteKind::Passed;
    case 6:
    case 7:
    case 12:
    case 13:
    case 14:
    case 20:
    case 21:
    case 22:
    case 27:
        return ByteKind::Literal;
    default:
        return ByteKind::Code;
    }
}

struct Token {
    enum Kind { Word, Punct, Number, Literal } kind;
    std::string_view text;
    bool is(std::string_view t) const { return kind != Literal && text == t; }
    bool word() const { return kind == Word; }
};
using Tokens = std::vector<Token>;

class Reader {
public:
    Reader(const Editor& editor, bool php)
        : editor_(editor), bytes_(editor.characterPointer()), php_(php) {}

    ByteKind kindAt(long pos) const {
        const int style =
            static_cast<int>(editor_.send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
        return php_ ? kindOfPhpStyle(style) : kindOfStyle(style);
    }
    char at(long pos) const { return bytes_[pos]; }
    std::string_view text(long from, long to) const {
        return std::string_view(bytes_ + from, static_cast<size_t>(to - from));
    }

    // The tokens of [from, to): words, numbers, literals (one token for a
    // run of literal bytes) and punctuation, "::", "->", "=>", "&&", "...",
    // "[[" and "]]" taken whole.
    Tokens tokens(long from, long to) const {
        Tokens list;
        long i = from;
        while (i < to) {
            const ByteKind kind = kindAt(i);
            const char c = bytes_[i];
            if (kind == ByteKind::Passed || c == ' ' || c == '\t' || c == '\r' || c == '\n' ||
                c == '\f' || c == '\v' || c == '\\') {
                ++i;
                continue;
            }
            long j = i + 1;
            Token::Kind tokenKind = Token::Punct;
            if (kind == ByteKind::Literal) {
                while (j < to && kindAt(j) == ByteKind::Literal)
                    ++j;
                tokenKind = Token::Literal;
            } else if (isWordChar(c) || c == '$') {
                while (j < to && (isWordChar(bytes_[j]) || bytes_[j] == '$') &&
                       kindAt(j) == ByteKind::Code)
                    ++j;
                tokenKind = c >= '0' && c <= '9' ? Token::Number : Token::Word;
            } else {
                for (std::string_view pair : {"::", "->", "=>", "&&", "...", "[[", "]]"})
                    if (i + static_cast<long>(pair.size()) <= to &&
                        std::string_view(bytes_ + i, pair.size()) == pair) {
                        j = i + static_cast<long>(pair.size());
                        break;
                    }
            }
            list.push_back({tokenKind, std::string_view(bytes_ + i, static_cast<size_t>(j - i))});
            i = j;
        }
        return list;
    }

private:
    const Editor& editor_;
    const char* bytes_;
    bool php_;
};

bool oneOf(const Token& token, std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts)
        if (token.is(text))
            return true;
    return false;
}

// Words that begin a statement that declares nothing.
bool isStatementKeyword(const Token& token) {
    return oneOf(token, {"return", "goto", "case", "throw", "delete", "else", "sizeof", "if",
                         "while", "for", "switch", "do", "co_return", "co_yield", "co_await",
                         "yield", "await", "typeof", "instanceof", "package", "import", "export",
                         "default", "break", "continue", "assert", "new", "use", "echo",
                         "print", "require", "require_once", "include", "include_once",
                         "unset", "isset", "global", "namespace"});
}

// The index of the token after the group that opens at `open` ("(", "[", "{" or
// "<"), or past tokens.size() when it does not close.
size_t pastGroup(const Tokens& tokens, size_t open) {
    const std::string_view opening = tokens[open].text;
    const std::string_view closing = opening == "("   ? ")"
                                     : opening == "[" ? "]"
                                     : opening == "{" ? "}"
                                                      : ">";
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Literal)
            continue;
        if (tokens[i].text == opening)
            ++depth;
        else if (tokens[i].text == closing && --depth == 0)
            return i + 1;
        else if (opening == "<" && oneOf(tokens[i], {";", "{", "}", "="}))
            return tokens.size() + 1;
    }
    return tokens.size() + 1;
}

// Whether the tokens before a name, from a statement's start, can be the
// qualifiers and type of a declaration of it: words, "::", "*", "&", template
// and array brackets, annotations and attribute groups; no operator, no
// assignment, no member access, no statement keyword first.
bool declarationLike(const Tokens& pre) {
    if (pre.empty() || isStatementKeyword(pre.front()))
        return false;
    bool typeWord = false;
    for (size_t i = 0; i < pre.size(); ++i) {
        const Token& t = pre[i];
        if (t.kind == Token::Literal) {
            // extern "C" int f(...)
            if (i > 0 && pre[i - 1].is("extern"))
                continue;
            return false;
        }
        if (t.word()) {
            typeWord = true;
            continue;
        }
        if (t.kind == Token::Number)
            return false;
        if (oneOf(t, {"*", "&", "&&", "::", "~", "...", "]]", "]", "@", "?", ">", ","}))
            continue;
        // Java's qualified names: "TreeMap.Entry<K,V> name".
        if (t.is(".") && i > 0 && pre[i - 1].word() && i + 1 < pre.size() && pre[i + 1].word())
            continue;
        if (t.is("[[") || t.is("<") || (t.is("[") && i + 1 < pre.size() && pre[i + 1].is("]"))) {
            size_t past = i + 1;
            if (t.is("[[")) {
                while (past < pre.size() && !pre[past].is("]]"))
                    ++past;
                ++past;
            } else {
                past = pastGroup(pre, i);
            }
            if (past > pre.size())
                return false;
            i = past - 1;
            continue;
        }
        if (t.is("(")) {
            // An attribute, an annotation's arguments or a macro's, after a
            // word: __attribute__((x)), @Ann(x), EXPORT(int).
            if (i == 0 || !pre[i - 1].word())
                return false;
            const size_t past = pastGroup(pre, i);
            if (past > pre.size())
                return false;
            i = past - 1;
            continue;
        }
        return false;
    }
    return typeWord;
}

// Whether the statement's tokens hold `keyword` outside every group.
bool holdsKeyword(const Tokens& tokens, std::string_view keyword) {
    return std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) { return t.is(keyword); });
}

// The class-like keywords that name a type they open.
bool isTypeKeyword(const Token& t, CDialect dialect) {
    if (oneOf(t, {"class", "struct", "union", "enum"}))
        return true;
    if (dialect == CDialect::Java)
        return oneOf(t, {"interface", "record"});
    if (dialect == CDialect::C)
        return t.is("namespace");
    if (dialect == CDialect::Php)
        return oneOf(t, {"interface", "trait"});
    return false;
}

// The name follows a class-like keyword: "class LEVELDB_EXPORT Options {",
// "struct A::Inner {", "public abstract class E<T> extends F {".
StatementVerdict typeHead(const Tokens& pre, const Tokens& post, CDialect dialect) {
    // The last type keyword, and only words, "::" and attribute groups
    // between it and the name.
    size_t k = pre.size();
    for (size_t i = pre.size(); i-- > 0;)
        if (isTypeKeyword(pre[i], dialect)) {
            k = i;
            break;
        }
    if (k == pre.size())
        return StatementVerdict::Unsure;
    for (size_t i = k + 1; i < pre.size(); ++i) {
        const Token& t = pre[i];
        if (oneOf(t, {"extends", "implements", "permits"}))
            return StatementVerdict::NoDefinition; // a base of the type defined
        if (t.word() || t.is("::"))
            continue;
        if (t.is("[[")) {
            while (i < pre.size() && !pre[i].is("]]"))
                ++i;
            continue;
        }
        if (t.is("(") && i > 0 && pre[i - 1].word()) {
            const size_t past = pastGroup(pre, i);
            if (past >= pre.size())
                return StatementVerdict::Unsure;
            i = past - 1;
            continue;
        }
        return StatementVerdict::Unsure;
    }
    // Before the keyword: qualifiers, annotations, a template head.
    if (k > 0 && isStatementKeyword(pre.front()) && !pre.front().is("export"))
        return StatementVerdict::NoDefinition;
    // Before the keyword: "friend", or an assignment ("x = class {"), but
    // not the arguments of an annotation ("@Deprecated(since=\"9\")").
    int depth = 0;
    for (size_t i = 0; i < k; ++i) {
        if (pre[i].is("("))
            ++depth;
        else if (pre[i].is(")"))
            depth = std::max(0, depth - 1);
        else if (pre[i].is("friend") || (pre[i].is("=") && depth == 0))
            return StatementVerdict::NoDefinition;
    }
    if (post.empty())
        return StatementVerdict::Unsure;
    const Token& next = post.front();
    if (next.is("{") || next.is(":") || oneOf(next, {"final", "extends", "implements", "permits",
                                                     "sealed"}))
        return StatementVerdict::Declares;
    if (next.is("<")) {
        if (dialect != CDialect::C)
            return StatementVerdict::Declares; // "class E<T> {"
        // The template's definition for some arguments: "struct hash<bool> {",
        // "struct X<T, false> : Y {".
        const size_t past = pastGroup(post, 0);
        if (past >= post.size())
            return StatementVerdict::Unsure;
        if (post[past].is("{") || post[past].is(":") || post[past].is("final"))
            return StatementVerdict::Declares;
        if (post[past].is(";") && k + 1 == pre.size())
            return StatementVerdict::Prototype;
        return StatementVerdict::Unsure;
    }
    if (next.is("(") && dialect == CDialect::Java && pre[k].is("record"))
        return StatementVerdict::Declares;
    // Right after the keyword: a forward declaration, or the type of another
    // declaration ("struct stat st;" for stat). With more between them the
    // name may be the variable: the declaration's rules decide.
    if (k + 1 < pre.size())
        return StatementVerdict::Unsure;
    if (next.is(";"))
        return StatementVerdict::Prototype;
    if (next.word() || next.is("*") || next.is("&"))
        return StatementVerdict::NoDefinition;
    return StatementVerdict::Unsure;
}

// After a parameter list: qualifiers, then what ends the head.
enum class HeadEnd { Body, Semicolon, Initializers, Other };
HeadEnd headEnd(const Tokens& post, size_t from, CDialect dialect) {
    for (size_t i = from; i < post.size(); ++i) {
        const Token& t = post[i];
        if (t.is("{"))
            return HeadEnd::Body;
        if (t.is(";"))
            return HeadEnd::Semicolon;
        if (t.is(":") && dialect == CDialect::C)
            return HeadEnd::Initializers;
        if (t.is("=") && dialect == CDialect::C) {
            // = 0, = default, = delete
            if (i + 1 < post.size() && oneOf(post[i + 1], {"0", "default", "delete"}))
                return HeadEnd::Semicolon;
            return HeadEnd::Other;
        }
        if (t.word() || oneOf(t, {"&", "&&", "::", "*", ",", "->", "<", ">", "[[", "]]", "."}))
            continue; // const, noexcept, override, throws X, Y, -> T, attributes
        if (t.is("(") || t.is("[")) {
            const size_t past = pastGroup(post, i);
            if (past >= post.size())
                return HeadEnd::Other;
            i = past - 1;
            continue;
        }
        return HeadEnd::Other;
    }
    return HeadEnd::Other;
}

// The brace that the one at `close` closes, or -1 when it is not within
// reach.
long openingBrace(const Reader& reader, long close, long low) {
    int depth = 0;
    for (long i = close; i >= low; --i) {
        if (reader.kindAt(i) != ByteKind::Code)
            continue;
        const char c = reader.at(i);
        if (c == '}')
            ++depth;
        else if (c == '{' && --depth == 0)
            return i;
    }
    return -1;
}

// Whether the parenthesis at `at` stands within another pair: a parameter
// list holding a pointer to a function, say.
bool withinParentheses(const Reader& reader, long at, long low) {
    int depth = 0;
    for (long i = at - 1; i >= low; --i) {
        if (reader.kindAt(i) != ByteKind::Code)
            continue;
        const char c = reader.at(i);
        if (c == ')' || c == ']')
            ++depth;
        else if ((c == '(' || c == '[') && depth-- == 0)
            return true;
        else if (depth == 0 && (c == ';' || c == '{' || c == '}'))
            return false;
    }
    return false;
}

// A variable (or a pointer, a property) declared at the occurrence: a
// function's local when it stands in a body.
StatementVerdict variableAt(Occurrence& o) {
    return o.context.innermostBlock(o.position()) == BlockKind::Body ? StatementVerdict::Local
                                                                      : StatementVerdict::Declares;
}

// PHP: functions, constants, properties and the types; "::" before a name
// reaches a member of a class.
StatementVerdict phpStatement(Occurrence& o, const Tokens& pre, const Tokens& post) {
    const long word = o.position();
    const Token* last = pre.empty() ? nullptr : &pre.back();
    if (last && (last->is("function") ||
                 (last->is("&") && pre.size() >= 2 && pre[pre.size() - 2].is("function"))))
        return StatementVerdict::Declares;
    if (last && last->is("::"))
        return StatementVerdict::NoDefinition;
    if (last && last->is("const"))
        return StatementVerdict::Declares;
    if (last && last->is("$")) {
        // A property: "public ?Foo $x = null;", "var $x;", "protected static
        // array $x;" in a class's braces.
        const bool modified = std::any_of(pre.begin(), pre.end(), [](const Token& t) {
            return oneOf(t, {"public", "private", "protected", "var", "static", "readonly"});
        });
        const bool typed = std::all_of(pre.begin(), pre.end() - 1, [](const Token& t) {
            return t.word() || oneOf(t, {"?", "|", "&"});
        });
        if (modified && typed && !post.empty() && oneOf(post[0], {";", "=", ","}))
            return variableAt(o);
        // "$x = ..." where a script's statements stand (a template's
        // variables), or a function's local.
        if (pre.size() == 1 && !post.empty() && post[0].is("="))
            return o.context.openBracesAt(word).empty() ? StatementVerdict::Declares
                                                        : variableAt(o) == StatementVerdict::Local
                                                            ? StatementVerdict::Local
                                                            : StatementVerdict::Unsure;
        return StatementVerdict::NoDefinition;
    }
    return StatementVerdict::Unsure;
}

} // namespace

bool quotedDataKey(Occurrence& o) {
    const Editor& editor = o.editor;
    const long word = o.position();
    const long wordEnd = word + static_cast<long>(o.word.size());
    const long length = editor.length();
    if (word == 0 || wordEnd >= length)
        return false;
    const Reader reader(editor, false);
    const char quote = reader.at(word - 1);
    if ((quote != '"' && quote != '\'') || reader.at(wordEnd) != quote ||
        reader.kindAt(word) != ByteKind::Literal || reader.kindAt(word - 1) != ByteKind::Literal ||
        reader.kindAt(wordEnd) != ByteKind::Literal)
        return false;
    // A colon after the closing quote, a brace or a comma before the
    // opening one, comments and blanks between.
    const auto blank = [&](long i) {
        const char c = reader.at(i);
        return reader.kindAt(i) == ByteKind::Passed || c == ' ' || c == '\t' || c == '\r' ||
               c == '\n';
    };
    long after = wordEnd + 1;
    const long afterLimit = std::min(length, after + 256);
    while (after < afterLimit && blank(after))
        ++after;
    if (after >= afterLimit || reader.at(after) != ':' || reader.kindAt(after) != ByteKind::Code)
        return false;
    long before = word - 2;
    const long beforeLimit = std::max(0L, before - kReachOverComments);
    while (before >= beforeLimit && blank(before))
        --before;
    if (before < beforeLimit || reader.kindAt(before) != ByteKind::Code ||
        (reader.at(before) != '{' && reader.at(before) != ','))
        return false;
    return o.context.innermostBlock(word) == BlockKind::Initializer;
}

CDialect cDialectOf(std::string_view extension) {
    if (equalsIgnoringCase(extension, ".java"))
        return CDialect::Java;
    if (equalsIgnoringCase(extension, ".php"))
        return CDialect::Php;
    for (std::string_view js : {".js", ".mjs", ".cjs"})
        if (equalsIgnoringCase(extension, js))
            return CDialect::JavaScript;
    return CDialect::C;
}

StatementVerdict readStatement(Occurrence& o, CDialect dialect) {
    const Editor& editor = o.editor;
    const long word = o.position();
    const long wordEnd = word + static_cast<long>(o.word.size());
    const long length = editor.length();
    long low = std::max(0L, word - kReachOverComments);
    const long high = std::min(length, wordEnd + kReach);
    // Styles as far as the statement may reach.
    o.context.styleAt(high - 1);
    const Reader reader(editor, dialect == CDialect::Php);
    if (reader.kindAt(word) != ByteKind::Code)
        return StatementVerdict::Unsure; // a comment, a string, a preprocessor line

    // Back to the statement's start, or to the parenthesis the name stands in.
    long start = -1;
    long nestedAt = -1;
    int depth = 0;
    long code = 0;
    char next = 0; // the code character after the one at i, blanks passed
    for (long i = word - 1; i >= low; --i) {
        if (reader.kindAt(i) != ByteKind::Code)
            continue;
        if (++code > kReach) {
            low = i + 1;
            break;
        }
        const char c = reader.at(i);
        const char after = next;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            next = c;
        if (c == ')' || c == ']') {
            ++depth;
        } else if (c == '(' || c == '[') {
            if (depth == 0) {
                nestedAt = i;
                break;
            }
            --depth;
        } else if (depth == 0 && c == '}') {
            // The braces of an initializer are a value within the statement
            // ("var a = {}, b;"); others end the statement before. Only one
            // followed by a comma is looked at more closely.
            const long open = after == ',' ? openingBrace(reader, i, low) : -1;
            if (open < 0 || o.context.blockKind(open) != BlockKind::Initializer) {
                start = i + 1;
                break;
            }
            i = open;
        } else if (depth == 0 && (c == ';' || c == '{')) {
            start = i + 1;
            break;
        }
    }
    if (start < 0 && nestedAt < 0) {
        if (low > 0)
            return StatementVerdict::Unsure; // too far back to tell
        start = 0;
    }

    // On to the statement's end.
    long end = high;
    depth = 0;
    for (long i = wordEnd; i < high; ++i) {
        if (reader.kindAt(i) != ByteKind::Code)
            continue;
        const char c = reader.at(i);
        if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            // Within parentheses the statement goes on past their end.
            if (--depth < 0 && nestedAt < 0) {
                end = i + 1;
                break;
            }
        } else if (depth <= 0 && (c == ';' || c == '{' || c == '}')) {
            end = i + 1;
            break;
        }
    }
    const Tokens post = reader.tokens(wordEnd, end);

    if (nestedAt >= 0) {
        // Within parentheses or brackets: an argument, a parameter or a
        // condition, but for a pointer to a function and, in JavaScript, a
        // named function expression.
        const Tokens inner = reader.tokens(nestedAt + 1, word);
        if (dialect == CDialect::JavaScript && !inner.empty() &&
            (inner.back().is("function") ||
             (inner.size() >= 2 && inner.back().is("*") && inner[inner.size() - 2].is("function"))))
            return StatementVerdict::Declares;
        if (reader.at(nestedAt) != '(') {
            // Within brackets: an index, or an array's values; but the names
            // of a destructuring declaration ("const [a, b] =", "auto [x, y]").
            long before = nestedAt - 1;
            while (before >= low && reader.kindAt(before) == ByteKind::Code &&
                   (reader.at(before) == ' ' || reader.at(before) == '\t'))
                --before;
            long wordStart = before;
            while (wordStart >= low && isWordChar(reader.at(wordStart)))
                --wordStart;
            const std::string_view keyword = reader.text(wordStart + 1, before + 1);
            if (keyword == "var" || keyword == "let" || keyword == "const" || keyword == "auto")
                return StatementVerdict::Unsure;
            return StatementVerdict::NoDefinition;
        }
        // "(*name)(", "(CALL *name)[", "(Class::*name)(", its list on this
        // line or the next.
        if (!inner.empty() && inner.back().is("*") && post.size() >= 2 && post[0].is(")") &&
            (post[1].is("(") || post[1].is("[")) &&
            std::all_of(inner.begin(), inner.end(),
                        [](const Token& t) { return t.word() || t.is("::") || t.is("*"); }) &&
            !withinParentheses(reader, nestedAt, low))
            return variableAt(o);
        // What stands before the parenthesis: a name or a closing one makes
        // it a list (a call's, a head's).
        long before = nestedAt - 1;
        while (before >= low && (reader.at(before) == ' ' || reader.at(before) == '\t' ||
                                 reader.at(before) == '\n' || reader.at(before) == '\r'))
            --before;
        if (before >= low && (isWordChar(reader.at(before)) || reader.at(before) == ')'))
            return StatementVerdict::NoDefinition;
        return StatementVerdict::Unsure;
    }

    Tokens pre = reader.tokens(start, word);
    // C++'s access labels ("public:") stand before the declarations they
    // cover, within one statement.
    while (pre.size() >= 2 && oneOf(pre[0], {"public", "private", "protected"}) &&
           pre[1].is(":"))
        pre.erase(pre.begin(), pre.begin() + 2);
    // A template's head says nothing of what the statement declares, and
    // its defaults ("typename _Tr = traits<_Key>") are no assignment.
    for (size_t i = 0; i + 1 < pre.size();) {
        if (!pre[i].is("template") || !pre[i + 1].is("<")) {
            ++i;
            continue;
        }
        int angle = 0;
        size_t j = i + 1;
        for (; j < pre.size(); ++j) {
            if (pre[j].is("<"))
                ++angle;
            else if (pre[j].is(">") && --angle == 0)
                break;
        }
        if (j >= pre.size())
            break;
        pre.erase(pre.begin() + static_cast<long>(i), pre.begin() + static_cast<long>(j) + 1);
    }
    const Token* last = pre.empty() ? nullptr : &pre.back();

    // A member reached through an object: a use, but for JavaScript's
    // "obj.name = function", "X.prototype.name = (a) => ...".
    if (last && (last->is(".") || last->is("->"))) {
        if (dialect == CDialect::JavaScript && !post.empty() && post[0].is("=") &&
            post.size() >= 2 &&
            (post[1].is("function") || post[1].is("async") || post[1].is("class") ||
             (post[1].is("(") && holdsKeyword(post, "=>"))))
            return StatementVerdict::Declares;
        // "X.prototype.name = ...", "exports.name = ...": a member defined
        // whatever its value.
        // An export of a name defined elsewhere ("exports.save = save;")
        // defines nothing.
        const bool exports = (pre.size() == 2 && pre[0].is("exports")) ||
                             (pre.size() == 4 && pre[0].is("module") && pre[2].is("exports"));
        const bool alias = post.size() >= 2 && post[1].word() &&
                           (post.size() == 2 || post[2].is(";") || post[2].is("}"));
        if (dialect == CDialect::JavaScript && !post.empty() && post[0].is("=") &&
            pre.size() >= 2 && (pre[pre.size() - 2].is("prototype") || (exports && !alias)))
            return StatementVerdict::Declares;
        return StatementVerdict::NoDefinition;
    }
    // "new X", and a destructor's "~X": the class is defined elsewhere.
    if (last && (last->is("new") || last->is("~")))
        return StatementVerdict::NoDefinition;
    // A named function expression, wherever it stands ("return function
    // name(", "x = function name(").
    if (dialect == CDialect::JavaScript && last &&
        (last->is("function") ||
         (last->is("*") && pre.size() >= 2 && pre[pre.size() - 2].is("function"))))
        return StatementVerdict::Declares;
    if (!pre.empty() && isStatementKeyword(pre.front()) &&
        !(dialect == CDialect::JavaScript && pre.front().is("export")) &&
        !(pre.front().is("default") && dialect == CDialect::JavaScript))
        return StatementVerdict::NoDefinition;

    // A constructor's member initialisers: ") : data_(d), size_(n) {".
    for (size_t i = 1; i < pre.size(); ++i)
        if (pre[i].is(":") && pre[i - 1].is(")") && dialect == CDialect::C)
            return StatementVerdict::NoDefinition;

    if (const StatementVerdict type = typeHead(pre, post, dialect);
        type != StatementVerdict::Unsure)
        return type;

    if (dialect == CDialect::Php)
        return phpStatement(o, pre, post);

    // JavaScript's own declarations.
    if (dialect == CDialect::JavaScript) {
        if (last && (last->is("function") || (last->is("*") && pre.size() >= 2 &&
                                              pre[pre.size() - 2].is("function"))))
            return StatementVerdict::Declares;
        if (last && oneOf(*last, {"var", "let", "const"}))
            return variableAt(o);
        // Later names of one "var a = 1, b = 2, c;": after a comma outside
        // every group.
        const size_t lead = !pre.empty() && pre.front().is("export") ? 1 : 0;
        if (last && last->is(",") && pre.size() > lead &&
            oneOf(pre[lead], {"var", "let", "const"}) &&
            !post.empty() && oneOf(post[0], {"=", ",", ";"}))
            return variableAt(o);
        if (!post.empty() && post[0].is("=") && post.size() >= 2 &&
            (post[1].is("function") || post[1].is("class") ||
             (post[1].is("async") && post.size() >= 3 && post[2].is("function"))))
            return StatementVerdict::Declares;
        if (!post.empty() && post[0].is("(")) {
            // A method: "name(a) {", "static async name() {", "get name() {";
            // in an object's literal after the comma that ends the entry
            // before ("}, name() {").
            const size_t lead = !pre.empty() && pre.front().is(",") ? 1 : 0;
            const bool modifiersOnly =
                std::all_of(pre.begin() + static_cast<long>(lead), pre.end(), [](const Token& t) {
                    return oneOf(t, {"static", "async", "get", "set", "*", "export", "default"});
                });
            const size_t past = pastGroup(post, 0);
            if (modifiersOnly && past < post.size() && post[past].is("{"))
                return o.context.innermostBlock(word) == BlockKind::Body
                           ? StatementVerdict::NoDefinition
                           : StatementVerdict::Declares;
            return StatementVerdict::NoDefinition;
        }
        // An object's member: "name: function (", "name: (a) => ...".
        if (!post.empty() && post[0].is(":") && (pre.empty() || last->is(",")) &&
            post.size() >= 2 &&
            (post[1].is("function") || (post[1].is("async") && post.size() >= 3) ||
             (post[1].is("(") && holdsKeyword(post, "=>"))) &&
            o.context.innermostBlock(word) == BlockKind::Initializer)
            return StatementVerdict::Declares;
        // A class's field: "name = 1;", "static name;".
        if (!post.empty() && oneOf(post[0], {"=", ";"}) &&
            std::all_of(pre.begin(), pre.end(), [](const Token& t) { return t.is("static"); }) &&
            o.context.innermostBlock(word) == BlockKind::Scope &&
            o.context.enclosingFunction(word) < 0 &&
            !o.context.openBracesAt(word).empty())
            return StatementVerdict::Declares;
        // A key holding data, first in its entry.
        if (!post.empty() && post[0].is(":") && (pre.empty() || last->is(",")) &&
            post.size() >= 2 && o.context.innermostBlock(word) == BlockKind::Initializer)
            return StatementVerdict::DataKey;
        // What the line shapes take for a variable but declares none: a value
        // in an object ("charset: charset,"), an assignment, an argument.
        if (!post.empty() && oneOf(post[0], {"=", ",", ";", "[", ")", "}"}))
            return StatementVerdict::NoDefinition;
        return StatementVerdict::Unsure;
    }

    // Within the braces of an initializer: values, not declarations.
    if (o.context.innermostBlock(word) == BlockKind::Initializer)
        return StatementVerdict::NoDefinition;

    // An enumerator: first in its entry of an enum's braces.
    if ((pre.empty() || pre.back().is(",")) && !post.empty() &&
        oneOf(post[0], {",", "=", "}", "(", "{", ";"}) &&
        o.context.innermostBlock(word) == BlockKind::Enumeration)
        return StatementVerdict::Declares;

    if (post.empty())
        return StatementVerdict::Unsure;

    // A function's head.
    if (post[0].is("(")) {
        const size_t past = pastGroup(post, 0);
        if (past >= post.size())
            return StatementVerdict::Unsure;
        const HeadEnd ends = headEnd(post, past, dialect);
        if (pre.empty()) {
            // Only a constructor's head has no type before its name (or, in
            // old C, a function's that returns int): a call otherwise.
            if (ends == HeadEnd::Semicolon || ends == HeadEnd::Other)
                return StatementVerdict::NoDefinition;
            return StatementVerdict::Unsure;
        }
        if (!declarationLike(pre))
            return StatementVerdict::NoDefinition;
        switch (ends) {
        case HeadEnd::Body:
        case HeadEnd::Initializers:
            return StatementVerdict::Declares;
        case HeadEnd::Semicolon:
            // Java's abstract and interface methods have no body and no
            // other declaration.
            return dialect == CDialect::Java ? StatementVerdict::Declares
                                             : StatementVerdict::Prototype;
        case HeadEnd::Other:
            return StatementVerdict::Unsure;
        }
    }

    // A variable, a field, a typedef's name, a bit-field.
    if (oneOf(post[0], {";", ",", "=", "[", ":", "{"}) && !post[0].is("::")) {
        if (pre.empty())
            return StatementVerdict::Unsure;
        // Later declarators of one statement: "int a, *b = 0, c;".
        size_t first = 0;
        int angle = 0;
        for (size_t i = 0; i < pre.size(); ++i) {
            if (pre[i].is("<"))
                ++angle;
            else if (pre[i].is(">"))
                --angle;
            else if (pre[i].is("(") || pre[i].is("[") || pre[i].is("{")) {
                const size_t past = pastGroup(pre, i);
                if (past > pre.size())
                    return StatementVerdict::Unsure;
                i = past - 1;
            } else if (pre[i].is(",") && angle <= 0) {
                first = first == 0 ? i : first;
            }
        }
        Tokens head(pre.begin(), pre.begin() + static_cast<long>(first ? first : pre.size()));
        if (first) {
            // The first declarator: its type and name, without its
            // initialiser.
            const auto assign =
                std::find_if(head.begin(), head.end(), [](const Token& t) { return t.is("="); });
            head.erase(assign, head.end());
            if (head.size() < 2 || !head.back().word())
                return StatementVerdict::NoDefinition;
        }
        if (!declarationLike(head))
            return StatementVerdict::NoDefinition;
        if (post[0].is(":") && dialect == CDialect::C &&
            !(post.size() >= 2 && (post[1].kind == Token::Number || post[1].word())))
            return StatementVerdict::Unsure;
        if (post[0].is("{") && dialect != CDialect::C)
            return StatementVerdict::Unsure;
        if (holdsKeyword(head, "extern"))
            return StatementVerdict::Prototype;
        // "using name = type;" (after a template head too) names a type;
        // "using ns::name;" names one declared elsewhere.
        if (head.back().is("using") && post[0].is("="))
            return StatementVerdict::Declares;
        // Anywhere in the head: a macro with no ";" may stand before it
        // ("_GLIBCXX_BEGIN_NAMESPACE_VERSION using std::size_t;").
        if (holdsKeyword(head, "using") || holdsKeyword(head, "friend"))
            return StatementVerdict::NoDefinition;
        return variableAt(o);
    }
    return StatementVerdict::Unsure;
}

} // namespace q32
