/*
 * Exercises the splitting and comparison helpers and then WordIndex itself. setText copies a text
 * and splits it into words, and nearestWords returns the sorted run of words that share a prefix
 * as one space-separated GrowableString, or a null text when nothing matches. The cases are tables
 * of inputs with expected results. Where words equal without case may come in either order, a case
 * lists every allowed answer. The nearest helper flattens a result to std::string so that the null
 * result compares as "<null>".
 */
#include "support/word_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace q32 {
namespace {

// nearestWords as text, with "<null>" for the null result.
std::string nearest(WordIndex& index, const char* prefix, int prefixLength,
                    const NearestWordsOptions& options = {}) {
    const GrowableString words = index.nearestWords(prefix, prefixLength, options);
    // Mapping a null text to "<null>" keeps "no match" distinct from a match that would print as
    // an empty string.
    return words.text() ? std::string(words.view()) : "<null>";
}

int sign(int value) {
    // Each comparison turns into 0 or 1, so -7 gives 0 - 1 = -1, 0 gives 0 and 5 gives 1; only the
    // sign of compareNoCase is checked, never its size.
    return (value > 0) - (value < 0);
}

TEST(WordIndex, SplitWordsCutsAtEverySeparatorRun) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    // Tab, CR, LF and space cut words, a run of them makes a single cut, and leading or trailing
    // runs add no empty words.
    const Case cases[] = {
        {"a\tb\rc\nd e", {"a", "b", "c", "d", "e"}},
        {"  one \r\n\t two  ", {"one", "two"}},
        {"", {}},
        {" \t\r\n ", {}},
        {"\xE9t\xE9 x\x80", {"\xE9t\xE9", "x\x80"}}, // bytes 128-255 are word bytes
        {"a\vb\fc", {"a\vb\fc"}},                    // VT and FF do not separate
        {"name(int) f(a, b)", {"name(int)", "f(a,", "b)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text goes in as a mutable copy because the words are compared as C strings below, so
        // each word must end in a terminator written over the separator that followed it.
        std::string text = c.text;
        const SplitWords split = splitWords(text.data());
        ASSERT_NE(split.starts, nullptr);
        ASSERT_EQ(split.count, static_cast<int>(c.words.size()));
        for (int i = 0; i < split.count; ++i)
            EXPECT_EQ(split.starts[i], c.words[static_cast<std::size_t>(i)]);
        // The starts array holds count + 1 pointers; the extra one points at the text's original
        // end, for example text.data() + 9 for the nine-byte first case.
        EXPECT_EQ(split.starts[split.count], text.data() + text.size()); // the terminator
    }
}

TEST(WordIndex, WordLengthEndsTheNameBeforeParenthesisOrSeparator) {
    struct Case {
        const char* word;
        char otherSeparator;
        int expected;
    };
    // wordLength returns the index of the name's last byte, not a length: "abc" gives 2, while "a"
    // and "" both give 0. The name stops before spaces, tabs, VT and '(', so "ab\t\v(x" gives 1.
    // It also stops before a non-zero otherSeparator: "key=val" gives 2 with '=' but 6 with '\0'.
    // A word that starts with '(' or a space gives 0.
    const Case cases[] = {
        {"abc", '\0', 2},      {"abc  (int)", '\0', 2}, {"a", '\0', 0},       {"", '\0', 0},
        {"(int)", '\0', 0},    {"key=val", '=', 2},     {"key=val", '\0', 6}, {"f(a=b)", '=', 0},
        {"ab\t\v(x", '\0', 1}, {" (x", '\0', 0},        {"abc ", '\0', 2},
    };
    for (const Case& c : cases) {
        // The separator is printed as an int so that a '\0' separator still shows in the trace.
        SCOPED_TRACE(testing::Message() << '"' << c.word << "\" / " << int(c.otherSeparator));
        EXPECT_EQ(wordLength(c.word, c.otherSeparator), c.expected);
    }
}

TEST(WordIndex, ComparisonsOrderBytesAsDefined) {
    struct Case {
        const char* a;
        const char* b;
        int noCase; // sign of compareNoCase
        int bytes;  // compareBytes
    };
    // compareNoCase reads bytes as signed: 0xE9 becomes negative and sorts below 'a', and a
    // string's end (0) sorts above it. compareBytes reads them unsigned, so 233 sorts above 97.
    // Folded, '_' sorts after every letter. By bytes, '_' (95) lies between 'Z' (90) and 'z'
    // (122), which is why "_x" is above "Zeta" but below "zeta".
    const Case cases[] = {
        {"abc", "ABC", 0, 1},    {"_x", "zeta", 1, -1}, // "_" after the letters, folded or not
        {"_x", "Zeta", 1, 1},    {"9", "a", -1, -1},    // digits before letters
        {"\xE9", "a", -1, 1},                           // signed: 128-255 before all ASCII
        {"ab", "abc", -1, -1},   {"abc", "ab\xE9", 1, -1},
        {"ab", "ab\xE9", 1, -1}, // the end compares as 0, above the signed high bytes
        {"", "", 0, 0},          {"aB", "Ab", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(sign(compareNoCase(c.a, c.b)), c.noCase);
        EXPECT_EQ(sign(compareNoCase(c.b, c.a)), -c.noCase);
        // compareBytes must return exactly -1, 0 or 1, not merely the right sign; the
        // reversed-order check above proves compareNoCase is antisymmetric.
        EXPECT_EQ(compareBytes(c.a, c.b), c.bytes);
    }

    struct CaseN {
        const char* a;
        const char* b;
        std::size_t n;
        int expected;
    };
    // compareNoCaseN stops after n bytes or at the end of either string. "alpha" and "ALPS" tie
    // over 3 bytes but differ over 4, where folded 'h' is below 's'. n = 0 always ties, "ab"
    // against "ab" over 5 stops at their shared end, and the high byte sorts signed as in
    // compareNoCase.
    const CaseN casesN[] = {
        {"alpha", "ALPS", 3, 0}, {"alpha", "ALPS", 4, -1}, {"x", "y", 0, 0},
        {"ab", "ab", 5, 0},      {"ab", "abc", 3, -1},     {"\xE9", "a", 1, -1},
    };
    for (const CaseN& c : casesN) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b << " over " << c.n);
        EXPECT_EQ(sign(compareNoCaseN(c.a, c.b, c.n)), c.expected);
    }
}

TEST(WordIndex, AllWordsComeInTheChosenOrder) {
    struct Case {
        const char* text;
        bool ignoreCase;
        std::vector<std::string> allowed; // words equal without case may swap
    };
    // With ignoreCase the order is compareNoCase's: digits, then letters, then '_', with the high
    // byte first. Without it, byte order puts capitals and '_' before lower-case words and the
    // high byte last.
    const Case cases[] = {
        {"beta Alpha alpha _x 9", true, {"9 Alpha alpha beta _x", "9 alpha Alpha beta _x"}},
        {"beta Alpha alpha _x 9", false, {"9 Alpha _x alpha beta"}},
        {"zeta \xE9t\xE9 Eta", true, {"\xE9t\xE9 Eta zeta"}},
        {"zeta \xE9t\xE9 Eta", false, {"Eta zeta \xE9t\xE9"}},
        {"b a b", false, {"a b b"}}, // duplicates stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << (c.ignoreCase ? " without case" : ""));
        WordIndex index;
        index.setText(c.text);
        // An empty prefix of length 0 matches every word, so this returns the whole index in
        // sorted order.
        const std::string all = nearest(index, "", 0, {.ignoreCase = c.ignoreCase});
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), all), c.allowed.end()) << all;
    }
}

