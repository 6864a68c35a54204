// Escape translation and the dialog text routines: tables of cases, no window
// beyond a bare dialog.
#include "search/dialog_text.h"
#include "search/escapes.h"
#include "search/search_state.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace q32::test {
namespace {

// The output buffer is one byte longer than the source and filled with 0x7f, so text left
// unterminated by the translation shows up; the strlen check holds translation to never
// lengthening the text.
std::string translate(const std::string& source) {
    std::vector<char> out(source.size() + 1, '\x7f');
    TranslateEscapes(out.data(), source.c_str());
    EXPECT_LE(std::strlen(out.data()), source.size());
    return out.data();
}

// One row of the table: text as typed and the bytes it must become.
struct EscapeCase {
    const char* source;
    std::string expected;
};

TEST(Escapes, TranslatesTheWholeTable) {
    const std::vector<EscapeCase> cases = {
        {"a\\tb", "a\tb"},
        {"\\\"\\'\\\\", "\"'\\"},
        {"\\a\\b\\f\\n\\r\\t\\v", "\x07\x08\x0c\n\r\t\x0b"},
        {"\\A\\B\\F\\N\\R\\T\\V", "\x07\x08\x0c\n\r\t\x0b"}, // case does not matter
        {"\\x41", "A"},
        {"\\X41", "A"},
        {"\\x4g", "\x40"},  // g counts as 0
        {"\\x141", "A"},    // only the last two digits count
        {"\\x41z", "\x10"}, // the run takes letters beyond f too
        {"\\x41.", "A."},   // the run ends at a non-alphanumeric
        {"\\x41\\x42", "AB"},
        {"\\xzz", ""}, // value 0: nothing
        {"\\x", ""},
        {"\\x00", ""},
        {"a\\x00b", "a\x0b"}, // b belongs to the run: 0x00b
        {"a\\x00-b", "a-b"},
        {"\\x12345678901234567890", "\x90"}, // twenty digits: the last two
        {"\\xff", "\xff"},
        {"\\q", "\\q"},
        {"\\1", "\\1"},
        {"\\.", "\\."},
        {"\\u0041", "\\u0041"},
        {"\\\\n", "\\n"},
        {"\\\\\\n", "\\\n"},
        {"\\", "\\"},     // a lone backslash stays
        {"ab\\", "ab\\"}, // so does a trailing one
        {"\\\\\\", "\\\\"},
        {"\\\xc3\xa9", "\\\xc3\xa9"}, // a multi-byte character after it
        {"", ""},
        {"plain text", "plain text"},
    };
    // A zero value from \x writes no byte at all rather than a terminator; that is why a\x00-b
    // comes out as a-b and not as a alone.
    for (const EscapeCase& c : cases)
        EXPECT_EQ(translate(c.source), c.expected) << "source: " << c.source;
}

TEST(Escapes, SearchTextFollowsTheEscapeOption) {
    // Resetting at both ends keeps the shared searchState from carrying options into other tests.
    resetSearchState();
    setSearchBuffer(searchState.findText, "a\\tb");
    prepareSearchText();
    EXPECT_STREQ(searchState.searchText, "a\\tb") << "escape symbols off: copied as typed";
    searchState.useEscapeSymbols = 1;
    prepareSearchText();
    EXPECT_STREQ(searchState.searchText, "a\tb");
    EXPECT_STREQ(searchState.findText, "a\\tb") << "the typed phrase stays";
    // useEscapeSymbols is still on here, so the replacement is translated too, while \1 keeps its
    // backslash.
    setSearchBuffer(searchState.replaceText, "\\r\\n\\1");
    prepareReplacementText();
    EXPECT_STREQ(searchState.replacementText, "\r\n\\1");
    resetSearchState();
}

TEST(Escapes, RecordBuffersAreCutAndTerminated) {
    resetSearchState();
    const std::string longText(400, 'x');
    setSearchBuffer(searchState.findText, longText.c_str());
    // The copy is cut to kSearchTextSize - 1 bytes, leaving room for the terminator.
    EXPECT_EQ(std::strlen(searchState.findText), static_cast<std::size_t>(kSearchTextSize - 1));
    setSearchBuffer(searchState.findText, nullptr);
    EXPECT_STREQ(searchState.findText, "");
    // These are the defaults left by resetSearchState: match case and phrase completion on, every
    // other option off.
    EXPECT_EQ(searchState.matchCase, 1);
    EXPECT_EQ(searchState.autoCompletePhrase, 1);
    EXPECT_EQ(searchState.wholeWord + searchState.regularExpression + searchState.searchUp +
                  searchState.matchSelected + searchState.useEscapeSymbols,
              0);
}

// Each control's object name is its decimal id, which is how the dialog text routines find it.
class DialogText : public ::testing::Test {
protected:
    void SetUp() override {
        edit = new QLineEdit(&dialog);
        edit->setObjectName("30100");
        combo = new QComboBox(&dialog);
        combo->setEditable(true);
        combo->setObjectName("30101");
        label = new QLabel(&dialog);
        label->setObjectName("30102");
    }
    QDialog dialog;
    QLineEdit* edit;
    QComboBox* combo;
    QLabel* label;
};

TEST_F(DialogText, ReadsUtf8WithinTheLimit) {
    char buffer[kSearchTextSize];
    edit->setText(QString::fromUtf8("caf\xc3\xa9"));
    // The count includes the terminator: five bytes of text give 6, empty text gives 1, and abc
    // gives 4.
    EXPECT_EQ(GetDialogTextUtf8(&dialog, 30100, buffer, kDialogTextLimit), 6);
    EXPECT_STREQ(buffer, "caf\xc3\xa9");
    edit->clear();
    EXPECT_EQ(GetDialogTextUtf8(&dialog, 30100, buffer, kDialogTextLimit), 1);
    EXPECT_STREQ(buffer, "");
    combo->setEditText("abc");
    EXPECT_EQ(GetDialogTextUtf8(&dialog, 30101, buffer, kDialogTextLimit), 4);
    EXPECT_STREQ(buffer, "abc");

    std::strcpy(buffer, "kept");
    // An unknown id or a zero limit returns 0 and leaves the buffer as it was.
    EXPECT_EQ(GetDialogTextUtf8(&dialog, 39999, buffer, kDialogTextLimit), 0) << "no such control";
    EXPECT_EQ(GetDialogTextUtf8(&dialog, 30100, buffer, 0), 0);
    EXPECT_STREQ(buffer, "kept");
}

TEST_F(DialogText, LongPastesAreCutOnACharacterBoundary) {
    // 254 bytes of two-, three- and four-byte characters, and longer, as a
    // paste would bring them.
    const std::vector<std::string> characters = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                                                 "a"};
    for (const std::string& ch : characters) {
        for (std::size_t total : {std::size_t{254}, std::size_t{253}, std::size_t{600}}) {
            std::string text;
            // Builds the longest run of whole characters that does not exceed total bytes.
            while (text.size() + ch.size() <= total)
                text += ch;
            edit->setText(QString::fromUtf8(text));
            // The buffer is 8 bytes longer than kSearchTextSize and filled with '#', so any byte
            // written at kDialogTextLimit or beyond shows.
            char buffer[kSearchTextSize + 8];
            std::memset(buffer, '#', sizeof buffer);
            const int written = GetDialogTextUtf8(&dialog, 30100, buffer, kDialogTextLimit);
            ASSERT_GT(written, 0);
            ASSERT_LE(written, kDialogTextLimit);
            EXPECT_EQ(buffer[written - 1], '\0');
            EXPECT_EQ(buffer[kDialogTextLimit], '#') << "nothing written past the limit";
            const std::string got(buffer);
            EXPECT_EQ(got.size() % ch.size(), 0u) << "whole characters only";
            EXPECT_EQ(text.compare(0, got.size(), got), 0) << "a start of the text";
            // Another character must not have fitted in 253 bytes: three-byte characters with
            // total 254 give 252 bytes, and any result of 250 bytes or more passes, so only all
            // 252 do.
            EXPECT_GT(got.size() + ch.size(), std::min<std::size_t>(text.size(), 253))
                << "as much as fits";
        }
    }
}

