#include "navigation/definition_shapes.h"

#include "navigation/code_context.h"
#include "platform/editor.h"
#include "support/ascii.h"

#include <algorithm>

namespace q32 {
namespace {

// How far past its line an occurrence's parameter list and what follows it
// are followed.
constexpr long kFollowBytes = 16384;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isSpace(char c) {
    return isBlank(c) || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimLeft(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}
std::string_view trimRight(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && (isBlank(text[n - 1]) || text[n - 1] == '\r' || text[n - 1] == '\n'))
        --n;
    return text.substr(0, n);
}

// Whether text ends with `keyword` as a whole word.
bool endsWithWord(std::string_view text, std::string_view keyword) {
    if (text.size() < keyword.size() || text.substr(text.size() - keyword.size()) != keyword)
        return false;
    return text.size() == keyword.size() || !isWordChar(text[text.size() - keyword.size() - 1]);
}
// Whether text starts with `keyword` as a whole word.
bool startsWithWord(std::string_view text, std::string_view keyword) {
    return text.substr(0, keyword.size()) == keyword &&
           (text.size() == keyword.size() || !isWordChar(text[keyword.size()]));
}

// The text before the word and after it on its line.
std::string_view before(const Occurrence& o) {
    return o.text.substr(0, static_cast<size_t>(o.column));
}
std::string_view after(const Occurrence& o) {
    const size_t end = static_cast<size_t>(o.column) + o.word.size();
    return end < o.text.size() ? o.text.substr(end) : std::string_view();
}
// The first character after the word past blanks, or 0 at the line's end.
char nextAfter(const Occurrence& o) {
    const std::string_view rest = trimLeft(after(o));
    return rest.empty() ? 0 : rest[0];
}

// The document's bytes from `from` on, a bounded stretch of them.
class Stretch {
public:
    Stretch(const Editor& editor, long from)
        : bytes_(editor.characterPointer()), at_(from),
          end_(std::min(editor.length(), from + kFollowBytes)) {}

    bool done() const { return at_ >= end_; }
    char peek(long ahead = 0) const { return at_ + ahead < end_ ? bytes_[at_ + ahead] : 0; }
    long position() const { return at_; }

