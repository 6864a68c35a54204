// The direct scan against the component's own whole-word search: every
// occurrence, in order, for many words, with and without case, over real
// headers, every ASCII neighbour, every cased character of Unicode's first two
// planes, and random bytes.
#include "corpus.h"

#include "navigation/word_scan.h"
#include "platform/editor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace q32::test {
namespace {

using Sci = QsciScintillaBase;

std::vector<long> occurrences(const Editor& editor, const std::string& word, bool matchCase,
                              ScanMethod method) {
    const WholeWordScan scan(editor, word, matchCase, method);
    std::vector<long> found;
    for (long pos = scan.next(0); pos >= 0; pos = scan.next(pos + 1))
        found.push_back(pos);
    return found;
}

class WordScan : public ::testing::Test {
protected:
    void load(const std::string& bytes) {
        editor.clearAll();
        editor.addText(bytes);
    }
    // Both ways over the loaded document; returns how many occurrences there were.
    size_t expectSame(const std::string& word, bool matchCase, const std::string& where) {
        const auto plain = occurrences(editor, word, matchCase, ScanMethod::Component);
        const auto direct = occurrences(editor, word, matchCase, ScanMethod::Direct);
        EXPECT_EQ(direct, plain) << where << ": \"" << word << "\" "
                                 << (matchCase ? "case" : "any case");
        return plain.size();
    }

    Editor editor{nullptr};
};

TEST_F(WordScan, EditorsWorkInUtf8) {
    // The rules the direct scan follows for bytes above 127 are those of UTF-8.
    EXPECT_EQ(editor.codePage(), Sci::SC_CP_UTF8);
}

TEST_F(WordScan, SameOccurrencesAsTheComponentOverRealHeaders) {
    const auto corpus = headerCorpus(3u << 20);
    ASSERT_GT(corpus.size(), 50u) << "too few headers under /usr/include";
    const auto words = corpusWords(corpus, 40);
    size_t found = 0, direct = 0, documents = 0;
    for (const CorpusFile& file : corpus) {
        load(file.bytes);
        ++documents;
        for (const std::string& word : words)
            for (bool matchCase : {true, false}) {
                found += expectSame(word, matchCase, file.path);
                direct += WholeWordScan(editor, word, matchCase, ScanMethod::Direct).usesComponent()
                              ? 0
                              : 1;
            }
        if (HasFailure())
            break;
    }
    EXPECT_GT(found, 10000u) << "the words should occur often";
    // Real headers are ASCII or UTF-8 without folding surprises: the direct
    // scan did the work itself everywhere.
    EXPECT_EQ(direct, documents * words.size() * 2);
}

TEST_F(WordScan, EveryAsciiNeighbour) {
    // "x<a>ab<b>x" for every pair of ASCII bytes around a word, and the same
    // around punctuation.
    std::string text;
    for (int a = 0; a < 128; ++a)
        for (int b = 0; b < 128; ++b) {
            for (const char* middle : {"ab", "+="})
                text += std::string("x") + static_cast<char>(a) + middle + static_cast<char>(b);
            text += "x";
        }
    load(text);
    size_t found = 0;
    for (const char* word : {"ab", "a", "b", "AB", "+=", "+", "=", "x", "b\n", " ab", "(ab"})
        for (bool matchCase : {true, false})
            found += expectSame(word, matchCase, "ascii");
    EXPECT_GT(found, 1000u);
}

TEST_F(WordScan, UnicodeNeighboursAndCaseFolding) {
    // Every character of the first two planes standing alone and beside ASCII
    // letters, except the few that fold to ASCII letters (below): the direct
    // scan handles these documents itself, so any other character that
    // matched a letter without case would show here.
    const std::vector<char32_t> foldingToAscii = {0xDF,   0x17F,  0x1E9E, 0x212A, 0xFB00, 0xFB01,
                                                  0xFB02, 0xFB03, 0xFB04, 0xFB05, 0xFB06};
    const auto utf8 = [](char32_t c) {
        std::string s;
        if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (c >> 18));
            s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        s += static_cast<char>(0x80 | (c & 0x3F));
        return s;
    };
    std::string text;
    for (char32_t c = 0x80; c < 0x20000; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) ||
            std::find(foldingToAscii.begin(), foldingToAscii.end(), c) != foldingToAscii.end())
            continue;
        const std::string ch = utf8(c);
        text += " " + ch + " k" + ch + "s " + ch + "i\n";
    }
    load(text);
    std::vector<std::string> words = {"ss", "st", "ff", "fi", "fl", "ffi", "ffl", "ks", "K"};
    for (char c = 'a'; c <= 'z'; ++c)
        words.push_back(std::string(1, c));
    for (const std::string& word : words) {
        EXPECT_FALSE(WholeWordScan(editor, word, false, ScanMethod::Direct).usesComponent());
        for (bool matchCase : {true, false})
            expectSame(word, matchCase, "unicode");
    }

    // With one of those characters in the document the direct scan leaves it
    // to the component, whatever the component makes of them ("ß" may be "ss"
    // to it, the Kelvin sign "k", the ligature "fi").
    load("Stra\xC3\x9F"
         "e gro\xC3\x9F \xE2\x84\xAA \xEF\xAC\x81le claSS kk");
    EXPECT_TRUE(WholeWordScan(editor, "ss", false, ScanMethod::Direct).usesComponent());
    EXPECT_FALSE(WholeWordScan(editor, "ss", true, ScanMethod::Direct).usesComponent());
    for (const char* word : {"ss", "k", "file", "strasse", "class", "gross"})
        for (bool matchCase : {true, false})
            expectSame(word, matchCase, "folding");
}