// A line edit, an editable combo and a label all accept valid UTF-8.
TEST_F(DialogText, SetsValidUtf8AndRefusesTheRest) {
    EXPECT_TRUE(SetDialogTextUtf8(&dialog, 30100, "caf\xc3\xa9"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_TRUE(SetDialogTextUtf8(&dialog, 30101, "in the combo"));
    EXPECT_EQ(combo->currentText(), "in the combo");
    EXPECT_TRUE(SetDialogTextUtf8(&dialog, 30102, "12"));
    EXPECT_EQ(label->text(), "12");

    // Each malformed byte sequence is refused, and the control keeps the text set before.
    for (const char* bad : {"\xff", "ab\xc3", "\xc0\xaf", "\xed\xa0\x80", "\x80x"}) {
        EXPECT_FALSE(SetDialogTextUtf8(&dialog, 30100, bad)) << bad;
        EXPECT_EQ(edit->text(), QString::fromUtf8("caf\xc3\xa9")) << "the control keeps its text";
    }
    // A null text and an unknown id are refused too.
    EXPECT_FALSE(SetDialogTextUtf8(&dialog, 30100, nullptr));
    EXPECT_FALSE(SetDialogTextUtf8(&dialog, 39999, "x"));
}

TEST(Utf8Prefix, NeverEndsInsideACharacter) {
    // The text is 1 + 2 + 3 + 4 = 10 bytes; a limit of 5 gives 3, because the three-byte character
    // ends at 6, and limits past 10 give the whole 10.
    const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    const std::vector<std::size_t> expected = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
    for (std::size_t limit = 0; limit < expected.size(); ++limit)
        EXPECT_EQ(utf8PrefixLength(text, limit), expected[limit]) << "limit " << limit;
}

} // namespace
} // namespace q32::test
