// The editor's own accessibility interface against the component's: over real
// files with multi-byte text, both give the same text, offsets, caret,
// selection and places; changes and caret moves are told with the offsets the
// slow count gives, and the character index stays right through edits.
#include "platform/editor.h"
#include "platform/editor_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two-, three- and four-byte characters, in words and between them, CRLF and
// LF line ends, a tab, a broken sequence and a stray byte, a line long enough
// to be counted from its far end, and an empty last line.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}
const std::string kFixture = "caf\xc3\xa9 na\xc3\xafve \xe2\x82\xac"
                             "5 \xe4\xb8\xad\xe6\x96\x87\r\n"
                             "\xf0\x9f\x98\x80 smile\t\xf0\x9d\x84\x9e clef \xc3\x9f\r\n"
                             "\r\n"
                             "x = \"\xce\xb1\xce\xb2\xce\xb3\"; // \xd0\xbf\xd1\x80\xd0\xb8\n"
                             "broken \xe2\x82 and \xff stray\r\n" +
                             repeated("ab\xc3\xa9\xe2\x82\xac \xf0\x9f\x98\x80 ", 700) + "\r\n" +
                             "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd end\r\n";

bool hasMultiByteText(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Real files from this machine holding UTF-8 beyond ASCII: the first few, in
// name order, under each of a few places.
std::vector<std::string> realFiles() {
    namespace fs = std::filesystem;
    const struct {
        const char* root;
        std::size_t most;
    } places[] = {{"/usr/lib/python3.11", 4}, {"/usr/include", 3}, {"/usr/share/i18n/locales", 2}};
    std::vector<std::string> paths;
    for (const auto& place : places) {
        std::vector<std::string> found;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(
                 place.root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            if (it->is_regular_file(ec) && it->file_size(ec) < 100'000)
                found.push_back(it->path().string());
        }
        std::sort(found.begin(), found.end());
        std::size_t taken = 0;
        for (const std::string& path : found) {
            if (taken == place.most)
                break;
            const std::string text = readAll(path);
            if (text.find('\0') == std::string::npos && hasMultiByteText(text) &&
                QString::fromUtf8(text).toUtf8() == QByteArray::fromStdString(text)) {
                paths.push_back(path);
                ++taken;
            }
        }
    }
    return paths;
}

// An assistive technology is active for the scope.
struct Listening {
    Listening() { QAccessible::setActive(true); }
    ~Listening() { QAccessible::setActive(false); }
};

// The byte offsets the slow procedure gives.
long slowOffset(const Editor& e, long pos) {
    return e.send(Sci::SCI_COUNTCHARACTERS, 0, pos);
}
long slowPosition(const Editor& e, long offset) {
    return e.send(Sci::SCI_POSITIONRELATIVE, 0, offset);
}

void settle() {
    QApplication::processEvents();
}

// Our editor and a plain component showing the same document in the same
// size, each with its own interface.
struct Pair {
    Editor ours;
    QsciScintillaBase theirs;
    QAccessibleTextInterface* oursText = nullptr;
    QAccessibleTextInterface* theirsText = nullptr;

    explicit Pair(const std::string& bytes) {
        ours.loadText(bytes);
        theirs.SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, ours.docPointer());
        for (QWidget* w : {static_cast<QWidget*>(&ours), static_cast<QWidget*>(&theirs)}) {
            w->resize(700, 400);
            w->show();
        }
        settle();
        QAccessibleInterface* mine = QAccessible::queryAccessibleInterface(&ours);
        QAccessibleInterface* other = QAccessible::queryAccessibleInterface(&theirs);
        if (mine && other && dynamic_cast<EditorAccessible*>(mine) &&
            !dynamic_cast<EditorAccessible*>(other)) {
            oursText = mine->textInterface();
            theirsText = other->textInterface();
        }
    }
    // Both carets (each view has its own) at `pos`, told to both interfaces.
    void caretAt(long pos) {
        ours.gotoPos(pos);
        theirs.SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(pos));
        ours.viewport()->repaint();
        theirs.viewport()->repaint();
        settle();
    }
};

struct Answer {
    QString text;
    int start = -2, end = -2;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Answer& a) {
    return os << '"' << a.text.toStdString() << "\" [" << a.start << ", " << a.end << ")";
}

enum class Around { Before, At, After };

Answer around(QAccessibleTextInterface* t, Around where, int offset,
              QAccessible::TextBoundaryType boundary) {
    Answer a;
    switch (where) {
    case Around::Before:
        a.text = t->textBeforeOffset(offset, boundary, &a.start, &a.end);
        break;
    case Around::At:
        a.text = t->textAtOffset(offset, boundary, &a.start, &a.end);
        break;
    case Around::After:
        a.text = t->textAfterOffset(offset, boundary, &a.start, &a.end);
        break;
    }
    return a;
}

