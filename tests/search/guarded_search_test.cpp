// Costly regular expressions: the stepped and forked search gives the
// editor's own answer, and a search that runs long can be cancelled.
#include "search_fixture.h"

#include "search/find_next.h"
#include "search/pair_matching.h"
#include "search/replace.h"

#include <QDir>
#include <QProgressDialog>
#include <QTimer>

#include <fstream>
#include <iterator>
#include <random>

namespace q32::test {
namespace {

using Sci = QsciScintillaBase;
using Guarded = SearchFixture;

// Only *, + and ? are counted, and only outside a bracket expression and not after a backslash. A
// "]" right after "[" or "[^" is a literal, so "[]*]" is one bracket expression and only the "*"
// after it counts. A lone trailing backslash counts as nothing.
TEST(RepeatCount, CountsRepeatsOutsideBracketsAndEscapes) {
    EXPECT_EQ(repeatCount("abc"), 0);
    EXPECT_EQ(repeatCount(".*x"), 1);
    EXPECT_EQ(repeatCount("a+b*c?"), 3);
    EXPECT_EQ(repeatCount("\\*\\+"), 0);
    EXPECT_EQ(repeatCount("[*+?]x"), 0);
    EXPECT_EQ(repeatCount("[]*]*"), 1);
    EXPECT_EQ(repeatCount("[^]*]+"), 1);
    EXPECT_EQ(repeatCount("\\"), 0);
}

// A file that cannot be opened yields an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The result is a few system headers followed by long, repetitive lines, so the same text serves
// several tests.
std::string sampleText() {
    std::string text;
    for (const char* name : {"/usr/include/stdio.h", "/usr/include/stdlib.h",
                             "/usr/include/string.h", "/usr/include/unistd.h"})
        text += readAll(name);
    // Long lines of the kinds that make a search costly.
    text += std::string(3000, 'a') + "b\n";
    text += "int " + std::string(2500, 'x') + " = 1;\n";
    // A blank line of 2000 spaces, then empty lines with both LF and CR LF endings.
    text += std::string(2000, ' ') + "\n\n\r\nend\r\n";
    return text;
}

// The defaulted == compares the result, the target bounds and the first tagged part together.
struct Outcome {
    long pos, start, end;
    std::string tag1;
    bool operator==(const Outcome&) const = default;
};

// The target from..to is searched backward when from > to. The guarded path and the editor's
// direct search are run on the same inputs so that their outcomes can be compared.
Outcome searchOnce(Editor& e, const std::string& pattern, long from, long to, bool guarded) {
    setTarget(e, from, to);
    const long pos = guarded ? searchInTarget(e, pattern) : searchTargetDirect(e, pattern);
    std::string tag;
    // Tags are compared after forward searches: after a backward one the
    // editor's own are not usable (see ReplaceFound).
    const long n = pos >= 0 && from <= to ? e.sendPtr(Sci::SCI_GETTAG, 1, nullptr) : 0;
    if (n > 0) {
        // One extra byte leaves room for the terminator SCI_GETTAG writes. The string is then cut
        // back to the length it returns.
        tag.resize(static_cast<std::size_t>(n) + 1);
        tag.resize(static_cast<std::size_t>(e.sendPtr(Sci::SCI_GETTAG, 1, tag.data())));
    }
    // When nothing is found, the target bounds are reported as -1 so that stale bounds never
    // compare.
    return {pos, pos >= 0 ? targetStart(e) : -1, pos >= 0 ? targetEnd(e) : -1, tag};
}

TEST_F(Guarded, SteppedAndForkedSearchesGiveTheEditorsAnswer) {
    openText("sample.txt", sampleText());
    Editor& e = editor();
    const long length = e.length();
    // Small steps, and the long lines (for two repeats, lines over ~100
    // bytes) searched by a forked copy.
    searchGuard().stepBudget = 2e5;
    const std::vector<std::string> patterns = {
        ".*x",   "\\(a+\\)b",     "^#.*include",       "^$",
        "x*",    "\\<int\\> .*;", "\\([a-z_]+\\)(.*)", " *$",
        "a*a*b", "e.d$",          "[A-Z][A-Z_]+ *(",   "\\(.\\).*\\1$"};
    // The fixed seed makes the random ranges the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<long> anywhere(0, length);
    for (int caseSensitive : {0, 1}) {
        e.send(Sci::SCI_SETSEARCHFLAGS,
               Sci::SCFIND_REGEXP | (caseSensitive ? Sci::SCFIND_MATCHCASE : 0));
        for (const std::string& pattern : patterns) {
            // The whole text in each direction, then six random ranges plus two more from the line
            // end and the line start: 20 ranges for each pattern and case setting.
            std::vector<std::pair<long, long>> ranges = {{0, length}, {length, 0}};
            for (int i = 0; i < 6; ++i) {
                const long a = anywhere(random);
                const long b = anywhere(random);
                ranges.emplace_back(a, b);
                // From a line end and a line start, where the first line's
                // rest is empty or whole.
                const long line = e.lineFromPosition(a);
                ranges.emplace_back(e.lineEndPosition(line), b);
                ranges.emplace_back(e.positionFromLine(line), b);
            }
            for (const auto& [from, to] : ranges) {
                const Outcome direct = searchOnce(e, pattern, from, to, false);
                const Outcome guarded = searchOnce(e, pattern, from, to, true);
                EXPECT_EQ(guarded, direct) << pattern << " in " << from << ".." << to;
            }
        }
    }
    EXPECT_FALSE(searchWasCancelled());
}

TEST_F(Guarded, PlainSearchesFindWhatTheEditorFinds) {
    // Real text with characters outside ASCII, broken UTF-8 and CR LF ends.
    std::string text = sampleText() + readAll("/usr/lib/python3.11/locale.py");
    text += "caf\xc3\xa9 \xc3\xa9t\xc3\xa9 \xe2\x82\xac\xe2\x82\xac \xe2\xe2\x82\xac "
            "\xa9\xc3\xa9\xa9 \xf0\x9f\x98\x80\x80 \xe2\x84\xaa"
            "elvin \xc5\xbfs END\r\nend";
    openText("bytes.txt", text);
    Editor& e = editor();
    const long length = e.length();
    std::mt19937 random(11);
    std::uniform_int_distribution<long> anywhere(0, length);
    std::uniform_int_distribution<int> size(1, 12);
    std::vector<std::string> phrases = {
        "\xc3\xa9", "\xa9",  "\x82\xac", "\xe2\x82\xac", "\x80",
        "\r\nend",  "\nend", "end",      "#include <",   std::string("\0", 1)};
    for (int i = 0; i < 300; ++i) {
        const long at = anywhere(random);
        // Random slices of 1 to 12 bytes may cut a multi-byte character apart.
        phrases.push_back(e.textRange(at, at + size(random)));
    }
    phrases.insert(phrases.end(), {"CAF", "Include", "EnD", "\xe2\x84\xaa", "kelvin", "s\xc5\xbf"});
    int found = 0;
    for (const std::string& phrase : phrases) {
        // A slice taken at the very end of the text can be empty.
        if (phrase.empty())
            continue;
        for (int r = 0; r < 6; ++r) {
            // With Match case a byte search, without it the case-blind scan.
            e.send(Sci::SCI_SETSEARCHFLAGS, r % 2 ? 0 : Sci::SCFIND_MATCHCASE);
            long from = anywhere(random);
            long to = anywhere(random);
            if (from > to)
                std::swap(from, to);
            // The first two rounds, one with each flag, search the whole text.
            if (r < 2)
                from = 0, to = length;
            const Outcome direct = searchOnce(e, phrase, from, to, false);
            const Outcome bytes = searchOnce(e, phrase, from, to, true);
            EXPECT_EQ(bytes, direct) << "\"" << phrase << "\" in " << from << ".." << to;
            found += direct.pos >= 0 ? 1 : 0;
        }
    }
    // Most phrases come from the text itself, so a low count would mean searches are missing
    // matches.
    EXPECT_GT(found, 300) << "most searches find something";
}

TEST_F(Guarded, ReplaceAllWithTaggedPartsThroughForkedLines) {
    const std::string text = std::string(500, 'a') + "b and " + std::string(300, 'a') + "b\nab\n";
    // One budget large enough to avoid stepping and one tiny one must give the same replacements.
    for (double budget : {1e12, 100.0}) {
        openText("tags.txt", text);
        searchGuard().stepBudget = budget;
        searchState.regularExpression = 1;
        setSearchBuffer(searchState.findText, "\\(a+\\)b");
        setSearchBuffer(searchState.searchText, "\\(a+\\)b");
        setSearchBuffer(searchState.replacementText, "<\\1>");
        editor().gotoPos(0);
        // Three matches: the 500 a's, the 300 a's and the final "ab", each replaced by its tagged
        // a's in angle brackets.
        EXPECT_EQ(ReplaceAll(false), 3);
        EXPECT_EQ(editor().text(),
                  "<" + std::string(500, 'a') + "> and <" + std::string(300, 'a') + ">\n<a>\n");
        // Clearing the modified flag lets the view close without asking to save, so the next round
        // reopens a fresh file.
        active()->record()->modified = 0;
        active()->close();
        settle();
    }
}

TEST_F(Guarded, ACostlySearchCanBeCancelled) {
    // `.*x` over one 64 KB line without an x: the engine's work grows with the
    // square of the line.
    openText("long.txt", "start\n" + std::string(65536, 'a') + "\nend\n");
    // The progress dialog appears after 50 ms, well within one search over this line.
    searchGuard().progressDelayMs = 50;
    searchState.regularExpression = 1;
    setSearchBuffer(searchState.findText, ".*x");
    // This selection is checked afterwards to show that the cancelled search left it alone.
    editor().setSel(2, 4);
    bool sawProgress = false;
    QTimer poll;
    // The timer only fires while the search lets events through. It cancels the progress dialog as
    // soon as one exists.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QProgressDialog* progress = searchProgressDialog()) {
            sawProgress = progress->isVisible() && progress->labelText() == "Searching...";
            progress->cancel();
        }
    });
    poll.start(20);
    EXPECT_EQ(FindNext(false), -1);
    poll.stop();
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(searchWasCancelled());
    EXPECT_TRUE(prompter.boxes().empty()) << "a cancelled search is not reported as not found";
    EXPECT_EQ(searchState.matchSelected, 0);
    EXPECT_EQ(editor().selectionStart(), 2);
    EXPECT_EQ(editor().selectionEnd(), 4);
    EXPECT_EQ(searchProgressDialog(), nullptr);

    // The next search starts afresh and finds what it can.
    setSearchBuffer(searchState.findText, "e.d");
    // "end" starts after "start\n" (6 bytes), 65536 a's and a newline: 6 + 65536 + 1 = 65543.
    EXPECT_EQ(FindNext(false), 65543);
    EXPECT_FALSE(searchWasCancelled());
}

