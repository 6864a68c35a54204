/*
 * Pins down GrowableString, a heap text that keeps its length, capacity and growth step apart,
 * along with the helpers duplicateText, allocateText and TextBuffer. A string with no buffer and
 * an empty one are kept apart throughout, and shown prints "<null>" for the first. Construction
 * and copying fix the capacity to the length. grow sets the capacity to the requested length plus
 * the step, never below the current length, and first doubles the step while six steps fall short
 * of the request. Insert and remove are checked to leave the text NUL-terminated.
 */
#include "support/growable_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace q32 {
namespace {

using namespace std::string_literals;

// The text, with "<null>" for a string that holds no buffer at all.
std::string shown(const GrowableString& s) {
    return s.text() ? std::string(s.view()) : "<null>";
}

// A copy trims to its length (5) even when the source had spare room, and it gets a buffer of its
// own. A move and a release both leave the source with no buffer and length 0.
TEST(GrowableString, ConstructionFixesCapacityToLength) {
    const GrowableString empty;
    EXPECT_EQ(empty.text(), nullptr);
    EXPECT_STREQ(empty.textOrEmpty(), "");
    EXPECT_EQ(empty.capacity(), 0u);
    EXPECT_EQ(empty.growthStep(), 64u);
    EXPECT_EQ(GrowableString(nullptr).text(), nullptr);

    const GrowableString range("0123456789", 2, 5);
    EXPECT_EQ(shown(range), "234");
    EXPECT_EQ(range.capacity(), 3u);

    GrowableString grown("abc");
    grown.append("de");
    ASSERT_GT(grown.capacity(), grown.length());
    GrowableString copy(grown);
    EXPECT_EQ(shown(copy), "abcde");
    EXPECT_EQ(copy.capacity(), 5u);
    EXPECT_NE(copy.text(), grown.text());

    GrowableString moved(std::move(grown));
    EXPECT_EQ(shown(moved), "abcde");
    EXPECT_EQ(grown.text(), nullptr); // NOLINT(bugprone-use-after-move): moves leave it empty
    EXPECT_EQ(grown.length(), 0u);    // NOLINT(bugprone-use-after-move)

    HeapText owned = moved.release();
    EXPECT_STREQ(owned.get(), "abcde");
    EXPECT_EQ(moved.text(), nullptr);
    EXPECT_EQ(moved.length(), 0u);
}

// A negative size gives no buffer while zero gives one. TextBuffer starts with an empty text and
// reports the size it was asked for.
TEST(GrowableString, AllocationHelpers) {
    EXPECT_EQ(duplicateText(nullptr), nullptr);
    EXPECT_STREQ(duplicateText("abcdef", 3).get(), "abc");
    EXPECT_STREQ(duplicateText("abcdef").get(), "abcdef");
    EXPECT_EQ(allocateText(-1), nullptr);
    EXPECT_NE(allocateText(0), nullptr);

    const TextBuffer buffer(10);
    ASSERT_NE(buffer.text(), nullptr);
    EXPECT_EQ(buffer.text()[0], '\0');
    EXPECT_EQ(buffer.size(), 10);
    const TextBuffer none(-1);
    EXPECT_EQ(none.text(), nullptr);
    EXPECT_EQ(none.size(), 0);
}

TEST(GrowableString, GrowthDoublesTheStepWhileSixStepsFallShort) {
    struct Case {
        std::uint32_t step, newLength, capacity, stepAfter;
    };
    // Worked: with step 64 and length 385, six steps make 384 and fall short, so the step doubles
    // to 128 (768 is enough) and the capacity is 385 + 128 = 513. At exactly 384 nothing doubles,
    // giving 448. For 1600 the step doubles three times to 512, giving 2112.
    const Case cases[] = {
        {64, 100, 164, 64},       {64, 384, 448, 64},    {64, 385, 513, 128},
        {64, 400, 528, 128},      {64, 1600, 2112, 512}, {1000, 6000, 7000, 1000},
        {1000, 6001, 8001, 2000}, {64, 0, 64, 64}, // below the text's length, still roomy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " to " << c.newLength);
        GrowableString s("keep");
        s.setGrowthStep(c.step);
        ASSERT_TRUE(s.grow(c.newLength));
        EXPECT_EQ(s.capacity(), c.capacity);
        EXPECT_EQ(s.growthStep(), c.stepAfter);
        EXPECT_EQ(shown(s), "keep");
    }

    // The doubled step stays for later growth.
    GrowableString s;
    // The capacity can shrink here: 528 after grow(400) becomes 200 + 128 = 328, with the doubled
    // step kept.
    ASSERT_TRUE(s.grow(400));
    ASSERT_TRUE(s.grow(200));
    EXPECT_EQ(s.capacity(), 328u);
    EXPECT_EQ(s.growthStep(), 128u);

    // Growing below the length never drops a byte.
    GrowableString full("0123456789");
    full.setGrowthStep(1);
    // 2 + 1 = 3 is below the length of 10, so the capacity stays at 10.
    ASSERT_TRUE(full.grow(2));
    EXPECT_EQ(full.capacity(), 10u);
    EXPECT_EQ(shown(full), "0123456789");
}

TEST(GrowableString, AppendPutsTheSeparatorOnlyBetweenTexts) {
    struct Case {
        const char* start; // null: a string that never held text
        const char* source;
        int n;
        char separator;
        std::string expected;
        std::uint32_t capacity;
    };
    // A start with no buffer grows even for one byte, to 1 + 64. Appending ",bc" to "a" needs 4
    // bytes, so 4 + 64 = 68. A null source changes nothing at all, while an empty source still
    // gets the separator.
    const Case cases[] = {
        {nullptr, "b", -1, ' ', "b", 65}, // no leading blank
        {"a", "b", -1, ' ', "a b", 67},   // grows to 3 + 64
        {"a", nullptr, -1, ' ', "a", 1},  // null source: unchanged, even with a separator
        {nullptr, nullptr, -1, ' ', "<null>", 0},
        {"a", "bcd", 2, ',', "a,bc", 68},
        {"a", "b", -1, '\0', "ab", 66},
        {"", "x", -1, ' ', "x", 65},      // empty but not null: still no separator
        {"abc", "", -1, ' ', "abc ", 68}, // the separator goes in even before nothing
        {nullptr, "", -1, '\0', "", 64},  // a full buffer grows even for zero bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.start ? c.start : "<null>") << " + "
                                        << (c.source ? c.source : "<null>"));
        GrowableString s(c.start);
        s.append(c.source, c.n, c.separator);
        EXPECT_EQ(shown(s), c.expected);
        EXPECT_EQ(s.capacity(), c.capacity);
    }