// A spread of offsets: the ends, every character of the first lines, the
// characters around the first multi-byte ones, line starts and ends, and
// places drawn at random (with a fixed seed).
std::vector<int> offsetsOf(const Editor& e, int count) {
    std::vector<int> offsets = {0, 1, count - 1, count, count / 2};
    for (int i = 0; i < std::min(count, 80); ++i)
        offsets.push_back(i);
    const std::string text = e.text();
    int multi = 0;
    for (long pos = 0; pos < static_cast<long>(text.size()) && multi < 40; ++pos) {
        if (static_cast<unsigned char>(text[static_cast<size_t>(pos)]) >= 0xc0) {
            const int at = static_cast<int>(slowOffset(e, pos));
            offsets.insert(offsets.end(), {at - 1, at, at + 1});
            ++multi;
        }
    }
    const long lines = e.lineCount();
    for (long line = 0; line < lines; line += std::max(1L, lines / 30)) {
        offsets.push_back(static_cast<int>(slowOffset(e, e.positionFromLine(line))));
        const int end = static_cast<int>(slowOffset(e, e.lineEndPosition(line)));
        offsets.insert(offsets.end(), {end - 3, end - 2, end - 1, end});
    }
    std::mt19937 random(2024);
    for (int i = 0; i < 40; ++i)
        offsets.push_back(static_cast<int>(random() % static_cast<unsigned>(count + 1)));
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    offsets.erase(std::remove_if(offsets.begin(), offsets.end(),
                                 [count](int o) { return o < 0 || o > count; }),
                  offsets.end());
    return offsets;
}