TEST(WordIndex, NearestWordsFindsTheWholeMatchingRun) {
    struct Case {
        const char* text;
        const char* prefix;
        int prefixLength;
        NearestWordsOptions options;
        std::vector<std::string> allowed;
    };
    // Only the first prefixLength bytes of the prefix count, and results list each word's name as
    // wordLength bounds it: "name(int)" comes back as "name", and with '=' as separator
    // "key=value" comes back as "key". Words shorter than the prefix, such as "nam", do not match.
    // exactLength keeps only names exactly as long as the prefix, so "gets" and "getter" drop out
    // while both "get" words stay. Without ignoreCase, "B" matches no lower-case word.
    const Case cases[] = {
        {"beta Alpha alpha", "al", 2, {.ignoreCase = true}, {"Alpha alpha", "alpha Alpha"}},
        {"beta Alpha alpha", "al", 2, {}, {"alpha"}},
        {"beta Alpha alpha", "alphabet", 2, {}, {"alpha"}}, // only prefixLength bytes count
        {"other name(int) nam", "name", 4, {}, {"name"}},
        {"x name  nab(int) nat", "na", 2, {}, {"nab name nat"}},
        {"key=value keel", "ke", 2, {.otherSeparator = '='}, {"keel key"}},
        {"key=value keel", "ke", 2, {}, {"keel key=value"}},
        {"gets get(int) getter get", "get", 3, {.exactLength = true}, {"get get"}},
        {"alpha beta", "x", 1, {}, {"<null>"}},
        {"alpha beta", "B", 1, {}, {"<null>"}},
        {" \t\r\n ", "", 0, {.ignoreCase = true}, {"<null>"}},
        // A long run around the middle: the search lands inside it and must
        // step down to its first word.
        {"aa ab ac ad ae af ag ah b c d e f g h i", "a", 1, {}, {"aa ab ac ad ae af ag ah"}},
        {"A1 a2 A3 a4 A5 a6 b c d e f", "A", 1, {.ignoreCase = true}, {"A1 a2 A3 a4 A5 a6"}},
        {"\xE9"
         "cole ecole Ecole",
         "e",
         1,
         {.ignoreCase = true},
         {"ecole Ecole", "Ecole ecole"}},
        {"\xE9"
         "cole ecole Ecole",
         "\xE9",
         1,
         {.ignoreCase = true},
         {"\xE9"
          "cole"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.prefix);
        WordIndex index;
        index.setText(c.text);
        const std::string found = nearest(index, c.prefix, c.prefixLength, c.options);
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), found), c.allowed.end()) << found;
    }
}

