#include "support/line_text.h"

#include "views/document_record.h"
#include "views/view_window.h"

#include <QMdiArea>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace q32 {
namespace {

using namespace std::string_literals;

// One real view, active in a bare MDI area: no frame is needed for these.
class LineText : public ::testing::Test {
protected:
    void SetUp() override {
        resetSharedState();
        area.resize(400, 300);
        area.show();
        mdiClient = &area;
        view = new ViewWindow; // owned by the area
        area.addSubWindow(view);
        view->show();
        area.setActiveSubWindow(view);
        ASSERT_EQ(activeView(), view);
    }
    void TearDown() override { resetSharedState(); }

    void load(std::string_view bytes) {
        view->editor()->clearAll();
        view->editor()->addText(bytes);
    }
    void putCaret(long line, long column) {
        Editor* editor = view->editor();
        editor->gotoPos(editor->positionFromLine(line) + column);
    }

    QMdiArea area;
    ViewWindow* view = nullptr;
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
        const GrowableString byNumber = lineText(c.line, view);
        EXPECT_EQ(byNumber.view(), c.expected);
        EXPECT_EQ(byNumber.capacity(), byNumber.length());
        if (c.line < view->editor()->lineCount()) {
            putCaret(c.line, 0);
            EXPECT_EQ(lineText(-1, nullptr).view(), c.expected);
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
            const std::string line = c.line.substr(0, column) + c.line.substr(column + 1);
            load(layout.before + line + layout.after);
            putCaret(1, static_cast<long>(column));
            EXPECT_EQ(wordAtCaret().view(), c.word);
            EXPECT_EQ(lineText(-1, nullptr).view(), line.empty() ? layout.emptyLine : line);
        }
    }
}

TEST_F(LineText, OnlyTheActiveViewIsRead) {
    load("alpha");
    auto* other = new ViewWindow; // owned by the area
    area.addSubWindow(other);
    other->editor()->addText("beta");
    area.setActiveSubWindow(view);
    ASSERT_EQ(activeView(), view);

    targetView = other; // a language set-up in progress does not redirect these
    EXPECT_EQ(lineText(-1, nullptr).view(), "alpha");
    EXPECT_EQ(wordAtCaret().view(), "alpha");
    EXPECT_EQ(lineText(0, other).view(), "beta");
    targetView = nullptr;

    mdiClient = nullptr; // no active view at all
    EXPECT_EQ(lineText(-1, nullptr).text(), nullptr);
    EXPECT_EQ(wordAtCaret().text(), nullptr);
}

} // namespace
} // namespace q32
