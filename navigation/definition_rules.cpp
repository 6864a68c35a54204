#include "navigation/definition_rules.h"

#include "navigation/code_context.h"
#include "navigation/definition_shapes.h"
#include "navigation/line_classifiers.h"
#include "platform/editor.h"
#include "support/line_text.h"

#include <algorithm>
#include <initializer_list>

namespace q32 {

const std::array<const char*, 14> kLookupTemplates = {
    "%WORD%:$",                         // 1  C family, markup
    "#define[\t ]*%WORD%",              // 2  C family, markup
    "define[\t ]*[(][\"]%WORD%",        // 3  markup
    ".*function[\t ]*%WORD%[\t ]*[(]",  // 4  markup
    ".*class[\t ]*%WORD%",              // 5  markup
    ".*function.*",                     // 6  markup: when it matches, 7 to 10 are not tried
    "[\t ]*var[\t ]*.*[$]%WORD%",       // 7  markup
    "[\t ]*public[\t ]*.*[$]%WORD%",    // 8  markup
    "[\t ]*private[\t ]*.*[$]%WORD%",   // 9  markup
    "[\t ]*protected[\t ]*.*[$]%WORD%", // 10 markup
    "[ \t]*def %WORD%[(]",              // 11 Python
    "[ \t]*def %WORD%[:]",              // 12 Python
    "[ \t]*class %WORD%[:]",            // 13 Python
    "[ \t]*%WORD%[ \t]*=[\t *]",        // 14 Python
};

namespace {

using Sci = QsciScintillaBase;

constexpr long kTemplateWindow = 1024;

// The BASIC rules look for these in the text before the word, upper-cased:
// the first eight define, "DECLARE " excludes them, and "SUB" or "FUNCTION"
// together with "DECLARE " make a prototype.
constexpr std::array<std::string_view, 11> kBasicKeywords = {
    "SUB ",  "FUNCTION ", "DIM ",     "CONST ", "PUBLIC ", "CREATE ",
    "TYPE ", "GLOBAL ",   "DECLARE ", "SUB",    "FUNCTION"};
static_assert(kBasicKeywords.size() == 11);
constexpr size_t kDefiningKeywords = 8;
constexpr size_t kDeclare = 8;
constexpr size_t kSub = 9;
constexpr size_t kFunction = 10;

constexpr std::string_view kExtern = "extern ";

// Whether template `number` matches at lineStart. With `anchored` the
// expression is tied to the start of a line first, so that the component
// tries it at line starts only instead of at every position of the window:
// the answer for lineStart is the same (a line start is where a match must
// begin anyway), and the differential tests hold the two ways together. An
// expression that begins with "^" already is left as it is (a second "^"
// would stand for the character).
bool templateMatches(const OccurrenceRules& rules, long lineStart, int number, bool anchored) {
    const std::string_view pattern = lookupTemplate(number);
    const bool startsWithCaret =
        pattern.substr(0, 6) == "%WORD%" ? rules.word.substr(0, 1) == "^" : pattern[0] == '^';
    if (anchored && !startsWithCaret)
        return matchTemplateAtLine(rules.editor, lineStart, "^" + std::string(pattern), rules.word,
                                   true);
    return matchTemplateAtLine(rules.editor, lineStart, pattern, rules.word, true);
}

// Whether the templates alone accept the line starting at lineStart.
bool templatesAccept(const OccurrenceRules& rules, long lineStart, bool anchored) {
    const auto any = [&](int first, int last) {
        for (int n = first; n <= last; ++n)
            if (templateMatches(rules, lineStart, n, anchored))
                return true;
        return false;
    };
    switch (rules.group) {
    case LanguageGroup::CFamily:
    case LanguageGroup::Markup:
        if (rules.prototypeMode != 0)
            return false;
        if (any(1, 2))
            return true;
        if (rules.group == LanguageGroup::Markup)
            return any(3, 5) || (!templateMatches(rules, lineStart, 6, anchored) && any(7, 10));
        return false;
    case LanguageGroup::Python:
        return any(11, 14);
    case LanguageGroup::Other:
        // The user's own expression is always searched as written.
        return matchTemplateAtLine(rules.editor, lineStart, rules.defaultExpression, rules.word,
                                   false);
    case LanguageGroup::Basic:
        return false;
    }
    return false;
}

// The BASIC rules given which keywords the upper-cased text before the word
// holds.
template <typename Holds> bool basicRulesAccept(int prototypeMode, Holds holds) {
    if (prototypeMode == 0) {
        bool defining = false;
        for (size_t k = 0; k < kDefiningKeywords; ++k)
            defining = defining || holds(k);
        return defining && !holds(kDeclare);
    }
    return (holds(kSub) || holds(kFunction)) && holds(kDeclare);
}

// Markup lines no markup rule accepts go on to the BASIC rules, except in
// ".php" files.
bool usesBasicRules(const OccurrenceRules& rules) {
    return rules.group == LanguageGroup::Basic ||
           (rules.group == LanguageGroup::Markup && !rules.php);
}

// First place of needle in text with ASCII letters of text compared upper-cased.
int findUpperCased(std::string_view text, std::string_view needle) {
    const auto it =
        std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                    [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; });
    return it == text.end() ? -1 : static_cast<int>(it - text.begin());
}

// text[0, end) without the blanks at its ends.
std::string_view trimmedBefore(std::string_view text, size_t end) {
    std::string_view lead = text.substr(0, end);
    while (!lead.empty() && (lead.front() == ' ' || lead.front() == '\t'))
        lead.remove_prefix(1);
    while (!lead.empty() && (lead.back() == ' ' || lead.back() == '\t'))
        lead.remove_suffix(1);
    return lead;
}

bool endsWithAnyWord(std::string_view text, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words)
        if (text.size() >= word.size() && text.substr(text.size() - word.size()) == word &&
            (text.size() == word.size() ||
             !isWordByte(static_cast<unsigned char>(text[text.size() - word.size() - 1]))))
            return true;
    return false;
}

