// The editor facade: which accessibility interface an editor answers and what
// the component keeps for it, the line-number margin fitting the document,
// and the room left for edits.
#include "platform/editor.h"
#include "platform/editor_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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

// The C library's headers, one after another, about `bytes` of them.
std::string realHeaders(std::size_t bytes) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/include"))
        if (entry.is_regular_file() && entry.path().extension() == ".h")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::string text;
    for (const auto& path : paths) {
        if (text.size() >= bytes)
            break;
        std::ifstream in(path, std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

std::string styleBytes(const Editor& e) {
    const long n = e.length();
    std::string cells(static_cast<size_t>(2 * n + 2), '\0');
    struct {
        long cpMin, cpMax;
        char* text;
    } range{0, n, cells.data()};
    e.sendPtr(QsciScintillaBase::SCI_GETSTYLEDTEXT, 0, &range);
    std::string styles;
    for (long i = 0; i < n; ++i)
        styles += cells[static_cast<size_t>(2 * i + 1)];
    return styles;
}

// The buffers' gap follows the caret to wherever it is far from: the text,
// its styles and how far they are coloured, the undo history and the save
// point are as before, and an undo still takes back exactly the last edit.
TEST(EditorFacade, TheEditGapFollowsTheCaretAndChangesNothingElse) {
    using Sci = QsciScintillaBase;
    const std::string text = realHeaders(3u << 20);
    if (text.size() < (2u << 20))
        GTEST_SKIP() << "not enough C headers on this machine";
    Editor e;
    e.loadText(text);
    e.emptyUndoBuffer();
    e.setSavePoint();
    e.send(Sci::SCI_INSERTTEXT, 100, reinterpret_cast<long>("abc"));
    e.send(Sci::SCI_SETLEXER, 3);
    e.send(Sci::SCI_COLOURISE, 0, static_cast<long>(text.size() / 2));
    const std::string edited = e.text();
    const std::string styles = styleBytes(e);
    const long styled = e.send(Sci::SCI_GETENDSTYLED);
    ASSERT_GT(styled, 1000);
    ASSERT_TRUE(e.isModified());
    // Another view of the document, listening to its changes, hears nothing.
    Editor other;
    other.setDocPointer(e.docPointer());
    other.setReportingTextChanges(true);
    int heard = 0;
    QObject::connect(&other, &Sci::SCN_MODIFIED,
                     [&](int, int type, const char*, int, int, int, int, int, int, int) {
                         if (type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE))
                             ++heard;
                     });
    const long length = e.length();
    for (const long caret : {length, 0L, length / 3, length / 2 + 7, length - 1}) {
        SCOPED_TRACE(caret);
        e.gotoPos(caret);
        e.moveEditGapToCaret();
        EXPECT_EQ(e.send(Sci::SCI_GETGAPPOSITION), caret);
        EXPECT_EQ(e.currentPos(), caret);
        EXPECT_TRUE(e.text() == edited);
        EXPECT_TRUE(styleBytes(e) == styles);
        EXPECT_EQ(e.send(Sci::SCI_GETENDSTYLED), styled);
        EXPECT_TRUE(e.isModified());
        EXPECT_TRUE(e.canUndo());
        EXPECT_FALSE(e.canRedo());
        EXPECT_EQ(heard, 0);
    }
    e.undo();
    EXPECT_GT(heard, 0) << "a real change is heard";
    EXPECT_TRUE(e.text() == text) << "the undo took back the edit, and only it";
    EXPECT_FALSE(e.isModified());
    EXPECT_FALSE(e.canUndo());
}

// When the text area shrinks, a caret that was in full sight is kept in
// sight, and one that was out of sight is left there. The first case is what
// a jump to the end of a file with long last lines brings about: the
// horizontal scroll bar appears after the jump and would hide the caret's
// line, and the next key would scroll the whole view.
TEST(EditorFacade, ACaretInSightStaysInSightWhenTheTextAreaShrinks) {
    using Sci = QsciScintillaBase;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    const auto caretRowShown = [](const Editor& e) {
        const long row = e.send(Sci::SCI_LINEFROMPOSITION, e.currentPos());
        const long first = e.send(Sci::SCI_GETFIRSTVISIBLELINE);
        return row >= first && row < first + e.send(Sci::SCI_LINESONSCREEN);
    };
    struct Case {
        const char* name;
        bool caretAtBottom; // else far above the rows shown
        int shrinkRows;
        bool shownAfter;
    };
    for (const Case& c : {Case{"bottom row, half a row less", true, 0, true},
                          Case{"bottom row, three rows less", true, 3, true},
                          Case{"caret out of sight", false, 3, false}}) {
        SCOPED_TRACE(c.name);
        Editor e;
        e.loadText(text);
        e.resize(400, 300);
        e.show();
        QApplication::processEvents();
        const long lineHeight = e.send(Sci::SCI_TEXTHEIGHT, 0);
        e.send(Sci::SCI_SETFIRSTVISIBLELINE, 100);
        const long rows = e.send(Sci::SCI_LINESONSCREEN);
        ASSERT_GT(rows, 5);
        e.send(Sci::SCI_SETEMPTYSELECTION,
               e.send(Sci::SCI_POSITIONFROMLINE, c.caretAtBottom ? 100 + rows - 1 : 10));
        ASSERT_EQ(e.send(Sci::SCI_GETFIRSTVISIBLELINE), 100);
        ASSERT_EQ(caretRowShown(e), c.caretAtBottom);
        e.resize(400, e.height() - static_cast<int>(lineHeight / 2 + c.shrinkRows * lineHeight));
        QApplication::processEvents();
        ASSERT_LT(e.send(Sci::SCI_LINESONSCREEN), rows);
        EXPECT_EQ(caretRowShown(e), c.shownAfter);
        if (!c.shownAfter) {
            EXPECT_EQ(e.send(Sci::SCI_GETFIRSTVISIBLELINE), 100) << "not scrolled";
        }
    }
}

} // namespace
} // namespace q32