    // Steps over blanks, line ends and comments; true when a line end was
    // among them.
    bool skipSpace() {
        bool newline = false;
        while (!done()) {
            const char c = peek();
            if (isSpace(c)) {
                newline = newline || c == '\n' || c == '\r';
                ++at_;
            } else if (c == '/' && peek(1) == '*') {
                at_ += 2;
                while (!done() && !(peek() == '*' && peek(1) == '/'))
                    ++at_;
                at_ += 2;
            } else if (c == '/' && peek(1) == '/') {
                while (!done() && peek() != '\n')
                    ++at_;
            } else {
                break;
            }
        }
        return newline;
    }
    // Steps over blanks, line ends and comments as skipSpace does, and over
    // preprocessor lines among them.
    void skipSpaceAndDirectives() {
        skipSpace();
        while (!done() && peek() == '#') {
            while (!done() && peek() != '\n')
                at_ += peek() == '\\' ? 2 : 1;
            skipSpace();
        }
    }
    // Steps over one character, or over a whole string or character literal.
    void step() {
        const char quote = peek();
        ++at_;
        if (quote != '"' && quote != '\'')
            return;
        while (!done() && peek() != quote && peek() != '\n') {
            if (peek() == '\\')
                ++at_;
            ++at_;
        }
        ++at_;
    }
    // From an opening parenthesis: past its partner. False when it does not
    // close within the stretch.
    bool skipGroup() {
        int depth = 0;
        while (!done()) {
            skipSpace();
            const char c = peek();
            step();
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                return true;
            else if (c == ';' || c == '{' || c == '}')
                return false; // a list never holds these outside its own parentheses
        }
        return false;
    }

private:
    const char* bytes_;
    long at_;
    long end_;
};

// After the word: blanks, then a parameter list. Leaves the stretch past the
// list's closing parenthesis; false when there is no list or it does not end
// within reach. `list` receives the list's text.
bool passParameterList(const Occurrence& o, Stretch& s, std::string_view* list = nullptr) {
    s.skipSpace();
    if (s.peek() != '(')
        return false;
    const long open = s.position();
    if (!s.skipGroup())
        return false;
    if (list)
        *list = std::string_view(o.editor.characterPointer() + open + 1,
                                 static_cast<size_t>(s.position() - open - 2));
    return true;
}

// The first "{" or ";" outside parentheses from the stretch's position; 0
// when neither comes within reach.
char firstBraceOrSemicolon(Stretch& s) {
    while (!s.done()) {
        s.skipSpace();
        const char c = s.peek();
        if (c == '{' || c == ';')
            return c;
        if (c == '(') {
            if (!s.skipGroup())
                return 0;
            continue;
        }
        if (c == '}')
            return 0;
        s.step();
    }
    return 0;
}

// An old-style list of bare parameter names, as in "foo (a, b)", whose types
// are declared after it, each with its ";".
bool isListOfNames(std::string_view list) {
    // Line ends after a name count as blanks.
    const auto skipSpace = [](std::string_view text) {
        while (!text.empty() && isSpace(text[0]))
            text.remove_prefix(1);
        return text;
    };
    bool any = false;
    std::string_view rest = list;
    while (!rest.empty()) {
        rest = trimLeft(rest);
        size_t n = 0;
        while (n < rest.size() && isWordChar(rest[n]))
            ++n;
        if (n == 0 || rest.substr(0, n) == "void")
            return false;
        any = true;
        rest = skipSpace(rest.substr(n));
        if (rest.empty())
            break;
        if (rest[0] != ',')
            return false;
        rest.remove_prefix(1);
    }
    return any;
}

// The statement around the word on its line: from after the last ";", "{" or
// "}" before it. One that reaches further back than this is no declaration:
// it stands as "=", which no shape takes, so that a long line with many
// occurrences costs no more than its length once.
constexpr size_t kStatementReach = 4096;
std::string_view statementBefore(const Occurrence& o) {
    const std::string_view text = before(o);
    const size_t from = text.size() > kStatementReach ? text.size() - kStatementReach : 0;
    const size_t cut = text.substr(from).find_last_of(";{}");
    if (cut == std::string_view::npos)
        return from == 0 ? text : std::string_view("=");
    return text.substr(from + cut + 1);
}

bool isPreprocessorLine(const Occurrence& o) {
    const std::string_view text = trimLeft(o.text);
    return !text.empty() && text[0] == '#';
}

// ---- C family ---------------------------------------------------------------

// "#  define NAME": blanks between "#" and "define", or before "#".
bool defineWithBlanks(Occurrence& o) {
    std::string_view text = trimRight(before(o));
    if (!endsWithWord(text, "define") || text.size() == before(o).size())
        return false; // "define" and the name need blanks between them
    text = trimLeft(text.substr(0, text.size() - 6));
    if (text.empty() || text[0] != '#')
        return false;
    return trimLeft(text.substr(1)).empty();
}

// "struct NAME {", "typedef union NAME {", "enum NAME : int {", with the
// brace on the line or at the start of the next one.
bool tagDefinition(Occurrence& o) {
    const std::string_view text = trimRight(statementBefore(o));
    bool tagged = false;
    for (std::string_view keyword : {"struct", "union", "enum", "class"})
        tagged = tagged || endsWithWord(text, keyword);
    if (!tagged || !std::all_of(text.begin(), text.end(),
                                [](char c) { return isWordChar(c) || isBlank(c); }))
        return false;
    const char next = nextAfter(o);
    if (next == '{' || (next == ':' && trimLeft(after(o)).substr(0, 2) != "::"))
        return true;
    if (next != 0 && next != '/')
        return false;
    Stretch s(o.editor, o.position() + static_cast<long>(o.word.size()));
    s.skipSpaceAndDirectives();
    return s.peek() == '{';
}

// An enumerator: the first name of an entry in an enum's braces.
bool enumerator(Occurrence& o) {
    // Only blanks between the entry's start ("{", ",", or the line's) and
    // the name.
    const std::string_view text = trimRight(before(o));
    if (!text.empty() && text.back() != ',' && text.back() != '{')
        return false;
    const char next = nextAfter(o);
    if (next != 0 && next != ',' && next != '=' && next != '}' && next != '/')
        return false;
    return o.context.innermostBlock(o.position()) == BlockKind::Enumeration;
}

// "(*NAME)(" or "(*NAME)[": a pointer to a function (a variable, a member or
// a typedef) or to an array.
bool functionPointer(Occurrence& o) {
    std::string_view text = trimRight(before(o));
    if (text.empty() || text.back() != '*')
        return false;
    text = trimRight(text.substr(0, text.size() - 1));
    // A calling convention may stand before the "*", as in "(CALL *NAME)".
    std::string_view convention = text;
    while (!text.empty() && isWordChar(text.back()))
        text.remove_suffix(1);
    convention.remove_prefix(text.size());
    if (!convention.empty() && convention[0] >= '0' && convention[0] <= '9')
        return false;
    text = trimRight(text);
    if (text.empty() || text.back() != '(')
        return false;
    std::string_view rest = trimLeft(after(o));
    if (rest.empty() || rest[0] != ')')
        return false;
    rest = trimLeft(rest.substr(1));
    if (rest.empty() || (rest[0] != '(' && rest[0] != '['))
        return false;
    return !isPreprocessorLine(o) && o.context.atDefinitionLevel(o.position());
}

// "} NAME;": a typedef or a variable named after the braces of its struct,
// union or enum.
bool afterClosingBrace(Occurrence& o) {
    const std::string_view text = trimLeft(before(o));
    const char next = nextAfter(o);
    if (next != ';' && next != ',' && next != '[' && next != '=')
        return false;
    if (text.empty()) {
        // The name alone at the start of its line, the brace ending the
        // nearest line above that is neither blank nor a preprocessor line.
        std::string above;
        for (long line = o.editor.lineFromPosition(o.lineStart) - 1, tries = 0;
             line >= 0 && tries < 8; --line, ++tries) {
            above = o.editor.textRange(o.editor.positionFromLine(line),
                                       o.editor.lineEndPosition(line));
            const std::string_view code = trimLeft(above);
            if (!code.empty() && code[0] != '#')
                break;
        }
        const std::string_view closing = trimRight(above);
        if (closing.empty() || closing.back() != '}')
            return false;
    } else if (text[0] != '}' || !std::all_of(text.begin() + 1, text.end(), [](char c) {
                   return isWordChar(c) || isBlank(c) || c == '*' || c == ',' || c == '(' ||
                          c == ')';
               })) {
        return false;
    }
    return o.context.atDefinitionLevel(o.position());
}

// A function's head that the classifier's narrow rules miss: attributes or
// macros before the name, default arguments or literals in the list,
// qualifiers after it; the body's brace on the head's last line or at the
// start of the next one.
bool definitionHead(Occurrence& o) {
    if (isPreprocessorLine(o))
        return false;
    const std::string_view text = statementBefore(o);
    if (text.find_first_of("=.\"'!?+-%^|~") != std::string_view::npos)
        return false;
    Stretch s(o.editor, o.position() + static_cast<long>(o.word.size()));
    if (!passParameterList(o, s))
        return false;
    // Qualifiers and attributes on the rest of the list's last line.
    while (!s.done()) {
        const char c = s.peek();
        if (c == '{')
            break;
        if (c == '\n' || c == '\r') {
            s.skipSpace();
            if (s.peek() != '{')
                return false;
            break;
        }
        if (c == '(') {
            if (!s.skipGroup())
                return false;
        } else if (isWordChar(c) || isBlank(c) || c == '&') {
            s.step();
        } else if (c == '/' && (s.peek(1) == '*' || s.peek(1) == '/')) {
            s.skipSpace();
            if (s.peek() != '{')
                return false;
            break;
        } else {
            return false;
        }
    }
    if (s.peek() != '{')
        return false;
    return o.context.atDefinitionLevel(o.position());
}

// "typedef int NAME (int);": a typedef of a function type.
bool functionTypedef(Occurrence& o) {
    const std::string_view text = trimLeft(before(o));
    if (!startsWithWord(text, "typedef") || text.find_first_of("(){}=;") != std::string_view::npos)
        return false;
    Stretch s(o.editor, o.position() + static_cast<long>(o.word.size()));
    if (!passParameterList(o, s))
        return false;
    s.skipSpace();
    return s.peek() == ';';
}

// ---- Python -----------------------------------------------------------------

// What stands before the name on a Python definition's line: blanks, then
// the keywords.
bool pythonKeywordsBefore(const Occurrence& o, std::initializer_list<std::string_view> keywords) {
    std::string_view text = before(o);
    for (std::string_view keyword : keywords) {
        text = trimLeft(text);
        if (!startsWithWord(text, keyword))
            return false;
        text.remove_prefix(keyword.size());
        if (text.empty() || !isBlank(text[0]))
            return false;
    }
    return trimLeft(text).empty();
}

// "class NAME(Base):" and "class NAME :".
bool pythonClass(Occurrence& o) {
    const char next = nextAfter(o);
    return (next == '(' || next == ':') && pythonKeywordsBefore(o, {"class"});
}

// "async def NAME(" and "def NAME (".
bool pythonFunction(Occurrence& o) {
    return nextAfter(o) == '(' &&
           (pythonKeywordsBefore(o, {"def"}) || pythonKeywordsBefore(o, {"async", "def"}));
}

} // namespace

const std::array<DefinitionShape, 9> kDefinitionShapes = {{
    {"define with blanks", false, false, defineWithBlanks},
    {"struct, union, enum or class tag", false, false, tagDefinition},
    {"enumerator", false, false, enumerator},
    {"pointer to a function", false, false, functionPointer},
    {"name after a closing brace", false, false, afterClosingBrace},
    {"function head", false, false, definitionHead},
    {"function typedef", false, false, functionTypedef},
    {"class with bases", true, true, pythonClass},
    {"async or spaced def", true, true, pythonFunction},
}};

bool matchesDefinitionShape(Occurrence& occurrence, bool python, bool withRules) {
    for (const DefinitionShape& shape : kDefinitionShapes)
        if (shape.python == python && shape.withRules == withRules && shape.matches(occurrence))
            return true;
    return false;
}

bool headIsNoDefinition(Occurrence& o, bool insideBodies) {
    if (insideBodies && !o.context.atDefinitionLevel(o.position()))
        return true;
    Stretch s(o.editor, o.position() + static_cast<long>(o.word.size()));
    std::string_view list;
    if (!passParameterList(o, s, &list))
        return false;
    // An attribute or a macro on a line above a function's own head, as in
    // "__attribute__ ((noreturn))" over "static void" over "name (args)":
    // another name with its list comes before the "{" or ";".
    Stretch head = s;
    if (head.skipSpace()) {
        while (!head.done() && head.peek() != '{' && head.peek() != ';') {
            if (!isWordChar(head.peek())) {
                head.step();
                continue;
            }
            while (isWordChar(head.peek()))
                head.step();
            head.skipSpace();
            if (head.peek() == '(')
                return true;
        }
    }
    if (isListOfNames(list))
        return false; // an old-style definition: its declarations end in ";"
    return firstBraceOrSemicolon(s) == ';';
}

bool variableIsNoDefinition(const Occurrence& o) {
    if (isPreprocessorLine(o))
        return true;
    const std::string_view statement = trimRight(trimLeft(statementBefore(o)));
    for (std::string_view keyword : {"struct", "union", "enum", "class"})
        if (startsWithWord(statement, keyword) &&
            trimLeft(statement.substr(keyword.size())).empty() && nextAfter(o) == ';')
            return true;
    for (std::string_view keyword :
         {"return", "goto", "case", "throw", "delete", "else", "sizeof", "co_return", "co_yield"})
        if (startsWithWord(statement, keyword))
            return true;
    const auto count = [&](char c) { return std::count(statement.begin(), statement.end(), c); };
    return count('<') > count('>') || count('(') > count(')');
}

bool definesOtherName(const Occurrence& o) {
    std::string_view text = trimLeft(o.text);
    if (text.empty() || text[0] != '#')
        return false;
    text = trimLeft(text.substr(1));
    if (!startsWithWord(text, "define"))
        return false;
    text = trimLeft(text.substr(6));
    size_t n = 0;
    while (n < text.size() && isWordChar(text[n]))
        ++n;
    return text.substr(0, n) != o.word;
}

bool isPythonLocal(Occurrence& o) {
    // Only an assignment: a "def" or "class" line defines in any body.
    const std::string_view code = trimLeft(o.text);
    if (startsWithWord(code, "def") || startsWithWord(code, "class") ||
        startsWithWord(code, "async"))
        return false;
    return o.context.inPythonFunction(o.editor.lineFromPosition(o.lineStart));
}

} // namespace q32
