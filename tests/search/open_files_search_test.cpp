// The search behind Find in Open Files: the editor's own matches, and those
// of ripgrep over real files where both understand the phrase alike.
#include "editors_walk.h"

#include "platform/editor.h"
#include "search/guarded_search.h"
#include "search/open_files_search.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace q32::test {
namespace {

using Sci = QsciScintillaBase;

// Opens in binary so CR bytes reach the editor unchanged; a path that cannot be opened yields an
// empty string rather than an error.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// For each phrase and flag set, findMatches must give the same matches in the same order as
// editorsWalk. Each match's line record must carry the editor's line number and line start. Its
// kept text must be the editor's own text from textFrom, cut at kKeptLineBytes or at the line end,
// whichever comes first.
TEST(OpenFilesSearch, FindsWhatFindNextFindsWithLinesAndColumns) {
    Editor e;
    // The real file gives bulk. The tail adds bytes outside ASCII (one of them standing alone), CR
    // LF, a lone CR, empty lines and a last line with no line end, so case folding, word edges and
    // every line end are exercised.
    std::string text = readAll("/usr/lib/python3.11/locale.py").substr(0, 40000);
    text += "\r\ncaf\xc3\xa9 CAF\xc3\x89 Caf\xc3\xa9s foo_bar foo bar\tFOO \xe2\x84\xaa" "elvin kelvin\r\n"
            "\xc3\xa9t\xc3\xa9 \xa9\xc3\xa9 end\r\n\r\nlone CR\rfoo def x\r\rlast foo";
    e.loadText(text);
    // Scintilla's own search flags, given unchanged both to editorsWalk and to findMatches so the
    // two searches read the phrase alike.
    const int kCase = Sci::SCFIND_MATCHCASE, kWord = Sci::SCFIND_WHOLEWORD,
              kRe = Sci::SCFIND_REGEXP;
    const struct {
        const char* phrase;
        int flags;
    } cases[] = {
        {"foo", kCase},          {"foo", 0},           {"foo", kCase | kWord},
        {"foo", kWord},          {"locale", kWord},    {"Locale", 0},
        {"caf\xc3\xa9", kCase},  {"caf\xc3\xa9", 0},   {"kelvin", 0},
        {"\xa9", kCase},         {"\r\n", kCase},      {"def", kCase | kWord},
        {"^def [a-z_]+", kRe | kCase}, {"[0-9]+", kRe}, {"^", kRe | kCase},
        {"$", kRe | kCase},      {"e*", kRe | kCase},  {"\\<[A-Z][a-z]+\\>", kRe | kCase},
        {"[a-z]+ = ", kRe},      {"LOCALE.*(", kRe},   {"caf\xc3\xa9", kRe | kCase},
        {"return \\(.*\\)$", kRe | kCase}, {"foo$", kRe | kCase},
    };
    for (const auto& c : cases) {
        const auto expected = editorsWalk(e, c.phrase, c.flags);
        const DocumentMatches got = findMatches(e, {c.phrase, c.flags});
        // ASSERT rather than EXPECT, so that a size mismatch stops the case before expected[i]
        // could be read past its end.
        ASSERT_EQ(got.size(), expected.size()) << c.phrase << " flags " << c.flags;
        // Every case must find something, so the two searches cannot agree merely by both finding
        // nothing.
        EXPECT_FALSE(expected.empty()) << c.phrase;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got.start(i), expected[i].first) << c.phrase << " #" << i;
            EXPECT_EQ(got.end(i), expected[i].second) << c.phrase << " #" << i;
            // A match names its line record by index; matches on the same line share one record,
            // so the line is looked up through m.line.
            const auto& m = got.matches()[i];
            const auto& line = got.lines()[m.line];
            EXPECT_EQ(line.number, e.lineFromPosition(expected[i].first));
            EXPECT_EQ(line.start, e.positionFromLine(line.number));
            // The kept text is the line's own, from where it says.
            const long lineEnd = e.lineEndPosition(line.number);
            // Capping at lineEnd keeps the CR or LF out of the kept text; capping at
            // kKeptLineBytes bounds what a very long line stores.
            EXPECT_EQ(got.lineText(m.line), e.textRange(line.start + line.textFrom,
                                                        std::min(lineEnd, line.start + line.textFrom +
                                                                              kKeptLineBytes)));
        }
    }
}