TEST_F(Guarded, PairMatchingReusesItsSearchesWithTheSameResult) {
    // Every token start in real sources: the walk that reuses its searches
    // ends where the plain walk ends.
    std::string text = readAll("/usr/include/stdio.h") + readAll("/usr/include/regex.h");
    text += "IF a THEN\nFOR i: IF b THEN EXIT FOR: END IF: NEXT\nELSE IF(c) END IF\nEND IF\n"
            "BEGIN x END ENDING BEGIN END\nSUB s\nEND SUB\n((()) ELSE((x)) END (y)\n";
    openText("pairs.c", text);
    Editor& e = editor();
    const std::string bytes = e.text();
    int checked = 0;
    // Every bracket is tried, along with a sample of letters at every seventh position, where
    // keyword tokens may start.
    for (long p = 0; p < static_cast<long>(bytes.size()); ++p) {
        const char c = bytes[static_cast<std::size_t>(p)];
        if (std::string_view("()[]{}").find(c) == std::string_view::npos &&
            !(p % 7 == 0 && std::isalpha(static_cast<unsigned char>(c))))
            continue;
        // The search with reuse on must give the same partner as the plain one.
        ASSERT_EQ(findPartner(e, p, true), findPartner(e, p, false)) << "from " << p;
        ++checked;
    }
    // The sources hold enough brackets that a small count would mean the input was not read.
    EXPECT_GT(checked, 3000);
}

} // namespace
} // namespace q32::test
