// The language rules of definition lookup: whether the line of one whole-word
// occurrence defines the word (or, in prototype mode, declares it). The rules
// are chosen by the lexer the view's editor runs: regular-expression templates
// matched at the line's start, keyword tests for BASIC, and the two line
// classifiers for C-like code.
#pragma once

#include "navigation/statement_reader.h"
#include "support/growable_string.h"

#include <array>
#include <string>
#include <string_view>

namespace q32 {

class CodeContext;
class Editor;

enum class LanguageGroup { CFamily, Markup, Python, Basic, Other };

// The group of a lexer number (SCI_GETLEXER).
LanguageGroup languageGroup(int lexer);

// Templates 1 to 14, as stored; "%WORD%" stands for the word. Template 15 is
// the lookup's default expression.
extern const std::array<const char*, 14> kLookupTemplates;
inline const char* lookupTemplate(int number) {
    return kLookupTemplates[static_cast<size_t>(number - 1)];
}

// Whether `pattern`, with every "%WORD%" replaced by word (unchanged, so its
// expression characters keep their meaning), matches in the component's POSIX
// syntax beginning exactly at lineStart, within 1024 characters from there. An
// expression the component cannot compile matches nothing.
bool matchTemplateAtLine(const Editor& editor, long lineStart, std::string_view pattern,
                         std::string_view word, bool matchCase);

// What stays the same over one document's search.
struct OccurrenceRules {
    const Editor& editor;
    std::string_view word;
    int prototypeMode;
    LanguageGroup group;
    bool php;                           // the document's extension is ".php"
    std::string_view defaultExpression; // template 15
    CodeContext& context;               // the document's comments, strings and braces
    bool cOrCpp;                        // C or C++, whose functions do not nest
    bool startingFile;                  // the file the lookup starts from
    CDialect dialect;                   // of a C-family document
    // In the starting file, the function the caret stands in (see
    // CodeContext::enclosingFunction), whose locals alone are in sight; or
    // kAnyFunction when every local there counts.
    long caretFunction;
};
constexpr long kAnyFunction = -2;

// How an occurrence stands: no definition; accepted by the templates and
// classifiers (and not plainly something else); or, in definition mode, of
// one of the further shapes that are tried when the rules find nothing; or
// a local variable of a function out of sight, offered only when nothing
// defines or declares the name anywhere else.
enum class Verdict { Rejected, Rule, Shape, OutOfSight };

// The rules as written, one occurrence (at position pos) at a time: the line's
// text, the text before the word, and each template asked of the component.
Verdict acceptsOccurrence(const OccurrenceRules& rules, long pos);

// The same answers, for occurrences met in document order: what depends only
// on the line (its text, where "//" and the keywords first stand, the verdict
// of the templates) is worked out once per line, so that many occurrences in
// one long line cost no more than the line.
class OccurrenceJudge {
public:
    explicit OccurrenceJudge(const OccurrenceRules& rules) : rules_(rules) {}
    Verdict accepts(long pos);

private:
    void enterLine(long line);
    bool templatesAccept();
    bool basicAccepts(long column) const;

    static constexpr size_t kKeywordCount = 11; // the BASIC keywords, listed in the .cpp

    const OccurrenceRules& rules_;
    long line_ = -1;
    long lineStart_ = 0;
    GrowableString text_;
    std::string_view cut_; // text_ up to its first "//"
    int externAt_ = -1;
    std::array<int, kKeywordCount> keywordAt_{}; // first place in the line (any case), or -1
    int templates_ = -1;                         // -1 not asked yet, else 0 or 1
};

} // namespace q32