// Whether the statement around a C-family occurrence is worth reading for a
// definition the line shapes missed: not a call in a function's body, where
// no function is defined (C, C++, Java; JavaScript's functions nest), nor a
// member reached through an object.
bool mayDeclare(Occurrence& o, const OccurrenceRules& rules) {
    const std::string_view text = o.text;
    size_t before = static_cast<size_t>(o.column);
    while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t'))
        --before;
    if (rules.dialect != CDialect::JavaScript && before > 0 &&
        (text[before - 1] == '.' || (before > 1 && text.substr(before - 2, 2) == "->")))
        return false;
    size_t after = static_cast<size_t>(o.column) + o.word.size();
    while (after < text.size() && (text[after] == ' ' || text[after] == '\t'))
        ++after;
    if (after < text.size() && text[after] == '(') {
        if (rules.dialect != CDialect::JavaScript)
            return o.context.atDefinitionLevel(o.position());
        // JavaScript's functions nest: a head there stands after "function"
        // or a method's modifiers, or first on its line.
        const std::string_view lead = trimmedBefore(text, before);
        return lead.empty() || lead.back() == '*' ||
               endsWithAnyWord(lead, {"function", "async", "static", "get", "set"});
    }
    return true;
}

// In a prototype search: a call statement, told from its line alone ("x;
// foo(1);" or "{ foo(2);"), with nothing but blanks between the end of the
// statement before it and the word.
bool plainCallStatement(const Occurrence& o) {
    const std::string_view text = o.text;
    size_t before = static_cast<size_t>(o.column);
    while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t'))
        --before;
    if (before == 0)
        return false;
    const char c = text[before - 1];
    return c == ';' || c == '{' || c == '}';
}

// A function's local variable is a definition only where it is in sight: in
// the file the lookup starts from, in the function the caret is in.
bool localInSight(const OccurrenceRules& rules, Occurrence& o) {
    return rules.startingFile &&
           (rules.caretFunction == kAnyFunction ||
            o.context.enclosingFunction(o.position()) == rules.caretFunction);
}

// PHP's code in a ".php" file, given what its rules say: a variable's name is
// written in its own case ("$dispatcher" is no use of "Dispatcher", whose
// name as a class or function goes in any case); comments and strings hold
// no definition; and the statement read whole confirms the rules, turns
// them down (a parameter, "return $x;", "static::$x", "use function x;"),
// or finds what they miss (interfaces, traits, enums, properties, constants).
Verdict settlePhp(const OccurrenceRules& rules, Occurrence& o, bool accepted) {
    // Only the names of functions and of classes (interfaces, traits, enums)
    // go in any case; one written in another case than the word looked up
    // counts after those in its own.
    const bool caseDiffers = o.text.substr(static_cast<size_t>(o.column), o.word.size()) != o.word;
    if (caseDiffers) {
        const std::string_view lead = trimmedBefore(o.text, static_cast<size_t>(o.column));
        if (!endsWithAnyWord(lead, {"function", "class", "interface", "trait", "enum"}))
            return Verdict::Rejected;
    }
    if (rules.prototypeMode != 0)
        return accepted && o.context.atDefinitionLevel(o.position()) ? Verdict::Rule
                                                                     : Verdict::Rejected;
    if (o.context.inCommentOrString(o.position()))
        return Verdict::Rejected;
    const StatementVerdict v = readStatement(o, CDialect::Php);
    const bool local = v == StatementVerdict::Local;
    const bool inSight = localInSight(rules, o);
    const Verdict found = caseDiffers ? Verdict::Shape : Verdict::Rule;
    if (v == StatementVerdict::Declares || (local && inSight))
        return found;
    if (local)
        return caseDiffers ? Verdict::Rejected : Verdict::OutOfSight;
    if (v == StatementVerdict::NoDefinition || v == StatementVerdict::Prototype)
        return Verdict::Rejected;
    return accepted ? found : Verdict::Rejected;
}