TEST_F(WordScan, RandomBytes) {
    // Words cut from the document itself, over bytes that mix letters of both
    // cases, blanks, line ends, NUL, punctuation, and UTF-8 both whole and
    // broken.
    const std::string alphabet = std::string("aAbB_1 .(\t\r\n", 12) + std::string(1, '\0') +
                                 "\xC3\xA9\xE2\x82\xAC\xFF\xC3\x9F";
    std::mt19937 random(20240611);
    size_t found = 0;
    for (int round = 0; round < 60; ++round) {
        std::string text(3000, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        load(text);
        for (int w = 0; w < 12; ++w) {
            const size_t length = 1 + random() % 4;
            const std::string word = text.substr(random() % (text.size() - length), length);
            if (word.find('\0') != std::string::npos)
                continue; // the component takes the word up to its first NUL
            for (bool matchCase : {true, false})
                found += expectSame(word, matchCase, "random round " + std::to_string(round));
        }
        if (HasFailure())
            break;
    }
    EXPECT_GT(found, 1000u);
}

TEST_F(WordScan, EmptyWordOccursEverywhereExceptAtTheEnd) {
    load("ab\n(c");
    const std::vector<long> everywhere = {0, 1, 2, 3, 4};
    for (ScanMethod method : {ScanMethod::Component, ScanMethod::Direct})
        EXPECT_EQ(occurrences(editor, "", true, method), everywhere);
    load("");
    EXPECT_TRUE(occurrences(editor, "", true, ScanMethod::Direct).empty());
    EXPECT_TRUE(occurrences(editor, "a", false, ScanMethod::Direct).empty());
}

TEST_F(WordScan, FollowsTheEditorsWordCharacters) {
    // With "-" made a word character, "a-b" is one word and "a" in it is not.
    load("a-b a - b x-a-b a");
    editor.sendPtr(Sci::SCI_SETWORDCHARS, 0, "abx-");
    EXPECT_EQ(occurrences(editor, "a", true, ScanMethod::Direct), (std::vector<long>{4, 16}));
    for (const char* word : {"a", "a-b", "-", "b"})
        expectSame(word, true, "word characters");
}

TEST_F(WordScan, WordsOutsideAsciiAreLeftToTheComponent) {
    load("caf\xC3\xA9 CAF\xC3\x89 caf\xC3\xA9s");
    EXPECT_TRUE(WholeWordScan(editor, "caf\xC3\xA9", false, ScanMethod::Direct).usesComponent());
    for (bool matchCase : {true, false})
        EXPECT_GE(expectSame("caf\xC3\xA9", matchCase, "non-ASCII word"), 1u);
}

} // namespace
} // namespace q32::test
