/*
 * Tests lineText and wordAtCaret on a bare Editor. lineText returns one line without its line end,
 * except that an empty line keeps its first line-end byte; passing -1 reads the caret's line.
 * wordAtCaret takes the word next to the caret, where letters, digits and underscore are word
 * bytes and bytes 128 to 255 are not. Both give a string with no buffer when there is no editor.
 */
#include "support/line_text.h"

#include "platform/editor.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace q32 {
namespace {

using namespace std::string_literals;

// One bare editor: the text routines need nothing else.
class LineText : public ::testing::Test {
protected:
    void load(std::string_view bytes) {
        // Clearing first makes each case start from an empty document.
        editor.clearAll();
        editor.addText(bytes);
    }
    void putCaret(long line, long column) {
        // The column is a byte offset from the line start, so each non-ASCII byte counts as one
        // column.
        editor.gotoPos(editor.positionFromLine(line) + column);
    }

    Editor editor{nullptr};
};

TEST_F(LineText, LineEndsAreStrippedButNeverTheFirstByte) {
    struct Case {
        std::string document;
        int line;
        std::string expected;
    };
    const Case cases[] = {
        {"one\r\ntwo\r\n\r\nlast", 1, "two"},
        {"one\r\ntwo\r\n\r\nlast", 2, "\r"}, // an empty CR LF line keeps its CR
        {"one\r\ntwo\r\n\r\nlast", 3, "last"},
        {"one\ntwo\n\nlast", 1, "two"},
        {"one\ntwo\n\nlast", 2, "\n"},
        {"one\ntwo\n\nlast", 3, "last"},
        {"\r\n", 0, "\r"},
        {"one\n", 1, ""}, // the empty last line has no line end at all
        {"", 0, ""},
        {"a\rb", 0, "a"},
        {"a\rb", 1, "b"},
        {"x\xC3\xA9\ty \r\n", 0, "x\xC3\xA9\ty "}, // blanks and non-ASCII bytes stay
        {"a\0b\nc"s, 0, "a"},                      // the text ends at a NUL byte
        {"one", 5, ""},                            // no such line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << testing::PrintToString(c.document) << " line " << c.line);
        load(c.document);
        const GrowableString byNumber = lineText(c.line, &editor);
        EXPECT_EQ(byNumber.view(), c.expected);
        EXPECT_EQ(byNumber.capacity(), byNumber.length());
        // The caret form is tried only on lines that exist, where -1 must give the same text as
        // the line number.
        if (c.line < editor.lineCount()) {
            putCaret(c.line, 0);
            EXPECT_EQ(lineText(-1, &editor).view(), c.expected);
        }
    }
}

TEST_F(LineText, WordAtCaretOnEveryKindOfLine) {
    struct Case {
        std::string line; // "|" marks the caret
        std::string word;
    };
    const Case cases[] = {
        {"fo|o", "foo"},
        {"|foo", "foo"},
        {"foo|", "foo"},
        {"foo|(x)", "foo"},
        {"foo|.bar", "foo"},
        {"foo.(|", "foo"},
        {"a[|", "a"},
        {"foo| bar", ""},
        {"x = 12|;", ""},
        {"x = 12|", "12"},
        {"|", ""},
        {"  |  ", ""},
        {"(|", ""},
        {"foo[|]", ""},
        {"obj.method|", "method"},
        {"get_value2|", "get_value2"},
        {"ab|\xC3\xA9"
         "cd",
         ""}, // bytes 128-255 are not word characters
        {"a|b\xC3\xA9", "ab"},
        {"\xC3\xA9"
         "a|b",
         "ab"},
        {"caf\xC3\xA9|", ""},
    };
    struct Layout {
        const char* name;
        std::string before, after, emptyLine;
    };
    const Layout layouts[] = {
        {"CR LF", "first\r\n", "\r\nlast\r\n", "\r"},
        {"LF", "first\n", "\nlast\n", "\n"},
        {"last line without end", "first\n", "", ""},
    };
    for (const Layout& layout : layouts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << layout.name << ": " << c.line);
            const std::size_t column = c.line.find('|');
            // The "|" is cut out, and its index becomes the caret column.
            const std::string line = c.line.substr(0, column) + c.line.substr(column + 1);
            load(layout.before + line + layout.after);
            putCaret(1, static_cast<long>(column));
            EXPECT_EQ(wordAtCaret(&editor).view(), c.word);
            EXPECT_EQ(lineText(-1, &editor).view(), line.empty() ? layout.emptyLine : line);
        }
    }
}

// Each call reads only the editor passed in, so two editors with different texts each give their
// own line and word.
TEST_F(LineText, OnlyTheGivenEditorIsRead) {
    load("alpha");
    Editor other(nullptr);
    other.addText("beta");
    EXPECT_EQ(lineText(-1, &editor).view(), "alpha");
    EXPECT_EQ(wordAtCaret(&editor).view(), "alpha");
    EXPECT_EQ(lineText(0, &other).view(), "beta");
    EXPECT_EQ(wordAtCaret(&other).view(), "beta");

    EXPECT_EQ(lineText(-1, nullptr).text(), nullptr); // no editor at all
    EXPECT_EQ(wordAtCaret(nullptr).text(), nullptr);
}

} // namespace
} // namespace q32