// The checks on top of what the rules say of one occurrence: `head` and
// `variable` are the classifiers' answers, `basic` the BASIC rules', and
// `templates` asks the templates. The answer depends on these alone, not on
// the order they are asked in, which puts the cheap ones first.
template <typename Templates>
Verdict settle(const OccurrenceRules& rules, Occurrence& o, bool head, bool variable, bool basic,
               Templates templates) {
    const bool cFamily = rules.group == LanguageGroup::CFamily;
    if (rules.group == LanguageGroup::Markup && rules.php)
        return settlePhp(rules, o, head || variable || basic || templates());
    if (!cFamily && rules.group != LanguageGroup::Python)
        return head || variable || basic || templates() ? Verdict::Rule : Verdict::Rejected;
    int commentOrString = -1;
    const auto inCommentOrString = [&] {
        if (commentOrString < 0)
            commentOrString = rules.context.inCommentOrString(o.position()) ? 1 : 0;
        return commentOrString == 1;
    };
    const bool definitions = rules.prototypeMode == 0;
    const bool python = !cFamily;
    // What the whole statement says, read only when a line's verdict needs it.
    StatementVerdict statement = StatementVerdict::Unsure;
    bool statementRead = false;
    const auto readWhole = [&] {
        if (!statementRead) {
            statement = readStatement(o, rules.dialect);
            statementRead = true;
        }
        return statement;
    };
    // A line the classifiers take as a definition that its statement shows
    // to be a use or a declaration only.
    const auto statementDenies = [&] {
        if (!cFamily)
            return false;
        // A prototype is what the second search looks for; a call or a
        // local declares nothing to it either, nor anything in a body.
        if (!definitions && (plainCallStatement(o) || !o.context.atDefinitionLevel(o.position())))
            return true;
        const StatementVerdict v = readWhole();
        if (!definitions)
            return v == StatementVerdict::NoDefinition || v == StatementVerdict::Local;
        return v == StatementVerdict::NoDefinition || v == StatementVerdict::Prototype ||
               (v == StatementVerdict::Local && !localInSight(rules, o));
    };
    if (head && !(definitions && headIsNoDefinition(o, rules.cOrCpp)) && !inCommentOrString() &&
        !statementDenies())
        return Verdict::Rule;
    const auto localElsewhere = [&] {
        return rules.cOrCpp && !o.context.atDefinitionLevel(o.position()) &&
               !localInSight(rules, o);
    };
    if (variable && !(definitions && (variableIsNoDefinition(o) || localElsewhere())) &&
        !inCommentOrString() && !statementDenies())
        return Verdict::Rule;
    if (templates() && !(cFamily && definesOtherName(o)) &&
        !(python && !rules.startingFile && isPythonLocal(o)) && !inCommentOrString())
        return Verdict::Rule;
    if (python && matchesDefinitionShape(o, true, true) && !inCommentOrString())
        return Verdict::Rule;
    // What the line shapes cannot tell, the statement does.
    if (cFamily && definitions && mayDeclare(o, rules) && !inCommentOrString()) {
        const StatementVerdict v = readWhole();
        if (v == StatementVerdict::Declares ||
            (v == StatementVerdict::Local && localInSight(rules, o)))
            return Verdict::Rule;
        if (v == StatementVerdict::NoDefinition)
            return Verdict::Rejected;
        if (v == StatementVerdict::DataKey)
            return Verdict::Shape;
    }
    if (definitions && rules.dialect == CDialect::JavaScript && inCommentOrString() &&
        quotedDataKey(o))
        return Verdict::Shape;
    if (definitions && matchesDefinitionShape(o, python, false) && !inCommentOrString())
        return Verdict::Shape;
    if (definitions && statementRead && statement == StatementVerdict::Local)
        return Verdict::OutOfSight;
    return Verdict::Rejected;
}

} // namespace

LanguageGroup languageGroup(int lexer) {
    switch (lexer) {
    case Sci::SCLEX_CPP:
        return LanguageGroup::CFamily;
    case Sci::SCLEX_HTML:
        return LanguageGroup::Markup;
    case Sci::SCLEX_PYTHON:
        return LanguageGroup::Python;
    case Sci::SCLEX_VB:
        return LanguageGroup::Basic;
    default:
        return LanguageGroup::Other;
    }
}

