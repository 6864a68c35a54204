// The editor facade: which accessibility interface an editor answers and what
// the component keeps for it, and the line-number margin fitting the document.
#include "platform/editor.h"
#include "platform/editor_accessible.h"

#include <QAccessible>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace q32 {
namespace {

// An editor answers its own accessibility interface, whether or not an
// assistive technology listens. What changes while one listens is what the
// component is asked for: the document's character index is kept, and the
// "about to" change events pass the mask, never the "inserted" and "deleted"
// ones the component's own accessibility hook runs on.
TEST(EditorFacade, OwnAccessibilityAndCharacterIndexWhileAnAssistiveTechnologyListens) {
    using Sci = QsciScintillaBase;
    const long told = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;
    const auto mask = [](const Editor& e) { return e.send(Sci::SCI_GETMODEVENTMASK); };
    const auto indexed = [](const Editor& e) {
        return (e.send(Sci::SCI_GETLINECHARACTERINDEX) & Sci::SC_LINECHARACTERINDEX_UTF32) != 0;
    };
    ASSERT_FALSE(Editor::assistiveTechnologyActive());
    Editor editor;
    editor.addText("int x;\n");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&editor);
    ASSERT_NE(iface, nullptr);
    EXPECT_NE(dynamic_cast<EditorAccessible*>(iface), nullptr) << "ours, not the component's";
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    ASSERT_NE(iface->textInterface(), nullptr);
    EXPECT_NE(iface->editableTextInterface(), nullptr);
    EXPECT_EQ(iface->textInterface()->text(0, 3), "int");
    EXPECT_EQ(mask(editor), 0);
    EXPECT_FALSE(indexed(editor));

    QAccessible::setActive(true);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&editor), iface) << "kept as it was";
    EXPECT_EQ(iface->textInterface()->text(4, 5), "x");
    EXPECT_EQ(mask(editor), told);
    EXPECT_TRUE(indexed(editor));
    Editor later; // made while one listens
    EXPECT_EQ(mask(later), told);
    EXPECT_TRUE(indexed(later));
    EXPECT_NE(dynamic_cast<EditorAccessible*>(QAccessible::queryAccessibleInterface(&later)),
              nullptr);
    {
        // Each view of a document holds a share of its index.
        Editor view;
        view.setDocPointer(editor.docPointer());
        EXPECT_EQ(mask(view), told);
        EXPECT_TRUE(indexed(view));
    }
    EXPECT_TRUE(indexed(editor)) << "the other view's share remains";
    later.setReportingTextChanges(true);

    QAccessible::setActive(false);
    EXPECT_EQ(mask(editor), 0);
    EXPECT_EQ(mask(later), told) << "the journal still asks";
    EXPECT_FALSE(indexed(editor));
    EXPECT_FALSE(indexed(later));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&editor), iface);
    // Every share was given back once: the index comes back with the next
    // assistive technology.
    QAccessible::setActive(true);
    EXPECT_TRUE(indexed(editor));
    QAccessible::setActive(false);
    EXPECT_FALSE(indexed(editor));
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

// Widths are measured once per font set-up and reused: after each change of
// the line-number style or the zoom, in a fresh editor and in one that has
// measured before, the margin is what measuring now gives.
TEST(EditorFacade, LineNumberMarginFollowsTheStyleAndTheZoom) {
    using Sci = QsciScintillaBase;
    const auto style = [](Editor& e, unsigned message, long value) {
        e.send(message, Sci::STYLE_LINENUMBER, value);
    };
    struct Step {
        const char* what;
        std::function<void(Editor&)> apply;
    };
    const Step steps[] = {
        {"default", [](Editor&) {}},
        {"size 20", [&](Editor& e) { style(e, Sci::SCI_STYLESETSIZE, 20); }},
        {"bold", [&](Editor& e) { style(e, Sci::SCI_STYLESETBOLD, 1); }},
        {"italic", [&](Editor& e) { style(e, Sci::SCI_STYLESETITALIC, 1); }},
        {"zoom +4", [](Editor& e) { e.send(Sci::SCI_SETZOOM, 4); }},
        {"monospaced",
         [](Editor& e) {
             e.SendScintilla(Sci::SCI_STYLESETFONT, Sci::STYLE_LINENUMBER, "Monospace");
         }},
        {"size 7", [&](Editor& e) { style(e, Sci::SCI_STYLESETSIZE, 7); }},
        {"zoom -3", [](Editor& e) { e.send(Sci::SCI_SETZOOM, -3); }},
    };
    Editor seasoned;
    std::set<long> widths;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply(seasoned);
        seasoned.fitLineNumberMargin(true);
        const long measured = seasoned.textWidth(Sci::STYLE_LINENUMBER, "_99999");
        EXPECT_EQ(seasoned.marginWidth(0), measured);
        widths.insert(measured);

        Editor fresh; // every step so far, in one go
        for (const Step& earlier : steps) {
            earlier.apply(fresh);
            if (&earlier == &step)
                break;
        }
        fresh.fitLineNumberMargin(true);
        EXPECT_EQ(fresh.marginWidth(0), measured);
    }
    EXPECT_GE(widths.size(), 4u) << "the steps should change the width";
}

// A loaded text leaves room after it: typing at its end, or anywhere once the
// gap is there, keeps the text where it is rather than moving it whole into
// a larger buffer. The buffer's place is what the component hands out as the
// document's bytes in one piece.
TEST(EditorFacade, LoadedTextLeavesRoomForTheFirstEdits) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        Editor editor;
        editor.loadText(std::string(size, 'a') + "\n");
        const char* loaded = editor.characterPointer();
        for (int i = 0; i < 1000; ++i)
            editor.appendText("x");
        EXPECT_EQ(editor.characterPointer(), loaded) << "the text stayed in its buffer";
        EXPECT_EQ(editor.length(), static_cast<long>(size) + 1001);
    }
}

} // namespace
} // namespace q32
