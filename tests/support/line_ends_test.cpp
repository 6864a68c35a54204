/*
 * Checks three line-end tools against each other. firstLineEnd classifies a whole text by its
 * first line end, and LineEndScan must reach the same answer when the text is fed in pieces.
 * LongestLine measures the longest line in bytes, without its line end, across pieces. A piece
 * ending in CR leaves the scan undecided until more bytes arrive; if none come, that CR is taken
 * as Cr.
 */
#include "support/line_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace q32 {
namespace {

TEST(LineEnds, TheFirstLineEndDecides) {
    struct Case {
        std::string text;
        LineEnd first;
    };
    // "\r\r\n" gives Cr because its first CR is not followed by LF. The NUL case is built with an
    // explicit length, so the scan has to run past the zero byte.
    const Case cases[] = {
        {"", LineEnd::None},
        {"no line end at all", LineEnd::None},
        {"a\r\nb\nc\r", LineEnd::CrLf},
        {"a\nb\r\n", LineEnd::Lf},
        {"a\rb\r\n", LineEnd::Cr},
        {"\n", LineEnd::Lf},
        {"\r", LineEnd::Cr},
        {"\r\n", LineEnd::CrLf},
        {"\r\r\n", LineEnd::Cr},
        {std::string("a\0b\r\n", 5), LineEnd::CrLf},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstLineEnd(c.text), c.first) << c.text;
}

// Fed in pieces, every cut gives what the whole text gives: above all a CR
// at the end of one piece and an LF at the start of the next.
TEST(LineEnds, PiecesGiveWhatTheWholeGives) {
    const std::string texts[] = {"abc\r\ndef", "abc\rdef", "abc\ndef", "abc\r", "abcdef", "\r\n"};
    for (const std::string& text : texts) {
        // Two cuts make three pieces, any of which may be empty, covering every split of each
        // text.
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            for (size_t second = cut; second <= text.size(); ++second) {
                LineEndScan scan;
                scan.feed(text.substr(0, cut));
                scan.feed(text.substr(cut, second - cut));
                scan.feed(text.substr(second));
                EXPECT_EQ(scan.first(), firstLineEnd(text))
                    << text << " cut at " << cut << ", " << second;
            }
        }
    }
    LineEndScan scan;
    scan.feed("a\r");
    EXPECT_FALSE(scan.decided()) << "CR or CR LF: the next piece tells";
    EXPECT_EQ(scan.first(), LineEnd::Cr) << "a CR at the end of the text is a CR";
    scan.feed("\nb\n");
    EXPECT_TRUE(scan.decided());
    EXPECT_EQ(scan.first(), LineEnd::CrLf);
}

TEST(LineEnds, LongestLineAcrossPieces) {
    struct Case {
        std::string text;
        size_t longest;
    };
    // A lone CR ends a line, and CR LF counts as one line end, so "ab\r\nabcd\nabc" gives 4.
    const Case cases[] = {
        {"", 0}, {"abc", 3}, {"ab\r\nabcd\nabc", 4}, {"\n\n\n", 0}, {"a\rbbbbb\r", 5},
    };
    for (const Case& c : cases) {
        for (size_t cut = 0; cut <= c.text.size(); ++cut) {
            LongestLine lines;
            lines.feed(c.text.substr(0, cut));
            lines.feed(c.text.substr(cut));
            EXPECT_EQ(lines.longest(), c.longest) << c.text << " cut at " << cut;
        }
    }
}

} // namespace
} // namespace q32