bool matchTemplateAtLine(const Editor& editor, long lineStart, std::string_view pattern,
                         std::string_view word, bool matchCase) {
    GrowableString expression;
    expression.assign(pattern.data(), static_cast<int>(pattern.size()));
    expression.replaceAll("%WORD%", word);
    const long end = std::min(lineStart + kTemplateWindow, editor.length());
    const int flags =
        Sci::SCFIND_REGEXP | Sci::SCFIND_POSIX | (matchCase ? Sci::SCFIND_MATCHCASE : 0);
    return editor.findText(flags, lineStart, end, expression.textOrEmpty()) == lineStart;
}

Verdict acceptsOccurrence(const OccurrenceRules& rules, long pos) {
    const Editor& editor = rules.editor;
    const long line = editor.lineFromPosition(pos);
    GrowableString text = lineText(static_cast<int>(line), &editor);
    const long lineStart = editor.positionFromLine(line);
    const long column = pos - lineStart;
    GrowableString before = text.substring(0, static_cast<int>(column));
    Occurrence occurrence{editor, rules.context, text.view(), lineStart, column, rules.word};
    const auto templates = [&] { return templatesAccept(rules, lineStart, false); };

    if (rules.group == LanguageGroup::CFamily || rules.group == LanguageGroup::Markup) {
        GrowableString cut = text;
        const int comment = cut.find("//");
        if (comment >= 0)
            cut.remove(static_cast<std::uint32_t>(comment), 0);
        const bool externBefore = before.find(kExtern) >= 0;
        const bool head = isFunctionHead(cut.view(), rules.word, column, rules.prototypeMode);
        const bool variable = (rules.prototypeMode == 0) != externBefore &&
                              isVariableDeclaration(cut.view(), rules.word, column);
        bool basic = false;
        if (usesBasicRules(rules)) {
            before.toUpper();
            basic = basicRulesAccept(rules.prototypeMode,
                                     [&](size_t k) { return before.find(kBasicKeywords[k]) >= 0; });
        }
        return settle(rules, occurrence, head, variable, basic, templates);
    }
    if (usesBasicRules(rules)) {
        before.toUpper();
        const bool basic = basicRulesAccept(
            rules.prototypeMode, [&](size_t k) { return before.find(kBasicKeywords[k]) >= 0; });
        return basic ? Verdict::Rule : Verdict::Rejected;
    }
    return settle(rules, occurrence, false, false, false, templates);
}

void OccurrenceJudge::enterLine(long line) {
    const Editor& editor = rules_.editor;
    line_ = line;
    lineStart_ = editor.positionFromLine(line);
    text_ = lineText(static_cast<int>(line), &editor);
    const std::string_view text = text_.view();
    cut_ = text.substr(0, std::min(text.size(), text.find("//")));
    const size_t at = text.find(kExtern);
    externAt_ = at == std::string_view::npos ? -1 : static_cast<int>(at);
    if (usesBasicRules(rules_))
        for (size_t k = 0; k < kBasicKeywords.size(); ++k)
            keywordAt_[k] = findUpperCased(text, kBasicKeywords[k]);
    templates_ = -1;
}

bool OccurrenceJudge::templatesAccept() {
    if (templates_ < 0)
        templates_ = q32::templatesAccept(rules_, lineStart_, true) ? 1 : 0;
    return templates_ == 1;
}

bool OccurrenceJudge::basicAccepts(long column) const {
    // The text before the word holds a keyword when its first place in the
    // line ends within the first `column` bytes.
    return basicRulesAccept(rules_.prototypeMode, [&](size_t k) {
        return keywordAt_[k] >= 0 &&
               keywordAt_[k] + static_cast<long>(kBasicKeywords[k].size()) <= column;
    });
}

Verdict OccurrenceJudge::accepts(long pos) {
    const long line = rules_.editor.lineFromPosition(pos);
    if (line != line_)
        enterLine(line);
    const long column = pos - lineStart_;
    Occurrence occurrence{rules_.editor, rules_.context, text_.view(), lineStart_, column,
                          rules_.word};
    const auto templates = [&] { return templatesAccept(); };
    if (rules_.group == LanguageGroup::CFamily || rules_.group == LanguageGroup::Markup) {
        const bool externBefore =
            externAt_ >= 0 && externAt_ + static_cast<long>(kExtern.size()) <= column;
        const bool head = isFunctionHead(cut_, rules_.word, column, rules_.prototypeMode);
        const bool variable = (rules_.prototypeMode == 0) != externBefore &&
                              isVariableDeclaration(cut_, rules_.word, column);
        const bool basic = usesBasicRules(rules_) && basicAccepts(column);
        return settle(rules_, occurrence, head, variable, basic, templates);
    }
    if (rules_.group == LanguageGroup::Basic)
        return basicAccepts(column) ? Verdict::Rule : Verdict::Rejected;
    return settle(rules_, occurrence, false, false, false, templates);
}

} // namespace q32
