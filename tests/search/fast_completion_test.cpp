// The parts of the fast phrase completion, each beside a plain reference: the
// case-blind word set, the sort, the document read around the editor's gap,
// and the whole completion with the gap in awkward places.
#include "search_fixture.h"

#include "search/folded_word_set.h"
#include "search/phrase_completion.h"
#include "search/split_text.h"
#include "support/ascii.h"

#include <QCompleter>
#include <QDir>
#include <QStringListModel>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace q32::test {
namespace {

using Words = std::vector<std::string>;

std::string lowered(std::string s) {
    for (char& c : s)
        c = asciiLower(c);
    return s;
}

// Real words: the runs of word characters of some headers, with their case.
Words realWords(std::size_t limit) {
    Words words;
    QDir dir("/usr/include");
    for (const QFileInfo& info : dir.entryInfoList({"*.h"}, QDir::Files, QDir::Name)) {
        std::ifstream in(info.filePath().toStdString(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        for (std::size_t i = 0; i < text.size();) {
            std::size_t j = i;
            while (j < text.size() && isWordChar(text[j]))
                ++j;
            if (j > i)
                words.push_back(text.substr(i, j - i));
            i = j + 1;
        }
        if (words.size() >= limit)
            break;
    }
    return words;
}

TEST(FoldedWordSet, EqualWithoutRegardToAsciiCaseOnly) {
    struct Case {
        std::string first, second;
        bool same;
    };
    const std::string long1 = std::string(100, 'q') + "Tail";
    const std::vector<Case> cases = {
        {"abc", "ABC", true},
        {"Value_of", "vALUE_OF", true},
        {"abcdefgh", "ABCDEFGH", true},   // one whole group
        {"abcdefghi", "ABCDEFGHI", true}, // a second group of one byte
        {"abcdefgh", "abcdefghi", false}, // a prefix is another word
        {"abc", std::string("abc\0", 4), false},
        {std::string("ab\0", 3), std::string("ab\0\0", 4), false},
        {long1, lowered(long1), true},
        {long1, long1.substr(0, 103), false},
        {"x\xc3\x89y", "x\xc3\xa9y", false}, // letters outside ASCII keep their case
        {"\xc3\x89T\xc3\x89", "\xc3\x89t\xc3\x89", true},
        {"@[`{", "`{@[", false}, // the bytes next to the letters do not fold
        {"@[", "`{", false},
    };
    for (const Case& c : cases) {
        FoldedWordSet set;
        EXPECT_TRUE(set.insert(c.first)) << c.first;
        EXPECT_TRUE(set.contains(c.first)) << c.first;
        EXPECT_EQ(set.contains(c.second), c.same) << c.first << " / " << c.second;
        EXPECT_EQ(set.insert(c.second), !c.same) << c.first << " / " << c.second;
        EXPECT_EQ(set.size(), c.same ? 1u : 2u);
    }
    FoldedWordSet set;
    EXPECT_FALSE(set.insert(""));
    EXPECT_FALSE(set.insert(std::string(FoldedWordSet::kMaxWord + 1, 'a')));
    EXPECT_TRUE(set.insert(std::string(FoldedWordSet::kMaxWord, 'a')));
    EXPECT_EQ(set.size(), 1u);
}

TEST(FoldedWordSet, AgreesWithASetOfLoweredWordsOnRealWords) {
    const Words words = realWords(200000);
    ASSERT_GT(words.size(), 50000u);
    FoldedWordSet set;
    std::set<std::string> reference;
    std::size_t disagreements = 0;
    for (const std::string& word : words) {
        // Cut to several lengths, so that every group boundary is met.
        for (std::size_t cut : {std::size_t{3}, std::size_t{8}, std::size_t{9}, word.size()}) {
            const std::string w = word.substr(0, cut);
            if (set.insert(w) != reference.insert(lowered(w)).second)
                ++disagreements;
        }
    }
    EXPECT_EQ(disagreements, 0u);
    EXPECT_EQ(set.size(), reference.size());
    EXPECT_GT(set.size(), 10000u) << "the table grew many times";
}

// The list's order written out plainly.
bool listedBefore(const std::string& a, const std::string& b) {
    const std::string x = lowered(a), y = lowered(b);
    return x != y ? x < y : a < b;
}

TEST(PhraseCandidateOrder, AsTheListShowsThem) {
    Words words = {"beta",
                   "Alpha",
                   "alpha",
                   "ALPHA_B",
                   "alpha_a",
                   "al",
                   "\xc3\xa9t\xc3\xa9",
                   "zeta",
                   "Zeta_long_word_x",
                   "zeta_long_word_Y",
                   "abcdefgh",
                   "abcdefg",
                   "abcdefghi",
                   "ABCDEFGH",
                   "_x",
                   "9lives",
                   "Z",
                   "[",
                   "a\xff",
                   "a",
                   "ALPHA"};
    Words expected = words;
    std::sort(expected.begin(), expected.end(), listedBefore);
    sortCandidates(words);
    EXPECT_EQ(words, expected);
    EXPECT_EQ(std::find(words.begin(), words.end(), "ALPHA") + 1,
              std::find(words.begin(), words.end(), "Alpha"))
        << "equal without regard to case: by their bytes";

    Words real = realWords(30000);
    std::sort(real.begin(), real.end());
    real.erase(std::unique(real.begin(), real.end()), real.end());
    std::reverse(real.begin(), real.end());
    Words reference = real;
    std::sort(reference.begin(), reference.end(), listedBefore);
    sortCandidates(real);
    EXPECT_EQ(real, reference);
}

// Text whose awkward places are marked: a match, a long word, characters
// outside ASCII (one that folds onto k), a word made of them.
const std::string kAwkward =
    "int uint32_t print(x) " + std::string(90, 'y') + "int" + std::string(20, 'z') +
    " si\xe2\x84\xaaze Pr\xc3\xa9int \xc3\xa9int\xc3\xa9 INT_MAX Kelvin \xe2\x84\xaa"
    "elvin_x\n";

// Moves the editor's gap to `pos` without changing the text.
void gapTo(Editor& e, long pos) {
    e.send(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(pos),
           reinterpret_cast<long>("w"));
    e.send(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(pos), 1);
}

using SplitCompletion = SearchFixture;

TEST_F(SplitCompletion, BytesReadAroundTheGapAreTheText) {
    openText("a.txt", kAwkward);
    const auto length = static_cast<long>(kAwkward.size());
    for (long gap : {0L, 1L, 5L, 37L, length / 2, length - 1, length}) {
        gapTo(editor(), gap);
        ASSERT_EQ(editor().textRange(0, length), kAwkward);
        const SplitText text(editor());
        ASSERT_EQ(text.gap(), gap) << "the gap was put there";
        ASSERT_EQ(text.length(), length);
        std::string read;
        for (long pos = 0; pos < length; ++pos)
            read.push_back(static_cast<char>(text.byteAt(pos)));
        EXPECT_EQ(read, kAwkward) << "gap at " << gap;
        char buffer[40];
        for (long pos = 0; pos + 40 <= length; pos += 7)
            EXPECT_EQ(text.bytes(pos, 40, buffer),
                      kAwkward.substr(static_cast<std::size_t>(pos), 40))
                << "gap at " << gap << ", from " << pos;
        EXPECT_EQ(editor().send(QsciScintillaBase::SCI_GETGAPPOSITION), gap)
            << "reading did not move the gap";
    }
}

TEST_F(SplitCompletion, TheGapAnywhereGivesThePlainResult) {
    openText("a.txt", kAwkward);
    const auto length = static_cast<long>(kAwkward.size());
    const Words phrases = {"int",   "INT", "yyyint", "intzz", "kelvin",
                           "elvin", "ize", "sikze",  "zzz"};
    for (long gap = 0; gap <= length; ++gap) {
        gapTo(editor(), gap);
        ASSERT_EQ(editor().send(QsciScintillaBase::SCI_GETGAPPOSITION), gap);
        for (const std::string& phrase : phrases)
            EXPECT_EQ(phraseCandidates(phrase, true), phraseCandidatesPlain(phrase, true))
                << phrase << " with the gap at " << gap;
    }
    gapTo(editor(), 60);
    const Words words = phraseCandidates("int", true);
    EXPECT_NE(std::find(words.begin(), words.end(), std::string(77, 'y')), words.end())
        << "the long word, cut, across the gap";

    // Stretches of every small size end at every awkward place too.
    const std::string repeated = kAwkward + kAwkward + kAwkward;
    openText("b.txt", repeated);
    for (const long gap : {0L, 3L, length + 2, static_cast<long>(repeated.size())}) {
        gapTo(editor(), gap);
        for (const std::string& phrase : phrases) {
            const Words plain = phraseCandidatesPlain(phrase, true);
            for (long stretch = 1; stretch <= 40; ++stretch)
                EXPECT_EQ(phraseCandidates(phrase, true, stretch), plain)
                    << phrase << " with the gap at " << gap << ", stretches of " << stretch;
        }
    }
}

// The list after typing a phrase holds exactly the plain candidates in the
// list's order, on a large real file edited near its start (so that its
// bytes lie on both sides of the gap).
TEST_F(SplitCompletion, TheListHoldsThePlainCandidatesInOrder) {
    std::string text;
    QDir dir("/usr/include");
    for (const QFileInfo& info : dir.entryInfoList({"*.h"}, QDir::Files, QDir::Name)) {
        std::ifstream in(info.filePath().toStdString(), std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (text.size() > 2000000)
            break;
    }
    ASSERT_GT(text.size(), 1000000u);
    openText("big.h", text);
    const std::vector<const char*> phrases = {"int", "size", "Pthread", "zqxj"};
    std::vector<Words> expectations;
    for (const char* phrase : phrases) {
        expectations.push_back(phraseCandidatesPlain(phrase, true));
        sortCandidates(expectations.back());
    }
    EXPECT_GT(expectations[0].size(), 100u);
    EXPECT_TRUE(expectations[3].empty());
    gapTo(editor(), 1000);

    QComboBox combo;
    combo.setEditable(true);
    combo.addItem("left over");
    for (std::size_t k = 0; k < phrases.size(); ++k) {
        const char* phrase = phrases[k];
        const Words& expected = expectations[k];
        combo.setEditText(phrase);
        combo.lineEdit()->end(false);
        CompleteFindPhrase(&combo, true);
        Words listed;
        for (int i = 0; i < combo.count(); ++i)
            listed.push_back(combo.itemText(i).toStdString());
        EXPECT_EQ(listed, expected) << phrase;
        EXPECT_EQ(combo.lineEdit()->text(), phrase);
        EXPECT_EQ(combo.lineEdit()->cursorPosition(), static_cast<int>(std::strlen(phrase)));
    }
    EXPECT_EQ(combo.findText("left over"), -1) << "the list was emptied first";
    EXPECT_EQ(editor().send(QsciScintillaBase::SCI_GETGAPPOSITION), 1000);
}

// Python's library, where characters outside ASCII stand in strings and
// comments: the matches found a stretch at a time stop at each of them and
// go on, with the gap at the start, in the middle and at the end.
TEST_F(SplitCompletion, RealTextWithCharactersOutsideAscii) {
    std::string text;
    QDir dir("/usr/lib");
    for (const QFileInfo& lib : dir.entryInfoList({"python3*"}, QDir::Dirs, QDir::Name)) {
        for (const QFileInfo& info : QDir(lib.filePath()).entryInfoList({"*.py"}, QDir::Files)) {
            std::ifstream in(info.filePath().toStdString(), std::ios::binary);
            const std::string file{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
            if (std::any_of(file.begin(), file.end(), [](char c) { return c & 0x80; }))
                text += file;
        }
    }
    ASSERT_GT(text.size(), 100000u) << "Python's library with text outside ASCII";
    const auto outside = std::count_if(text.begin(), text.end(), [](char c) { return c & 0x80; });
    EXPECT_GT(outside, 100);
    openText("lib.py", text);
    const auto length = static_cast<long>(text.size());
    for (const long gap : {0L, length / 2, length}) {
        gapTo(editor(), gap);
        for (const char* phrase : {"def", "Encod", "self_"}) {
            const Words plain = phraseCandidatesPlain(phrase, true);
            EXPECT_FALSE(plain.empty()) << phrase;
            EXPECT_EQ(phraseCandidates(phrase, true), plain) << phrase << ", gap at " << gap;
            EXPECT_EQ(phraseCandidates(phrase, true, 100), plain) << phrase << ", gap at " << gap;
        }
    }
}

} // namespace
} // namespace q32::test