    // Spare room is used without reallocating; the text stays terminated.
    GrowableString list;
    // With step 1000, "one" gets enough room that appending " two" keeps the same buffer pointer.
    list.setGrowthStep(1000);
    list.append("one");
    const char* buffer = list.text();
    list.append("two", -1, ' ');
    EXPECT_EQ(list.text(), buffer);
    EXPECT_STREQ(list.text(), "one two");

    // A source taken from the string itself survives the growth.
    GrowableString self("abc");
    self.append(self.text(), -1, '+');
    EXPECT_EQ(shown(self), "abc+abc");
}

TEST(GrowableString, AssignReusesARoomyBuffer) {
    struct Case {
        const char* start;
        const char* source;
        int n;
        std::string expected;
        std::uint32_t capacity;
    };
    // Assign keeps the old capacity when the new text fits ("hello" to "hi" stays 5). Otherwise it
    // grows to exactly the new length ("hi" to "hello" gives 5, no step added). A null source with
    // n 2 empties the text without dropping the buffer.
    const Case cases[] = {
        {"hello", "hi", -1, "hi", 5},        {"hi", "hello", -1, "hello", 5},
        {"abc", "xyz", 2, "xy", 3},          {"hello", nullptr, 2, "", 5},
        {nullptr, nullptr, -1, "<null>", 0}, {"", "", -1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.start ? c.start : "<null>")
                                        << " := " << (c.source ? c.source : "<null>"));
        GrowableString s(c.start);
        s.assign(c.source, c.n);
        EXPECT_EQ(shown(s), c.expected);
        EXPECT_EQ(s.capacity(), c.capacity);
    }
}

TEST(GrowableString, InsertAndRemove) {
    struct Insert {
        std::uint32_t position;
        const char* source;
        int n;
        std::string expected;
    };
    // Position 3, the end of "abc", appends, but position 4 past it inserts nothing. n limits the
    // bytes taken, and a null or empty source leaves the text as it was.
    const Insert inserts[] = {
        {0, "X", -1, "Xabc"},   {3, "X", -1, "abcX"},    {4, "X", -1, "abc"},
        {1, "XYZ", 2, "aXYbc"}, {1, nullptr, -1, "abc"}, {2, "", -1, "abc"},
    };
    for (const Insert& c : inserts) {
        SCOPED_TRACE(testing::Message() << "insert at " << c.position);
        GrowableString s("abc");
        s.insert(c.position, c.source, c.n);
        EXPECT_EQ(shown(s), c.expected);
        EXPECT_EQ(s.text()[s.length()], '\0');
    }
    GrowableString fresh;
    fresh.insert(0, "a");
    EXPECT_EQ(shown(fresh), "a");
    GrowableString self("ab");
    // The source points into the buffer that the insert grows, yet the result is "aabb".
    self.insert(1, self.text());
    EXPECT_EQ(shown(self), "aabb");

    struct Remove {
        std::uint32_t position;
        int n;
        std::string expected;
    };
    // An n below 1 cuts everything from the position on. A count past the end stops at the end,
    // and a position equal to the length (6) removes nothing.
    const Remove removes[] = {
        {1, 2, "adef"},  {4, 2, "abcd"},   {2, 0, "ab"}, // n < 1 cuts at the position
        {3, 100, "abc"}, {6, 1, "abcdef"}, {0, -1, ""},
    };
    for (const Remove& c : removes) {
        SCOPED_TRACE(testing::Message() << "remove " << c.n << " at " << c.position);
        GrowableString s("abcdef");
        s.remove(c.position, c.n);
        EXPECT_EQ(shown(s), c.expected);
        EXPECT_EQ(s.text()[s.length()], '\0');
    }
}

