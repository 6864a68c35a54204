// The matcher of our own for regular expressions: every match of a walk over
// a document is the one the editor's own search finds, over a fixed sample of
// real files and over lines made for the engine's corners; and what it
// leaves to the editor.
#include "editors_walk.h"

#include "platform/editor.h"
#include "search/guarded_search.h"
#include "search/line_regex.h"
#include "search/open_files_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace q32::test {
namespace {

using Sci = QsciScintillaBase;
constexpr int kCase = Sci::SCFIND_MATCHCASE, kRe = Sci::SCFIND_REGEXP;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::pair<long, long>> ourWalk(Editor& e, const std::string& phrase, int flags) {
    std::vector<std::pair<long, long>> found;
    forEachMatch(e, {phrase, flags}, [&](long s, long t) {
        found.emplace_back(s, t);
        return true;
    });
    return found;
}

// The files of a kind right in each folder, and the files named, sorted. A
// folder without one, or a named file missing, fails the test: the sample is
// the same on every machine, or the test says why not.
std::vector<std::string> sampleFiles(std::initializer_list<const char*> folders,
                                     std::initializer_list<const char*> named,
                                     const char* extension) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    for (const char* path : named) {
        if (fs::is_regular_file(path))
            found.push_back(path);
        else
            ADD_FAILURE() << path << " is missing (scripts/setup.sh installs it)";
    }
    for (const char* folder : folders) {
        std::size_t n = 0;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file(ec) && entry.path().extension() == extension) {
                found.push_back(entry.path().string());
                ++n;
            }
        if (n == 0)
            ADD_FAILURE() << "no " << extension << " file in " << folder
                          << " (scripts/setup.sh installs them)";
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Lines for the engine's corners: blank lines one after another, CR LF and
// CR alone, tabs, text outside ASCII, a word at each end of a line, and a
// last line without its end.
const char* const kCorners = "int main(void)\r\n\r\n\r\n{\treturn 0; }\r\n"
                             "caf\xc3\xa9 size_t x; \xe2\x84\xaa"
                             "elvin self.value\n"
                             "\n\n  \n\t\n"
                             "#define ALPHA_BETA 12\r#define gamma 3\r\r"
                             "word\n"
                             "a\xc3\xa9z abc 0x1F 3.25 ok\n"
                             "colour color colr  end$ ^start [x] a]b a-b\n"
                             "trailing   \n"
                             "last";

// The real files: the C and C++ headers and Python modules right in a few
// folders, each filled by one package that scripts/setup.sh installs (the C
// library's, the editing component's, Python's), and a header of C++
// templates named on its own (from llvm-14-dev): the same bytes on every
// machine it set up, whatever else is installed there.
std::vector<std::string> realHeaders() {
    return sampleFiles(
        {"/usr/include/arpa", "/usr/include/netinet", "/usr/include/x86_64-linux-gnu/qt6/Qsci"},
        {"/usr/include/llvm-14/llvm/ADT/STLExtras.h"}, ".h");
}
std::vector<std::string> realModules() {
    return sampleFiles(
        {"/usr/lib/python3.11/email", "/usr/lib/python3.11/json", "/usr/lib/python3.11/xml/dom"},
        {}, ".py");
}

// The corner lines, then every `every`-th of the real headers and of the
// real modules, each list from its first.
std::vector<std::string> cornersAndRealFiles(std::size_t every) {
    std::vector<std::string> texts = {kCorners};
    for (const std::vector<std::string>& files : {realHeaders(), realModules()})
        for (std::size_t i = 0; i < files.size(); i += every)
            texts.push_back(readAll(files[i]));
    return texts;
}

struct Phrase {
    const char* pattern;
    int flags;
    bool ours; // read by the matcher (else left to the editor)
};

const Phrase kPhrases[] = {
    {"^#define [A-Z_]+", kRe | kCase, true},
    {"^#define [A-Z_]+", kRe, true},
    {"^#include <[a-z/_]+\\.h>", kRe | kCase, true},
    {"[0-9]+", kRe | kCase, true},
    {"[0-9]+", kRe, true},
    {"\\<[A-Z][a-z]+\\>", kRe | kCase, true},
    {"\\<int\\>", kRe | kCase, true},
    {"\\<SELF\\>", kRe, true},
    {"\\<", kRe | kCase, true},
    {"[a-z]\\>", kRe | kCase, true},
    {"\\<[a-z]", kRe, true},
    {"\\w\\>", kRe | kCase, true},
    {"[ (]\\<", kRe | kCase, true},
    {"^$", kRe | kCase, true},
    {"^ *$", kRe | kCase, true},
    {"^", kRe | kCase, true},
    {"$", kRe | kCase, true},
    {"e*", kRe | kCase, true},
    {"x?", kRe | kCase, true},
    {"def [a-z_]+(self", kRe | kCase, true},
    {"return .*;$", kRe | kCase, true},
    {"//.*$", kRe | kCase, true},
    {"/\\*.*\\*/", kRe | kCase, true},
    {"[^a-z ]+", kRe | kCase, true},
    {"[^a-z ]+", kRe, true},
    {"[^]]", kRe | kCase, true},
    {"[]a-c]+", kRe | kCase, true},
    {"[-+*/]=", kRe | kCase, true},
    {"\\d+\\.\\d*", kRe | kCase, true},
    {"\\w+_t\\>", kRe | kCase, true},
    {"\\s+$", kRe | kCase, true},
    {"\\S+", kRe | kCase, true},
    {"\\W\\w", kRe | kCase, true},
    {"\\x23if", kRe | kCase, true},
    {"\\t+", kRe | kCase, true},
    {"colou?r", kRe | kCase, true},
    {"size_?t", kRe | kCase, true},
    {"size_?t", kRe, true},
    {"[a-z]0?[0-9]", kRe, true},
    {"[a-z]?_", kRe | kCase, true},
    {"s*elf", kRe | kCase, true},
    {".+", kRe | kCase, true},
    {".?x", kRe | kCase, true},
    {"a.c", kRe, true},
    {"\\.py", kRe | kCase, true},
    {"end\\$", kRe | kCase, true},
    {"[a-z]+Error", kRe, true},
    {"^class [a-z]+", kRe, true},
    {"ERROR", kRe, true},
    {"^[ #]*if", kRe | kCase, true},
    {"(\\*", kRe | kCase, true},
    {"[\\w.]+", kRe | kCase, true},
    {"[\\w.]+", kRe, true},
    {"^[ \\t]*#[ \\t]*if", kRe | kCase, true},
    {"[^\\s]+\\s", kRe | kCase, true},
    {"[\\d-]+", kRe | kCase, true},
    {"[\\W]", kRe, true},
    // A repeat in the middle, after a text every match starts with; and a
    // text every match holds, at the start but not there once ("te?te"
    // matches "tte").
    {"const [a-z_]+ \\*[a-z]", kRe | kCase, true},
    {"^#define [a-z_]+", kRe, true},
    {"te?te", kRe | kCase, true},
    {"te?te", kRe, true},
    {"in[a-z]+", kRe, true},
    // Left to the editor: groups and back-references, lazy repeats, repeats
    // of repeats, \xHH and other letters escaped in brackets, unclosed
    // brackets.
    {"\\(int\\) \\1", kRe | kCase, false},
    {"\\(self\\)\\.", kRe | kCase, false},
    {"a.*?b", kRe | kCase, false},
    {"x**", kRe | kCase, false},
    {"[\\x41-Z]", kRe | kCase, false},
    {"[\\q]", kRe | kCase, false},
    {"[abc", kRe | kCase, false},
    {"x -?y", kRe, false},
};

TEST(LineRegex, ReadsTheCommonPartAndLeavesTheRestToTheEditor) {
    unsigned char classes[256];
    Editor e;
    readCharClasses(e, classes);
    for (const Phrase& p : kPhrases) {
        LineRegex regex;
        EXPECT_EQ(regex.compile(p.pattern, p.flags, classes), p.ours) << p.pattern;
    }
    LineRegex regex;
    EXPECT_FALSE(regex.compile("int", kCase, classes)) << "not a regular expression";
    EXPECT_FALSE(regex.compile("in\xc3\xa9", kRe | kCase, classes)) << "outside ASCII";
    EXPECT_FALSE(regex.compile("int", kRe | kCase | Sci::SCFIND_POSIX, classes));
    EXPECT_NE(LineRegex::boundaryStart(), LineRegex::BoundaryStart::Unknown)
        << "the editor's reading of \\< within a line is one of the two known";
}

// The matcher on its own, line by line, against the editor's search of the
// same target: the walk above would hide a matcher that left every line to
// the editor.
TEST(LineRegex, MatchesEachLineAsTheEditorDoesAndSeldomDefers) {
    const std::vector<std::string> texts = cornersAndRealFiles(3);
    for (const Phrase& p : kPhrases) {
        if (!p.ours)
            continue;
        std::size_t searches = 0, deferred = 0, matches = 0;
        for (const std::string& t : texts) {
            Editor e;
            e.loadText(t);
            unsigned char classes[256];
            readCharClasses(e, classes);
            LineRegex regex, passing;
            ASSERT_TRUE(regex.compile(p.pattern, p.flags, classes)) << p.pattern;
            ASSERT_TRUE(passing.compile(p.pattern, p.flags, classes, {.passRuns = true}));
            e.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(p.flags));
            const char* bytes = e.characterPointer();
            for (long line = 0; line < e.lineCount(); ++line) {
                const long lineStart = e.positionFromLine(line);
                const long lineEnd = e.lineEndPosition(line);
                if (std::any_of(bytes + lineStart, bytes + lineEnd,
                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                    continue; // the matcher takes ASCII lines
                // From the line's start, then on from each match, as a walk
                // goes: three searches at most.
                long from = lineStart;
                for (int k = 0; k < 3 && from <= lineEnd; ++k) {
                    ++searches;
                    long start = -1, end = -1;
                    const LineRegex::Result r =
                        regex.find(bytes, lineStart, from, lineEnd, &start, &end);
                    long start2 = -1, end2 = -1;
                    ASSERT_EQ(passing.find(bytes, lineStart, from, lineEnd, &start2, &end2), r)
                        << p.pattern << " passing runs";
                    ASSERT_EQ(std::pair(start2, end2), std::pair(start, end))
                        << p.pattern << " passing runs";
                    setTarget(e, from, lineEnd);
                    const long pos = searchTargetDirect(e, p.pattern);
                    if (r == LineRegex::Result::AskEditor) {
                        ++deferred;
                        break;
                    }
                    ASSERT_EQ(r == LineRegex::Result::Match, pos >= 0)
                        << p.pattern << " on \"" << e.textRange(lineStart, lineEnd) << "\" from "
                        << from - lineStart;
                    if (pos < 0)
                        break;
                    ++matches;
                    ASSERT_EQ(start, targetStart(e))
                        << p.pattern << " on \"" << e.textRange(lineStart, lineEnd) << "\"";
                    ASSERT_EQ(end, targetEnd(e))
                        << p.pattern << " on \"" << e.textRange(lineStart, lineEnd) << "\"";
                    from = end > start ? end : start + 1;
                }
            }
        }
        EXPECT_GT(matches, 0u) << p.pattern;
        // Only a class holding 0 tested at a line's end goes to the editor.
        EXPECT_LT(deferred * 4, searches) << p.pattern << ": " << deferred << " of " << searches;
    }
}

// Where the bytes a match may start with are known, a search from a place
// in a line may begin at the first such byte: findFrom from there gives
// find's answer (a match, none, or the editor's to give), for every
// expression of the table, from every place of lines of real files.
TEST(LineRegex, FindFromTheFirstPossibleStartAnswersAsFind) {
    const std::vector<std::string> texts = cornersAndRealFiles(11);
    std::size_t compared = 0, skipping = 0;
    for (const Phrase& p : kPhrases) {
        if (!p.ours)
            continue;
        for (const std::string& t : texts) {
            Editor e;
            e.loadText(t);
            unsigned char classes[256];
            readCharClasses(e, classes);
            LineRegex regex;
            ASSERT_TRUE(regex.compile(p.pattern, p.flags, classes)) << p.pattern;
            bool starts[256];
            if (!regex.startBytes(starts))
                break;
            const char* bytes = e.characterPointer();
            for (long line = 0; line < e.lineCount(); ++line) {
                const long lineStart = e.positionFromLine(line);
                const long lineEnd = e.lineEndPosition(line);
                for (long from = lineStart; from <= lineEnd; ++from) {
                    long first = from;
                    while (first < lineEnd && !starts[static_cast<unsigned char>(bytes[first])])
                        ++first;
                    long s1 = -1, e1 = -1, s2 = -1, e2 = -1;
                    const auto r1 = regex.find(bytes, lineStart, from, lineEnd, &s1, &e1);
                    const auto r2 =
                        regex.findFrom(bytes, lineStart, from, first, lineEnd, &s2, &e2);
                    ++compared;
                    skipping += first > from ? 1 : 0;
                    ASSERT_TRUE(r1 == r2 &&
                                (r1 != LineRegex::Result::Match || (s1 == s2 && e1 == e2)))
                        << p.pattern << " on \"" << e.textRange(lineStart, lineEnd) << "\" from "
                        << from - lineStart << " first possible " << first - lineStart;
                }
            }
        }
    }
    EXPECT_GT(skipping, compared / 4) << "most searches begin past their start";
}

// Expressions and lines made at random from the pieces the matcher reads,
// on a small alphabet where they meet often: each line searched from its
// start and on from its first match, by the matcher and by the editor.
TEST(LineRegex, AgreesWithTheEditorOnExpressionsMadeAtRandom) {
    std::mt19937 random(20261217);
    auto pick = [&](std::size_t n) {
        return static_cast<std::size_t>(
            std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    const char* const atoms[] = {"a",   "b",     "A",     "_",      "1",       " ",
                                 ".",   "[a-b]", "[^ab]", "[]a]",   "[-_1]",   "\\d",
                                 "\\w", "\\s",   "\\W",   "\\.",    "\\x61",   "\\t",
                                 "\\-", "[A]",   "[^]]",  "[\\d_]", "[^\\w ]", "[\\t.]"};
    const char* const repeats[] = {"", "", "", "*", "+", "?"};
    std::string text;
    const std::string alphabet = "aAbB_1 .\t-";
    for (int l = 0; l < 60; ++l) {
        const std::size_t n = pick(13);
        for (std::size_t k = 0; k < n; ++k)
            text += alphabet[pick(alphabet.size())];
        text += "\n";
    }
    Editor e;
    e.loadText(text);
    unsigned char classes[256];
    readCharClasses(e, classes);
    const char* bytes = e.characterPointer();
    std::size_t compared = 0;
    for (int t = 0; t < 3000; ++t) {
        std::string pattern;
        if (pick(5) == 0)
            pattern += "^";
        const std::size_t pieces = 1 + pick(4);
        for (std::size_t k = 0; k < pieces; ++k) {
            if (pick(8) == 0)
                pattern += pick(2) ? "\\<" : "\\>";
            pattern += atoms[pick(std::size(atoms))];
            pattern += repeats[pick(std::size(repeats))];
        }
        if (pick(5) == 0)
            pattern += "$";
        const int flags = kRe | (pick(2) ? kCase : 0);
        LineRegex regex, passing;
        if (!regex.compile(pattern, flags, classes))
            continue;
        // Passing over a failed first repeat's run finds the same.
        ASSERT_TRUE(passing.compile(pattern, flags, classes, {.passRuns = true}));
        e.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
        for (long line = 0; line + 1 < e.lineCount(); ++line) {
            const long lineStart = e.positionFromLine(line);
            const long lineEnd = e.lineEndPosition(line);
            long from = lineStart;
            for (int k = 0; k < 2 && from <= lineEnd; ++k) {
                long start = -1, end = -1;
                const LineRegex::Result r =
                    regex.find(bytes, lineStart, from, lineEnd, &start, &end);
                long start2 = -1, end2 = -1;
                EXPECT_EQ(passing.find(bytes, lineStart, from, lineEnd, &start2, &end2), r);
                if (r == LineRegex::Result::AskEditor)
                    break;
                setTarget(e, from, lineEnd);
                const long pos = searchTargetDirect(e, pattern);
                ++compared;
                const std::string where = pattern + " flags " + std::to_string(flags) + " on \"" +
                                          e.textRange(lineStart, lineEnd) + "\" from " +
                                          std::to_string(from - lineStart);
                ASSERT_EQ(r == LineRegex::Result::Match, pos >= 0) << where;
                if (pos < 0)
                    break;
                ASSERT_EQ(start, targetStart(e)) << where;
                ASSERT_EQ(end, targetEnd(e)) << where;
                ASSERT_EQ(start2, start) << where << " passing runs";
                ASSERT_EQ(end2, end) << where << " passing runs";
                from = end > start ? end : start + 1;
            }
        }
    }
    EXPECT_GT(compared, 50000u);
}

TEST(LineRegex, FindsWhatTheEditorFindsOverRealFilesAndCorners) {
    const std::vector<std::string> texts = cornersAndRealFiles(1);
    ASSERT_GT(texts.size(), 80u);
    std::vector<std::unique_ptr<Editor>> editors;
    for (const std::string& t : texts) {
        editors.push_back(std::make_unique<Editor>());
        editors.back()->loadText(t);
    }
    // A language's own word characters count for \w, \< and \>.
    editors.front()->sendPtr(Sci::SCI_SETWORDCHARS, 0,
                             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$");
    for (const Phrase& p : kPhrases) {
        std::size_t matches = 0;
        for (std::size_t f = 0; f < editors.size(); ++f) {
            Editor& e = *editors[f];
            const auto expected = editorsWalk(e, p.pattern, p.flags);
            const auto got = ourWalk(e, p.pattern, p.flags);
            matches += expected.size();
            // The results as the list keeps them (the matcher's walk hands
            // on each match's line): the same matches, on the editor's lines.
            const DocumentMatches kept =
                p.ours ? findMatches(e, {p.pattern, p.flags}) : DocumentMatches();
            bool sameLines = !p.ours || kept.size() == expected.size();
            for (std::size_t i = 0; p.ours && sameLines && i < kept.size(); ++i) {
                const auto& line = kept.lines()[kept.matches()[i].line];
                sameLines = kept.start(i) == expected[i].first &&
                            kept.end(i) == expected[i].second &&
                            line.number == e.lineFromPosition(expected[i].first) &&
                            line.start == e.positionFromLine(line.number);
            }
            EXPECT_TRUE(sameLines) << p.pattern << " flags " << p.flags << " in text " << f
                                   << ": the kept matches or their lines differ";
            if (got == expected)
                continue;
            std::size_t i = 0;
            while (i < got.size() && i < expected.size() && got[i] == expected[i])
                ++i;
            auto show = [&](const std::vector<std::pair<long, long>>& m) {
                return i < m.size()
                           ? std::to_string(m[i].first) + "-" + std::to_string(m[i].second) +
                                 " \"" + e.textRange(m[i].first, m[i].second) + "\""
                           : std::string("none");
            };
            ADD_FAILURE() << p.pattern << " flags " << p.flags << " in text " << f << ": "
                          << got.size() << " matches here, " << expected.size()
                          << " by the editor; first difference #" << i << ": here " << show(got)
                          << ", editor " << show(expected);
            break;
        }
        if (p.ours) {
            EXPECT_GT(matches, 0u) << p.pattern;
        }
    }
}

// These lines of STLExtras.h hold no match of "x -?y" without Match case.
// Right after a search for "[abc", though, which the editor's engine refuses
// while keeping its characters for the next set it builds, the engine read
// the "x" as "[abcxX]" and found the "c y" of "static yes&". Each way the
// program hands an expression to the engine finds, right after the refused
// one, what the expression says: the matches of the last line, which holds
// "static yes" again for the open files' walk (it searches only the lines
// that hold "x ").
TEST(RegexSearch, ARefusedBracketExpressionLeavesNothingForTheNextSearch) {
    const std::string text = "/// Helper to determine if type T has a member called rbegin().\n"
                             "template <typename Ty> class has_rbegin_impl {\n"
                             "  using yes = char[1];\n"
                             "  using no = char[2];\n"
                             "\n"
                             "  template <typename Inner>\n"
                             "  static yes& test(Inner *I, decltype(I->rbegin()) * = nullptr);\n"
                             "  static yes& x y; X -Y; x--y; x  y; ax -yb\n";
    // What the expression says: an x, a space, a "-" or none, a y, in any case.
    std::vector<std::pair<long, long>> says;
    const std::regex meaning("x -?y", std::regex::icase);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), meaning);
         m != std::sregex_iterator(); ++m)
        says.emplace_back(m->position(), m->position() + m->length());
    ASSERT_EQ(says.size(), 3u);

    // The engine's own messages, one after the other.
    {
        Editor e;
        e.loadText(text);
        e.send(Sci::SCI_SETSEARCHFLAGS, kRe | kCase);
        setTarget(e, 0, e.length());
        EXPECT_LT(e.sendPtr(Sci::SCI_SEARCHINTARGET, 4, "[abc"), 0);
        e.send(Sci::SCI_SETSEARCHFLAGS, kRe);
        setTarget(e, 0, e.length());
        const long raw = e.sendPtr(Sci::SCI_SEARCHINTARGET, 5, "x -?y");
        EXPECT_EQ(raw >= 0 ? e.textRange(raw, targetEnd(e)) : "none", "c y")
            << "the engine no longer keeps a refused bracket expression's characters";
    }

    using Walk =
        std::function<std::vector<std::pair<long, long>>(Editor&, const std::string&, int)>;
    using Search = std::function<long(Editor&, const std::string&, int, long, long*)>;
    // Find Next's walk from the start with one of the program's searches.
    auto walkWith = [](Search search) -> Walk {
        return [search](Editor& e, const std::string& phrase, int flags) {
            std::vector<std::pair<long, long>> found;
            for (long from = 0; from <= e.length();) {
                long end = -1;
                const long start = search(e, phrase, flags, from, &end);
                if (start < 0)
                    break;
                found.emplace_back(start, end);
                from = end > start ? end : start + 1;
            }
            return found;
        };
    };
    auto inTarget = [](long (*search)(Editor&, std::string_view), double stepBudget) -> Search {
        return [search, stepBudget](Editor& e, const std::string& phrase, int flags, long from,
                                    long* end) {
            const double kept = searchGuard().stepBudget;
            searchGuard().stepBudget = stepBudget;
            e.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
            setTarget(e, from, e.length());
            const long start = search(e, phrase);
            *end = targetEnd(e);
            searchGuard().stepBudget = kept;
            return start;
        };
    };
    auto findText = [](int moreFlags) -> Search {
        return [moreFlags](Editor& e, const std::string& phrase, int flags, long from, long* end) {
            return e.findText(flags | moreFlags, from, e.length(), phrase.c_str(), end);
        };
    };
    const double budget = searchGuard().stepBudget;
    const struct {
        const char* name;
        Walk walk;
    } ways[] = {
        {"the target search", walkWith(inTarget(searchTargetDirect, budget))},
        {"the guarded target search", walkWith(inTarget(searchInTarget, budget))},
        // A line costs about 2000 at most (half its length squared), all
        // of them 7000, the whole text as one 43000: a first step over every
        // line, or a forked copy from the first line on.
        {"the guarded target search in steps", walkWith(inTarget(searchInTarget, 20000))},
        {"the guarded target search by a forked copy", walkWith(inTarget(searchInTarget, 1000))},
        {"findText", walkWith(findText(0))},
        {"findText, POSIX", walkWith(findText(Sci::SCFIND_POSIX))},
        {"the open files' walk", ourWalk},
    };
    for (const auto& way : ways) {
        Editor e;
        e.loadText(text);
        EXPECT_TRUE(way.walk(e, "[abc", kRe | kCase).empty()) << way.name;
        EXPECT_EQ(way.walk(e, "x -?y", kRe), says) << way.name;
    }
}

// Tagged parts: read only when asked for, and refused where the engine
// refuses the expression (a repeated part, an empty one, one not closed or
// not opened, more than nine) or reads more than the line (a back-reference).
TEST(LineRegex, ReadsTaggedGroupsWhenAskedAndRefusesWhatTheEngineRefuses) {
    unsigned char classes[256];
    Editor e;
    readCharClasses(e, classes);
    const struct {
        const char* pattern;
        bool ours;
    } cases[] = {
        {"\\(self\\)\\.", true},
        {"\\(const\\) \\([a-z]+\\)", true},
        {"^\\(#\\) *\\(define\\|x\\)", true},
        {"\\([a-z]\\([0-9]+\\)\\)_\\<\\(\\w\\)", true},
        {"\\(a\\)\\(b\\)\\(c\\)\\(d\\)\\(e\\)\\(f\\)\\(g\\)\\(h\\)\\(i\\)", true},
        {"\\(a\\)\\(b\\)\\(c\\)\\(d\\)\\(e\\)\\(f\\)\\(g\\)\\(h\\)\\(i\\)\\(j\\)", false},
        {"\\(int\\) \\1", false},
        {"\\(a\\)*", false},
        {"\\(a\\)?", false},
        {"\\(\\)a", false},
        {"\\(a", false},
        {"a\\)", false},
        {"\\(\\>a\\)", false},
    };
    for (const auto& c : cases) {
        LineRegex regex;
        EXPECT_EQ(regex.compile(c.pattern, kRe | kCase, classes, {.tagged = true}), c.ours)
            << c.pattern;
        EXPECT_FALSE(regex.compile(c.pattern, kRe | kCase, classes)) << c.pattern;
    }
}

// The tagged parts of each match against the editor's own (SCI_GETTAG),
// over lines of real files and expressions made at random with parts around
// their pieces.
TEST(LineRegex, RecordsTheTaggedGroupsTheEditorRecords) {
    const std::vector<std::string> texts = cornersAndRealFiles(3);
    std::vector<std::pair<std::string, int>> patterns = {
        {"\\(const\\) \\([a-z_]+\\)", kRe | kCase},
        {"^\\(#\\)\\([a-z]+\\) *\\(.*\\)$", kRe | kCase},
        {"\\(self\\)\\.\\(\\w+\\)", kRe},
        {"\\([A-Z]*\\)\\([a-z]*\\)", kRe | kCase},
        {"\\<\\(\\w+\\)_t\\>", kRe | kCase},
        {"\\(\\s*\\)\\(return\\) \\(\\([a-z]+\\)[^;]*\\);", kRe},
        {"\\(x?\\)\\(.*\\)", kRe | kCase},
    };
    std::mt19937 random(20261218);
    auto pick = [&](std::size_t n) {
        return static_cast<std::size_t>(
            std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    const char* const atoms[] = {"a", "e", "_", "t", " ", ".", "[a-z]", "\\w", "\\s", "\\d", "("};
    const char* const repeats[] = {"", "", "*", "+", "?"};
    for (int t = 0; t < 150; ++t) {
        std::string pattern;
        int open = 0;
        const std::size_t pieces = 1 + pick(5);
        for (std::size_t k = 0; k < pieces; ++k) {
            const bool opens = pick(3) == 0;
            if (opens)
                pattern += "\\(", ++open;
            pattern += atoms[pick(std::size(atoms))];
            pattern += repeats[pick(std::size(repeats))];
            if (open > 0 && pick(2) == 0)
                pattern += "\\)", --open;
        }
        for (; open > 0; --open)
            pattern += "\\)";
        patterns.emplace_back(pattern, kRe | (pick(2) ? kCase : 0));
    }
    std::size_t compared = 0, tagged = 0;
    for (const std::string& t : texts) {
        Editor e;
        e.loadText(t);
        unsigned char classes[256];
        readCharClasses(e, classes);
        const char* bytes = e.characterPointer();
        for (const auto& [pattern, flags] : patterns) {
            LineRegex regex;
            if (!regex.compile(pattern, flags, classes, {.tagged = true, .passRuns = true}))
                continue;
            e.send(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
            for (long line = 0; line < e.lineCount(); line += 3) {
                const long lineStart = e.positionFromLine(line);
                const long lineEnd = e.lineEndPosition(line);
                if (std::any_of(bytes + lineStart, bytes + lineEnd,
                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                    continue;
                long start = -1, end = -1;
                const LineRegex::Result r =
                    regex.find(bytes, lineStart, lineStart, lineEnd, &start, &end);
                if (r == LineRegex::Result::AskEditor)
                    continue;
                setTarget(e, lineStart, lineEnd);
                const long pos = searchTargetDirect(e, pattern);
                const std::string where =
                    pattern + " on \"" + e.textRange(lineStart, lineEnd) + "\"";
                ASSERT_EQ(r == LineRegex::Result::Match, pos >= 0) << where;
                ++compared;
                if (pos < 0)
                    continue;
                ASSERT_EQ(start, targetStart(e)) << where;
                ASSERT_EQ(end, targetEnd(e)) << where;
                for (int n = 1; n <= 9; ++n) {
                    const long length = e.send(Sci::SCI_GETTAG, static_cast<unsigned long>(n), 0);
                    std::string editors(static_cast<std::size_t>(std::max(0L, length)) + 1, '\0');
                    e.sendPtr(Sci::SCI_GETTAG, static_cast<unsigned long>(n), editors.data());
                    editors.resize(static_cast<std::size_t>(std::max(0L, length)));
                    long s = 0, u = 0;
                    const std::string ours = regex.tag(n, &s, &u) ? e.textRange(s, u) : "";
                    ASSERT_EQ(ours, editors) << where << " part " << n;
                    tagged += ours.empty() ? 0 : 1;
                }
            }
        }
    }
    EXPECT_GT(compared, 20000u);
    EXPECT_GT(tagged, 5000u);
}

} // namespace
} // namespace q32::test