// requiredLiteral gives a run of text that every match of the pattern must contain, or an empty
// string when none is fixed. In these cases a character or group marked *, + or ? drops out after
// the bytes it must have: "ab+cd" keeps "ab" and "colou?r" keeps "colo". The longer run wins, as
// "def" wins over "ab" in "abc*def". On a tie the earlier run is kept, as "x" is over "y".
TEST(OpenFilesSearch, RequiredLiteralIsInEveryMatch) {
    const struct {
        const char* pattern;
        const char* literal;
    } cases[] = {
        {"^#define [A-Z_]+", "#define "}, {"def [a-z_]+.self", "def "},
        {"[0-9]+", ""},                   {"abc*def", "def"},
        {"ab+cd", "ab"},                  {"x\\(abcdef\\)*y", "x"},
        {"foo\\.bar", "foo.bar"},       {"\\<return\\>", "return"},
        {"[]bc]de", "de"},               {"a\\wbc", "bc"},
        {"colou?r", "colo"},              {"\\x23if", "if"},
        {"\\x2", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(requiredLiteral(c.pattern), c.literal) << c.pattern;
}

// The first line is 5000 'a's, a needle at column 5000, 5000 'b's and a second needle, so it is
// far longer than kKeptLineBytes. The stretch kept must be placed by the first match alone.
TEST(OpenFilesSearch, LongLinesKeepAStretchAroundTheirFirstMatch) {
    Editor e;
    const std::string line = std::string(5000, 'a') + "needle" + std::string(5000, 'b') + "needle";
    e.loadText(line + "\nneedle\n");
    const DocumentMatches got = findMatches(e, {"needle", Sci::SCFIND_MATCHCASE});
    ASSERT_EQ(got.size(), 3u);
    // Three matches on two lines: both needles of the first line point at the same line record.
    ASSERT_EQ(got.lines().size(), 2u) << "two matches on the first line share it";
    // The kept stretch starts kKeptBeforeMatch bytes before column 5000, so the first needle sits
    // at offset kKeptBeforeMatch in the kept text, as the next two checks confirm.
    EXPECT_EQ(got.lines()[0].textFrom, 5000u - kKeptBeforeMatch);
    EXPECT_EQ(got.lineText(0).size(), static_cast<std::size_t>(kKeptLineBytes));
    EXPECT_EQ(got.lineText(0).substr(kKeptBeforeMatch, 6), "needle");
    // A short line is kept whole, without its LF.
    EXPECT_EQ(got.lineText(1), "needle");
}

// Real files in plain ASCII with LF line ends, where ripgrep and the editor
// agree on lines, columns, words and case.
std::vector<std::string> realFiles() {
    namespace fs = std::filesystem;
    // Sorting the found paths, then taking every seventh one, makes the picked set the same from
    // run to run whatever order the directory walk yields. It also spreads the picks over the
    // whole tree.
    std::vector<std::string> paths;
    const struct {
        const char* root;
        const char* extension;
        std::size_t most;
    } places[] = {{"/usr/include", ".h", 150}, {"/usr/lib/python3.11", ".py", 100}};
    for (const auto& place : places) {
        std::vector<std::string> found;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(
                 place.root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // A walk error ends the search of that root, keeping what was found so far instead of
            // failing.
            if (ec)
                break;
            const std::string p = it->path().string();
            // Paths holding ':' are left out because ripgrep's output is split on colons.
            if (it->is_regular_file(ec) && it->path().extension() == place.extension &&
                p.find(':') == std::string::npos)
                found.push_back(p);
        }
        std::sort(found.begin(), found.end());
        std::size_t taken = 0;
        for (std::size_t i = 0; i < found.size() && taken < place.most; i += 7) {
            const std::string text = readAll(found[i]);
            // Empty files are skipped, as are files with NUL, CR or any byte at or above 0x80.
            // Only plain ASCII with LF ends remains, where ripgrep and the editor count lines and
            // columns alike.
            if (text.empty() || std::any_of(text.begin(), text.end(), [](char c) {
                    return c == '\0' || c == '\r' || static_cast<unsigned char>(c) >= 0x80;
                }))
                continue;
            paths.push_back(found[i]);
            ++taken;
        }
    }
    return paths;
}

std::set<std::string> ripgrep(const std::vector<std::string>& options, const std::string& phrase,
                              const std::vector<std::string>& paths) {
    // --vimgrep prints one line per match with 1-based line and column. --no-config, -a,
    // --no-ignore and --hidden stop ripgrep from dropping any named file or reading outside
    // settings.
    QStringList args = {"--vimgrep", "--no-config", "-a", "--no-ignore", "--hidden"};
    for (const std::string& o : options)
        args << QString::fromStdString(o);
    // -e keeps a phrase that begins with '-' from being read as an option, and "--" does the same
    // for the paths.
    args << "-e" << QString::fromStdString(phrase) << "--";
    for (const std::string& p : paths)
        args << QString::fromStdString(p);
    QProcess rg;
    rg.start("rg", args);
    EXPECT_TRUE(rg.waitForFinished(60000));
    std::set<std::string> found;
    std::istringstream out(rg.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(out, line);) {
        // path:line:column:text, no path holding a colon.
        std::size_t colon = line.find(':');
        colon = line.find(':', colon + 1);
        colon = line.find(':', colon + 1);
        found.insert(line.substr(0, colon));
    }
    return found;
}

// Line numbers are counted in the bytes between near matches and asked of
// the editor across long gaps; a regular expression passes over the lines
// without a byte its match can start with. Over real files with their line
// ends made LF, CR LF, CR alone and a mix, every match, its line's number,
// start and kept text are the editor's own.
TEST(OpenFilesSearch, LinesCountedBetweenMatchesAreTheEditorsOverEveryLineEnd) {
    // Up to 12 files over 20000 bytes, so that matches have both near and far gaps between them.
    std::vector<std::string> sources;
    for (const std::string& p : realFiles())
        if (sources.size() < 12 && readAll(p).size() > 20000)
            sources.push_back(readAll(p));
    ASSERT_GE(sources.size(), 6u);
    auto withEnds = [](const std::string& text, int kind) {
        std::string out;
        int line = 0;
        for (char c : text) {
            if (c != '\n') {
                out += c;
                continue;
            }
            // For the mix, ++line % 3 gives 1, 2, 0, 1, ..., so the first LF becomes CR LF, the
            // second CR, the third LF, and so on.
            const int k = kind < 3 ? kind : ++line % 3; // the mix: each in turn
            out += k == 0 ? "\n" : k == 1 ? "\r\n" : "\r";
        }
        return out;
    };
    const int kCase = Sci::SCFIND_MATCHCASE, kRe = Sci::SCFIND_REGEXP;
    const struct {
        const char* phrase;
        int flags;
    } cases[] = {
        {"e", kCase},            // matches on nearly every line
        {"include", kCase},      // gaps both near and far
        {"Copyright", 0},        // far apart
        {"\n", kCase},           // a match between CR and LF
        {"[0-9]+", kRe | kCase}, // passes over lines without a digit
        {"[A-Z][a-z_]", kRe | kCase},
        {"[^a-z ]", kRe | kCase}, // line end characters in the set
        {"[0-9]", kRe},           // without Match case
        {"$", kRe | kCase},       // empty matches at every line's end
        // Lines passed over to the next place of a text every match starts
        // with; one every match holds, not at its start; and one at the
        // start that may stand there twice ("te?te" matches "tte").
        {"struct [a-z_]+ \\*[a-z]", kRe | kCase},
        {"#define [A-Z]", kRe},
        {"[a-z]+_t\\>", kRe | kCase},
        {"te?te", kRe | kCase},
        {"te?te", kRe},
    };
    // Every line-end kind, file and case gets a fresh editor holding the converted text.
    for (int kind = 0; kind < 4; ++kind) {
        for (std::size_t f = 0; f < sources.size(); ++f) {
            Editor e;
            e.loadText(withEnds(sources[f], kind));
            for (const auto& c : cases) {
                const std::string phrase = c.phrase;
                const auto expected = editorsWalk(e, phrase, c.flags);
                const DocumentMatches got = findMatches(e, {phrase, c.flags});
                ASSERT_EQ(got.size(), expected.size())
                    << c.phrase << " ends " << kind << " file " << f;
                for (std::size_t i = 0; i < got.size(); ++i) {
                    const auto& m = got.matches()[i];
                    const auto& line = got.lines()[m.line];
                    const long lineEnd = e.lineEndPosition(line.number);
                    // All the checks sit in one ASSERT, so a disagreement stops this run at its
                    // first bad match with one message naming the file, line-end kind and both
                    // line numbers, instead of one failure for every later match.
                    ASSERT_TRUE(got.start(i) == expected[i].first &&
                                got.end(i) == expected[i].second &&
                                line.number == e.lineFromPosition(expected[i].first) &&
                                line.start == e.positionFromLine(line.number) &&
                                got.lineText(m.line) ==
                                    e.textRange(line.start + line.textFrom,
                                                std::min(lineEnd, line.start + line.textFrom +
                                                                      kKeptLineBytes)))
                        << c.phrase << " ends " << kind << " file " << f << " match #" << i
                        << " at " << expected[i].first << ": line " << line.number << " here, "
                        << e.lineFromPosition(expected[i].first) << " by the editor";
                }
            }
        }
    }
}

TEST(OpenFilesSearch, AgreesWithRipgrepOverRealFiles) {
    QProcess probe;
    probe.start("rg", {"--version"});
    // ripgrep's absence skips the test rather than failing it.
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        GTEST_SKIP() << "ripgrep (rg) is not installed";
    const std::vector<std::string> paths = realFiles();
    // More than 150 files are needed for the comparison to cover enough ground.
    ASSERT_GT(paths.size(), 150u);
    const int kCase = Sci::SCFIND_MATCHCASE, kWord = Sci::SCFIND_WHOLEWORD,
              kRe = Sci::SCFIND_REGEXP;
    const struct {
        const char* phrase;
        int flags;
        // The ripgrep options that mean the same as the editor flags: -F a literal phrase, -s or
        // -i case, -w whole word.
        std::vector<std::string> rg;
    } cases[] = {
        {"include", kCase, {"-F", "-s"}},
        {"NULL", kCase | kWord, {"-F", "-s", "-w"}},
        {"int", kCase | kWord, {"-F", "-s", "-w"}},
        {"error", 0, {"-F", "-i"}},
        {"self", kWord, {"-F", "-i", "-w"}},
        {"return None", 0, {"-F", "-i"}},
        {"^#define [A-Z_]+", kRe | kCase, {"-s"}},
        {"def [a-z_]+.self", kRe | kCase, {"-s"}},
        {"[0-9]+", kRe | kCase, {"-s"}},
        {"return [a-z]+;$", kRe | kCase, {"-s"}},
        {"^ +#", kRe | kCase, {"-s"}},
        {"^#define [a-z_]+", kRe, {"-i"}},
        {"struct [a-z_]+ \\*[a-z]", kRe | kCase, {"-s"}},
    };
    // Each file in an editor of its own, as open files are.
    std::vector<std::unique_ptr<Editor>> editors;
    // Each file is loaded once and its editor kept for every case.
    for (const std::string& p : paths) {
        editors.push_back(std::make_unique<Editor>());
        editors.back()->loadText(readAll(p));
    }
    for (const auto& c : cases) {
        // Built in ripgrep's form: the 0-based line number and column get +1 to match its 1-based
        // line and column. Byte columns and characters agree because the files are plain ASCII.
        std::set<std::string> ours;
        for (std::size_t f = 0; f < paths.size(); ++f) {
            const DocumentMatches m = findMatches(*editors[f], {c.phrase, c.flags});
            for (std::size_t i = 0; i < m.size(); ++i)
                ours.insert(paths[f] + ":" +
                            std::to_string(m.lines()[m.matches()[i].line].number + 1) + ":" +
                            std::to_string(m.matches()[i].column + 1));
        }
        const std::set<std::string> theirs = ripgrep(c.rg, c.phrase, paths);
        // At least 21 matches by ripgrep, so the comparison cannot pass on a phrase found almost
        // nowhere.
        EXPECT_GT(theirs.size(), 20u) << c.phrase;
        std::vector<std::string> onlyOurs, onlyTheirs;
        // Differences both ways, so both a match the editor adds and one it misses are reported,
        // the first of each in the message.
        std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                            std::back_inserter(onlyOurs));
        std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(),
                            std::back_inserter(onlyTheirs));
        EXPECT_TRUE(onlyOurs.empty() && onlyTheirs.empty())
            << c.phrase << ": " << ours.size() << " here, " << theirs.size() << " by rg; first "
            << "here only: " << (onlyOurs.empty() ? "-" : onlyOurs[0])
            << "; first by rg only: " << (onlyTheirs.empty() ? "-" : onlyTheirs[0]);
    }
}

} // namespace
} // namespace q32::test