TEST(GrowableString, Find) {
    struct Case {
        const char* text;
        std::string_view needle;
        std::uint32_t start;
        int expected;
    };
    // An empty needle matches at the start offset. A null text finds nothing, not even the empty
    // needle. Matching is case-sensitive, so "A" in "aAa" is at 1.
    const Case cases[] = {
        {"abc", "b", 0, 1},  {"abc", "", 0, 0},      {"abc", "", 2, 2},
        {"abc", "c", 3, -1}, {"abcabc", "bc", 2, 4}, {"abc", "x", 0, -1},
        {"aAa", "A", 0, 1},  {nullptr, "", 0, -1},   {"abc", "abcd", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.text ? c.text : "<null>") << " / " << c.needle);
        EXPECT_EQ(GrowableString(c.text).find(c.needle, c.start), c.expected);
    }
}

TEST(GrowableString, ReplaceAllSkipsItsOwnReplacement) {
    struct Case {
        const char* text;
        std::string_view needle, replacement;
        std::string expected;
        int count;
    };
    // Scanning resumes after each inserted replacement, so "x%WORD%" holding the needle is counted
    // once and not rescanned. Matches do not overlap ("aaaa" gives 2), and an empty needle
    // replaces nothing.
    const Case cases[] = {
        {"%WORD%:$", "%WORD%", "x%WORD%", "x%WORD%:$", 1},
        {"a.b.c", ".", "::", "a::b::c", 2},
        {"aaa", "a", "aa", "aaaaaa", 3},
        {"aaaa", "aa", "b", "bb", 2},
        {"abab", "ab", "", "", 2},
        {"abc", "x", "y", "abc", 0},
        {"abc", "", "y", "abc", 0},
        {"", "a", "b", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << ": " << c.needle << " -> " << c.replacement);
        GrowableString s(c.text);
        EXPECT_EQ(s.replaceAll(c.needle, c.replacement), c.count);
        EXPECT_EQ(shown(s), c.expected);
    }
}

TEST(GrowableString, SubstringStopsAtTheEnd) {
    struct Case {
        std::uint32_t start;
        int count;
        std::string expected;
    };
    // A start at or past the length with count -1 gives a string with no buffer. Count 0 inside
    // the text gives an empty string that does have one. Every part's capacity equals its length.
    const Case cases[] = {
        {5, -1, "<null>"}, {3, -1, "<null>"}, {1, 100, "bc"}, {0, -1, "abc"},
        {1, 1, "b"},       {2, -1, "c"},      {1, 0, ""},
    };
    const GrowableString abc("abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "substring(" << c.start << ", " << c.count << ")");
        const GrowableString part = abc.substring(c.start, c.count);
        EXPECT_EQ(shown(part), c.expected);
        EXPECT_EQ(part.capacity(), part.length());
    }
}

TEST(GrowableString, ToUpperChangesOnlyAsciiLetters) {
    GrowableString word("strasse9_z");
    word.toUpper();
    EXPECT_EQ(shown(word), "STRASSE9_Z");

    // All bytes from 1 to 255 go through; only a to z change, each by 32, so bytes 128 to 255 stay
    // as they were.
    std::string everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte += static_cast<char>(b);
    std::string expected = everyByte;
    for (char& c : expected)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    GrowableString all(everyByte.c_str());
    all.toUpper();
    EXPECT_EQ(shown(all), expected);

    struct Case {
        std::uint32_t start;
        int count;
        std::string expected;
    };
    // Count -1 or a count past the end runs to the end of the text, and a start equal to the
    // length changes nothing.
    const Case cases[] = {
        {2, 3, "abCDEfg"}, {5, -1, "abcdeFG"}, {5, 100, "abcdeFG"}, {7, -1, "abcdefg"}};
    for (const Case& c : cases) {
        GrowableString s("abcdefg");
        s.toUpper(c.start, c.count);
        EXPECT_EQ(shown(s), c.expected);
    }
}

// An index at or past the length reads as the terminator. contains sees that terminator in any
// non-empty string but not in an empty or null one, and it matches bytes above 127 as they are.
TEST(GrowableString, CharAtAndContainsSeeTheTerminator) {
    const GrowableString abc("abc");
    EXPECT_EQ(abc.charAt(2), 'c');
    EXPECT_EQ(abc.charAt(3), '\0');
    EXPECT_EQ(abc.charAt(1000), '\0');
    EXPECT_EQ(GrowableString().charAt(0), '\0');

    EXPECT_FALSE(GrowableString().contains('\0'));
    EXPECT_FALSE(GrowableString("").contains('\0'));
    EXPECT_TRUE(GrowableString("a").contains('\0'));
    EXPECT_TRUE(abc.contains('b'));
    EXPECT_FALSE(abc.contains('B'));
    EXPECT_TRUE(GrowableString("x\xE9").contains('\xE9'));
}

} // namespace
} // namespace q32