TEST(WordIndex, NewTextIsSortedAgainAndClearEmpties) {
    WordIndex index;
    // A fresh index with no text gives the null result, as it does after clear().
    EXPECT_EQ(nearest(index, "", 0), "<null>");
    index.setText("b a");
    EXPECT_EQ(nearest(index, "", 0), "a b");
    // A second setText replaces the old words rather than adding to them: count() is 3, not 5.
    index.setText("d c b");
    EXPECT_EQ(index.count(), 3);
    EXPECT_EQ(nearest(index, "", 0), "b c d");
    EXPECT_EQ(nearest(index, "", 0, {.ignoreCase = true}), "b c d");
    index.clear();
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(nearest(index, "", 0), "<null>");

    // The index works on its own copy of the text.
    std::string text = "two one";
    index.setText(text);
    text = "xxx xxx";
    EXPECT_EQ(nearest(index, "", 0), "one two");
}

TEST(WordIndex, LargeResultsGrowInThousandByteSteps) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "word" + std::to_string(i) + " ";
    WordIndex index;
    index.setText(text);
    // All 2000 words share the prefix "word", so the result is every word joined by single spaces,
    // one byte shorter than the text because the text ends in a space.
    const GrowableString all = index.nearestWords("word", 4);
    EXPECT_EQ(all.length(), text.size() - 1);
    EXPECT_EQ(all.growthStep(), 4000u) << "1000, doubled past 6000 and again past 12000 bytes";
    // The sort is by bytes, so "word10" precedes "word2" and the result opens with word0, word1,
    // word10.
    EXPECT_EQ(all.view().substr(0, 18), "word0 word1 word10");
}

} // namespace
} // namespace q32