void compareOver(const std::string& name, const std::string& bytes) {
    SCOPED_TRACE(name);
    Pair pair(bytes);
    ASSERT_NE(pair.oursText, nullptr) << "our interface for the editor, the component's for it";
    ASSERT_NE(pair.theirsText, nullptr);
    ASSERT_TRUE(pair.ours.characterIndexReady());
    QAccessibleTextInterface* ours = pair.oursText;
    QAccessibleTextInterface* theirs = pair.theirsText;
    Editor& e = pair.ours;

    const int count = theirs->characterCount();
    ASSERT_EQ(ours->characterCount(), count);
    ASSERT_EQ(count, slowOffset(e, e.length()));
    ASSERT_LT(count, e.length()) << "the text should hold multi-byte characters";

    // The conversions themselves, at every line start and end.
    for (long line = 0; line < e.lineCount(); ++line)
        for (long pos : {e.positionFromLine(line), e.lineEndPosition(line)}) {
            ASSERT_EQ(e.offsetFromPosition(pos), slowOffset(e, pos)) << "line " << line;
            ASSERT_EQ(e.positionFromOffset(slowOffset(e, pos)), pos) << "line " << line;
        }

    // And at every byte of a small text, within characters too.
    if (e.length() <= 16384) {
        for (long pos = 0; pos <= e.length(); ++pos)
            ASSERT_EQ(e.offsetFromPosition(pos), slowOffset(e, pos)) << "position " << pos;
        for (int offset = 0; offset <= count; ++offset)
            ASSERT_EQ(e.positionFromOffset(offset), slowPosition(e, offset)) << "offset " << offset;
    }

    const std::vector<int> offsets = offsetsOf(e, count);
    const QAccessible::TextBoundaryType boundaries[] = {
        QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary,
        QAccessible::SentenceBoundary};
    for (const int offset : offsets) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(e.positionFromOffset(offset), slowPosition(e, offset));
        for (const int length : {0, 1, 2, 9, 300}) {
            if (offset + length <= count) {
                ASSERT_EQ(ours->text(offset, offset + length),
                          theirs->text(offset, offset + length))
                    << "length " << length;
            }
        }
        for (const auto boundary : boundaries)
            for (const Around where : {Around::Before, Around::At, Around::After})
                ASSERT_EQ(around(ours, where, offset, boundary),
                          around(theirs, where, offset, boundary))
                    << "boundary " << boundary << ", where " << static_cast<int>(where);
    }
    // The text's end as -1, and the whole text, at a few offsets only.
    for (const Around where : {Around::Before, Around::At, Around::After})
        for (const auto boundary :
             {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary})
            EXPECT_EQ(around(ours, where, -1, boundary), around(theirs, where, -1, boundary));
    for (const int offset : {0, count / 3, count})
        EXPECT_EQ(around(ours, Around::At, offset, QAccessible::NoBoundary),
                  around(theirs, Around::At, offset, QAccessible::NoBoundary));

    // The caret, moved by the component at one interface and by ours at the
    // other: the same place, the same offset.
    for (std::size_t i = 0; i < offsets.size(); i += 5) {
        const int offset = offsets[i];
        SCOPED_TRACE(offset);
        theirs->setCursorPosition(offset);
        const long placed = pair.theirs.SendScintilla(Sci::SCI_GETCURRENTPOS);
        ours->setCursorPosition(offset);
        EXPECT_EQ(e.currentPos(), placed);
        pair.caretAt(placed);
        EXPECT_EQ(ours->cursorPosition(), theirs->cursorPosition());
        EXPECT_EQ(ours->cursorPosition(), offset);
    }

    // Selections set through each interface land at the same places and are
    // read back the same.
    for (std::size_t i = 0; i + 3 < offsets.size(); i += 7) {
        const int from = offsets[i], to = offsets[i + 3];
        SCOPED_TRACE(from);
        theirs->setSelection(0, from, to);
        ours->setSelection(0, from, to);
        EXPECT_EQ(e.selectionStart(), pair.theirs.SendScintilla(Sci::SCI_GETSELECTIONSTART));
        EXPECT_EQ(e.selectionEnd(), pair.theirs.SendScintilla(Sci::SCI_GETSELECTIONEND));
        settle();
        ASSERT_EQ(ours->selectionCount(), theirs->selectionCount());
        EXPECT_EQ(ours->selectionCount(), from != to ? 1 : 0);
        int a = -2, b = -2, c = -2, d = -2;
        ours->selection(0, &a, &b);
        theirs->selection(0, &c, &d);
        EXPECT_EQ(std::pair(a, b), std::pair(c, d));
    }

    // Places on the screen: the first lines in view in both, the same size.
    // The component measures every character where the first one is (it
    // passes the position in the wrong parameter), so only the size and the
    // first character's place compare; ours is checked against the
    // component's place of the position.
    pair.caretAt(0);
    ASSERT_EQ(pair.ours.firstVisibleLine(),
              pair.theirs.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE));
    const QPoint oursOrigin = e.viewport()->mapToGlobal(QPoint(0, 0));
    const QPoint theirsOrigin = pair.theirs.viewport()->mapToGlobal(QPoint(0, 0));
    for (const int offset : offsets) {
        const long pos = slowPosition(e, offset);
        // (The component reads a range that ends before it starts, out of
        // bounds, for a box past the last character.)
        if (e.lineFromPosition(pos) > 12 || offset >= count)
            break;
        SCOPED_TRACE(offset);
        const QRect mine = ours->characterRect(offset);
        const QRect other = theirs->characterRect(offset);
        EXPECT_EQ(mine.size(), other.size());
        EXPECT_EQ(mine.topLeft() - oursOrigin,
                  QPoint(static_cast<int>(e.send(Sci::SCI_POINTXFROMPOSITION, 0, pos)),
                         static_cast<int>(e.send(Sci::SCI_POINTYFROMPOSITION, 0, pos))));
        if (offset == 0) {
            EXPECT_EQ(mine.topLeft() - oursOrigin, other.topLeft() - theirsOrigin);
        }
        // The middle of the character's box, and a point left of the text.
        for (const QPoint inView :
             {mine.center() - oursOrigin, QPoint(1, mine.center().y() - oursOrigin.y())})
            EXPECT_EQ(ours->offsetAtPoint(inView + oursOrigin),
                      theirs->offsetAtPoint(inView + theirsOrigin));
    }
}

TEST(EditorAccessible, AnswersAsTheComponentDoesOnAFixture) {
    Listening listening;
    compareOver("fixture", kFixture);
}

TEST(EditorAccessible, AnswersAsTheComponentDoesOverRealFiles) {
    const std::vector<std::string> files = realFiles();
    ASSERT_GE(files.size(), 5u) << "real files with multi-byte text on this machine";
    Listening listening;
    for (const std::string& path : files)
        compareOver(path, readAll(path));
}

