// The editor facade: which accessibility interface an editor answers, and the
// line-number margin fitting the document.
#include "platform/editor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <gtest/gtest.h>

#include <string>

namespace q32 {
namespace {

TEST(EditorFacade, FullAccessibilityOnlyWhileAnAssistiveTechnologyListens) {
    ASSERT_FALSE(QAccessible::isActive());
    Editor editor;
    editor.addText("int x;\n");
    QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(&editor);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->textInterface(), nullptr) << "nothing that counts characters";
    EXPECT_EQ(plain->role(), QAccessible::EditableText);
    EXPECT_EQ(editor.send(QsciScintillaBase::SCI_GETMODEVENTMASK), 0);

    QAccessible::setActive(true);
    QAccessibleInterface* full = QAccessible::queryAccessibleInterface(&editor);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(full->textInterface(), nullptr) << "the component's own interface is back";
    EXPECT_EQ(full->textInterface()->text(0, 3), "int");
    EXPECT_EQ(editor.send(QsciScintillaBase::SCI_GETMODEVENTMASK),
              QsciScintillaBase::SC_MODEVENTMASKALL);
    Editor later; // an editor made while one listens gets it too
    ASSERT_NE(QAccessible::queryAccessibleInterface(&later), nullptr);
    EXPECT_NE(QAccessible::queryAccessibleInterface(&later)->textInterface(), nullptr);

    QAccessible::setActive(false);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&editor)->textInterface(), nullptr);
    EXPECT_EQ(editor.send(QsciScintillaBase::SCI_GETMODEVENTMASK), 0);
}

TEST(EditorFacade, LineNumberMarginFitsTheLargestLineNumber) {
    Editor editor;
    editor.fitLineNumberMargin(true);
    const long five = editor.textWidth(QsciScintillaBase::STYLE_LINENUMBER, "_99999");
    EXPECT_EQ(editor.marginWidth(0), five) << "never narrower than five digits";

    struct Case {
        long lines;
        const char* widest;
    };
    const Case cases[] = {
        {99999, "_99999"}, {100000, "_999999"}, {1234567, "_9999999"}, {10, "_99999"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        editor.clearAll();
        editor.addText(std::string(static_cast<size_t>(c.lines - 1), '\n'));
        ASSERT_EQ(editor.lineCount(), c.lines);
        editor.fitLineNumberMargin();
        EXPECT_EQ(editor.marginWidth(0),
                  editor.textWidth(QsciScintillaBase::STYLE_LINENUMBER, c.widest));
    }
}

} // namespace
} // namespace q32