// In an 8-bit document offsets are bytes, with or without an assistive
// technology, and no index is taken.
TEST(EditorAccessible, OffsetsInAnEightBitDocumentAreBytes) {
    Listening listening;
    Pair pair("caf\xe9 na\xefve\r\nsecond line \xa4\n");
    for (Editor* e : {&pair.ours}) {
        e->send(Sci::SCI_SETCODEPAGE, 0);
        e->updateModificationMask();
    }
    ASSERT_NE(pair.oursText, nullptr);
    EXPECT_FALSE(pair.ours.characterIndexReady());
    const int count = pair.theirsText->characterCount();
    EXPECT_EQ(count, pair.ours.length());
    EXPECT_EQ(pair.oursText->characterCount(), count);
    for (int offset = 0; offset <= count; ++offset) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(pair.ours.offsetFromPosition(offset), offset);
        EXPECT_EQ(pair.ours.positionFromOffset(offset), offset);
        EXPECT_EQ(pair.oursText->text(offset, std::min(count, offset + 3)),
                  pair.theirsText->text(offset, std::min(count, offset + 3)));
        for (const auto boundary :
             {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary})
            for (const Around where : {Around::Before, Around::At, Around::After})
                EXPECT_EQ(around(pair.oursText, where, offset, boundary),
                          around(pair.theirsText, where, offset, boundary));
    }
}

// What an assistive technology is told.
struct Told {
    QAccessible::Event type;
    int offset;       // where a change starts, or the caret
    QString inserted; // or the caret's offset
    QString removed;
    bool operator==(const Told&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Told& t) {
    return os << t.type << " at " << t.offset << " +\"" << t.inserted.toStdString() << "\" -\""
              << t.removed.toStdString() << '"';
}

std::vector<Told>* heard = nullptr;
QObject* heardFrom = nullptr;

void hear(QAccessibleEvent* event) {
    if (!heard || event->object() != heardFrom)
        return;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        heard->push_back({e->type(), e->changePosition(), e->textInserted(), {}});
        break;
    }
    case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        heard->push_back({e->type(), e->changePosition(), {}, e->textRemoved()});
        break;
    }
    case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        heard->push_back({e->type(), e->changePosition(), e->textInserted(), e->textRemoved()});
        break;
    }
    case QAccessible::TextCaretMoved:
        heard->push_back({event->type(),
                          static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(),
                          {},
                          {}});
        break;
    default:
        break;
    }
}

// The index against the slow count at every line start and at every
// character.
void expectIndexRight(const Editor& e) {
    for (long line = 0; line < e.lineCount(); ++line) {
        const long pos = e.positionFromLine(line);
        ASSERT_EQ(e.send(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                         Sci::SC_LINECHARACTERINDEX_UTF32),
                  slowOffset(e, pos))
            << "line " << line;
    }
    // Character by character, stepping as the component's count does.
    long offset = 0;
    for (long pos = 0;; ++offset) {
        ASSERT_EQ(e.offsetFromPosition(pos), offset) << "position " << pos;
        ASSERT_EQ(e.positionFromOffset(offset), pos) << "position " << pos;
        const long after = e.send(Sci::SCI_POSITIONRELATIVE, static_cast<unsigned long>(pos), 1);
        if (after <= pos) // 0 past the end
            break;
        pos = after;
    }
    EXPECT_EQ(offset, slowOffset(e, e.length()));
}

TEST(EditorAccessible, ChangesAndCaretMovesAreToldInCharacterOffsets) {
    Listening listening;
    Editor editor;
    editor.resize(600, 300);
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    editor.loadText(kFixture);
    settle();
    // A journal listening too leaves the mask as it is.
    editor.setReportingTextChanges(true);
    const unsigned long before = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;
    ASSERT_EQ(editor.send(Sci::SCI_GETMODEVENTMASK), static_cast<long>(before));

    std::vector<Told> told;
    heard = &told;
    heardFrom = &editor;
    Editor::setAccessibilityEventSink(hear);

    const long clef = static_cast<long>(kFixture.find("clef"));
    const QString typed = QString::fromUtf8("\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80");
    const QString acute = QString::fromUtf8("\xc3\xa9");
    struct Step {
        const char* what;
        // What should be told, from the text and caret before the step.
        std::function<std::vector<Told>()> expected;
        std::function<void()> act;
    };
    const auto at = [&](long pos) { return static_cast<int>(slowOffset(editor, pos)); };
    const auto caret = [&] { return editor.currentPos(); };
    const auto between = [&](long from, long to) {
        return QString::fromStdString(editor.textRange(from, to));
    };
    const auto paint = [&] {
        editor.viewport()->repaint();
        settle();
    };
    const QString eol = editor.eolMode() == Sci::SC_EOL_CRLF ? QStringLiteral("\r\n")
                        : editor.eolMode() == Sci::SC_EOL_CR ? QStringLiteral("\r")
                                                             : QStringLiteral("\n");
    const long eolBytes = eol.size();
    using A = QAccessible;
    const auto caretTo = [&](int offset) { return Told{A::TextCaretMoved, offset, {}, {}}; };
    const auto inserted = [&](int offset, const QString& text) {
        return Told{A::TextInserted, offset, text, {}};
    };
    const auto removed = [&](int offset, const QString& text) {
        return Told{A::TextRemoved, offset, {}, text};
    };
    // "é" typed as a key of its own.
    const auto typeAcute = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, acute);
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Eacute, Qt::NoModifier, acute);
        QApplication::sendEvent(&editor, &release);
    };
    const Step steps[] = {
        // Before the caret, which moves with the text after it.
        {"insert",
         [&] {
             return std::vector<Told>{inserted(at(clef), typed), caretTo(at(caret()) + 3)};
         },
         [&] {
             editor.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<uintptr_t>(clef),
                                  typed.toUtf8().constData());
             paint();
         }},
        {"delete",
         [&] {
             return std::vector<Told>{removed(at(clef - 6), between(clef - 6, clef + 9)),
                                      caretTo(at(caret()) - (at(clef + 9) - at(clef - 6)))};
         },
         [&] {
             editor.send(Sci::SCI_DELETERANGE, static_cast<unsigned long>(clef - 6), 15);
             paint();
         }},
        {"caret near the end", [&] { return std::vector<Told>{caretTo(at(editor.length() - 4))}; },
         [&] {
             editor.gotoPos(editor.length() - 4);
             paint();
         }},
        {"type",
         [&] {
             return std::vector<Told>{inserted(at(caret()), acute), caretTo(at(caret()) + 1)};
         },
         [&] {
             typeAcute();
             paint();
         }},
        {"undo",
         [&] {
             return std::vector<Told>{removed(at(caret() - 2), acute), caretTo(at(caret() - 2))};
         },
         [&] {
             editor.undo();
             paint();
         }},
        {"redo",
         [&] {
             return std::vector<Told>{inserted(at(caret()), acute), caretTo(at(caret()) + 1)};
         },
         [&] {
             editor.redo();
             paint();
         }},
        {"new line",
         [&] {
             return std::vector<Told>{inserted(at(caret()), eol),
                                      caretTo(at(caret()) + int(eol.size()))};
         },
         [&] {
             QTest::keyClick(&editor, Qt::Key_Return);
             paint();
         }},
        {"backspace over a line end and a character",
         [&] {
             const int lineEnd = at(caret() - eolBytes);
             return std::vector<Told>{removed(lineEnd, eol), removed(lineEnd - 1, acute),
                                      caretTo(lineEnd - 1)};
         },
         [&] {
             QTest::keyClick(&editor, Qt::Key_Backspace);
             QTest::keyClick(&editor, Qt::Key_Backspace);
             paint();
         }},
        // A replacement is told as one update.
        {"replace at the start",
         [&] {
             return std::vector<Told>{{A::TextUpdated, 0, QString::fromUtf8("\xce\xa9\xce\xa9"),
                                       QString::fromUtf8("caf\xc3\xa9")},
                                      caretTo(2)};
         },
         [&] {
             editor.setSel(0, 5);
             editor.SendScintilla(Sci::SCI_REPLACESEL, "\xce\xa9\xce\xa9");
             paint();
         }},
        // The last half of a four-byte character, after the caret: what is
        // left counts a character a byte.
        {"delete half a character",
         [&] {
             const long half = static_cast<long>(editor.text().find("\xf0\x9f\x91\x8d")) + 2;
             EXPECT_GT(half, 4);
             return std::vector<Told>{removed(at(half), between(half, half + 2))};
         },
         [&] {
             const long half = static_cast<long>(editor.text().find("\xf0\x9f\x91\x8d")) + 2;
             editor.send(Sci::SCI_DELETERANGE, static_cast<unsigned long>(half), 2);
             paint();
         }},
        // Told when control returns to the event loop, with no paint.
        {"insert in a hidden editor",
         [&] { return std::vector<Told>{inserted(at(editor.length()), QStringLiteral("tail"))}; },
         [&] {
             editor.hide();
             editor.appendText("tail");
             settle();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The caret's place as last told is settled first.
        paint();
        told.clear();
        const std::vector<Told> expected = step.expected();
        step.act();
        EXPECT_EQ(told, expected);
        expectIndexRight(editor);
    }
    Editor::setAccessibilityEventSink(nullptr);
    heard = nullptr;

    editor.setReportingTextChanges(false);
    EXPECT_EQ(editor.send(Sci::SCI_GETMODEVENTMASK), static_cast<long>(before));
}

} // namespace
} // namespace q32
