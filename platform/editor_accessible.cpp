/*
 * Gives assistive technologies a text and editable-text view of an Editor. The platform speaks in
 * character offsets and the component in byte positions, so each entry point converts through
 * offsetFromPosition and positionFromOffset, and text is decoded through textFromBytes. Reads by
 * unit (textAtOffset, textBeforeOffset, textAfterOffset) map the offset with validPosition, find
 * the unit around that position with boundaries, and report it with textWithOffsets. Edits select
 * the range first and then replace the selection, and editorAccessibleInterface is the factory
 * that hands out this interface for an Editor.
 */
#include "platform/editor_accessible.h"

#include "platform/editor.h"

#include <QFont>
#include <QFontMetrics>

#include <string>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

// Each attribute is written as name:value followed by ';', so the whole string ends with ';'.
void addAttribute(QString& attrs, const char* name, const QString& value) {
    attrs += QLatin1String(name) + QLatin1Char(':') + value + QLatin1Char(';');
}

// The component's colour keeps red in the low byte, green in the next and blue in the third:
// 0x0000ff gives rgb(255,0,0).
QString colourAsRgb(long colour) {
    return QStringLiteral("rgb(%1,%2,%3)")
        .arg(colour & 0xff)
        .arg((colour >> 8) & 0xff)
        .arg((colour >> 16) & 0xff);
}

} // namespace

EditorAccessible::EditorAccessible(Editor* editor)
    : QAccessibleWidget(editor, QAccessible::EditableText) {}

Editor* EditorAccessible::editor() const {
    return static_cast<Editor*>(widget());
}

// The text interfaces are this object cast to their base, so the caller gets the pointer it
// expects for that base; other types go to the widget's own answer.
void* EditorAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State EditorAccessible::state() const {
    QAccessible::State st = QAccessibleWidget::state();
    st.selectableText = true;
    st.multiLine = true;
    if (editor()->readOnly())
        st.readOnly = true;
    else
        st.editable = true;
    return st;
}

// Only one selection is reported, at index 0, and both offsets stay 0 for any other index or for
// an empty selection.
void EditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = static_cast<int>(editor()->offsetFromPosition(editor()->selectionStart()));
    *endOffset = static_cast<int>(editor()->offsetFromPosition(editor()->selectionEnd()));
}

// A selection with no width (only a caret) counts as none.
int EditorAccessible::selectionCount() const {
    return editor()->selectionStart() != editor()->selectionEnd() ? 1 : 0;
}

void EditorAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        editor()->send(Sci::SCI_CLEARSELECTIONS);
}

// Both offsets become byte positions, and an offset outside the document becomes 0, as
// positionFromOffset answers.
void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    Editor* e = editor();
    e->send(Sci::SCI_SETSELECTIONSTART,
            static_cast<unsigned long>(e->positionFromOffset(startOffset)));
    e->send(Sci::SCI_SETSELECTIONEND, static_cast<unsigned long>(e->positionFromOffset(endOffset)));
}

int EditorAccessible::cursorPosition() const {
    return static_cast<int>(editor()->offsetFromPosition(editor()->currentPos()));
}

void EditorAccessible::setCursorPosition(int position) {
    editor()->gotoPos(editor()->positionFromOffset(position));
}

// Takes byte positions, not offsets, and decodes the bytes as the document's code page says.
QString EditorAccessible::textBetween(long start, long end) const {
    const std::string bytes = editor()->textRange(start, end);
    return editor()->textFromBytes(bytes.data(), static_cast<long>(bytes.size()));
}

// Reports the range's offsets back to the caller as well as its text.
QString EditorAccessible::textWithOffsets(long start, long end, int* startOffset,
                                          int* endOffset) const {
    *startOffset = static_cast<int>(editor()->offsetFromPosition(start));
    *endOffset = static_cast<int>(editor()->offsetFromPosition(end));
    return textBetween(start, end);
}

QString EditorAccessible::text(int startOffset, int endOffset) const {
    return textBetween(editor()->positionFromOffset(startOffset),
                       editor()->positionFromOffset(endOffset));
}

// The number of characters is the offset of the document's end.
int EditorAccessible::characterCount() const {
    return static_cast<int>(editor()->offsetFromPosition(editor()->length()));
}

// An offset of -1 stands for the end of the text. An empty document, a negative offset or one past
// the count gives -1, while the count itself is allowed: with 10 characters, -1 and 10 both map to
// the end's position, and 11 gives -1.
long EditorAccessible::validPosition(int offset) const {
    const int count = characterCount();
    if (offset == -1)
        offset = count;
    if (count == 0 || offset < 0 || offset > count)
        return -1;
    return editor()->positionFromOffset(offset);
}

// Fills start and end with the byte positions of the unit of `type` at position; false when there
// is no such unit.
bool EditorAccessible::boundaries(long position, QAccessible::TextBoundaryType type, long* start,
                                  long* end) const {
    const Editor* e = editor();
    const auto up = [](long pos) { return static_cast<unsigned long>(pos); };
    switch (type) {
    // The next character's start, so a multi-byte character spans all its bytes.
    case QAccessible::CharBoundary:
        *start = position;
        *end = e->send(Sci::SCI_POSITIONAFTER, up(position));
        return true;
    case QAccessible::WordBoundary:
        // In a word when next to one of its characters; otherwise the word
        // before, wherever it is.
        *start = e->send(Sci::SCI_WORDSTARTPOSITION, up(position), 1);
        *end = e->send(Sci::SCI_WORDENDPOSITION, up(position), 1);
        // Equal ends mean position touches no word character. Without only word characters the
        // walk back crosses the run of blanks or punctuation before position, reaching the end of
        // the word before it; reaching 0 means there is none.
        if (*start == *end) {
            *end = e->send(Sci::SCI_WORDSTARTPOSITION, up(position), 0);
            if (*end == 0)
                return false;
            *start = e->send(Sci::SCI_WORDSTARTPOSITION, up(*end), 1);
        }
        return true;
    // The line runs from its start to the next line's start, so it includes its line end.
    case QAccessible::LineBoundary: {
        const long line = e->lineFromPosition(position);
        *start = e->positionFromLine(line);
        *end = e->positionFromLine(line + 1);
        return *start != *end; // none after the last line end
    }
    case QAccessible::NoBoundary:
        *start = 0;
        *end = e->length();
        return true;
    default: // sentences and paragraphs mean little in code
        return false;
    }
}

// The unit before is the one holding the byte just before the current unit's start; a unit
// starting at 0 has none before it.
QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    const long position = validPosition(offset);
    long start = 0, end = 0;
    if (position < 0 || !boundaries(position, boundaryType, &start, &end) || start == 0 ||
        !boundaries(start - 1, boundaryType, &start, &end))
        return {};
    return textWithOffsets(start, end, startOffset, endOffset);
}

// The unit after is the one starting where the current unit ends; an end at the document's end
// leaves none.
QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    const long position = validPosition(offset);
    long start = 0, end = 0;
    if (position < 0 || !boundaries(position, boundaryType, &start, &end) ||
        end >= editor()->length() || !boundaries(end, boundaryType, &start, &end))
        return {};
    return textWithOffsets(start, end, startOffset, endOffset);
}

QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                       int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    const long position = validPosition(offset);
    long start = 0, end = 0;
    if (position < 0 || !boundaries(position, boundaryType, &start, &end))
        return {};
    return textWithOffsets(start, end, startOffset, endOffset);
}

// The first call, with no buffer, gives the name's length. The buffer is one byte longer for the
// terminating NUL the component writes, and is then cut back to the name; a negative length counts
// as 0.
QFont EditorAccessible::fontForStyle(int style) const {
    const Editor* e = editor();
    const auto st = static_cast<unsigned long>(style);
    const long nameLength = e->send(Sci::SCI_STYLEGETFONT, st, 0);
    std::string name(static_cast<size_t>(std::max(0L, nameLength)) + 1, '\0');
    e->sendPtr(Sci::SCI_STYLEGETFONT, st, name.data());
    name.resize(static_cast<size_t>(std::max(0L, nameLength)));
    return QFont(QString::fromStdString(name), static_cast<int>(e->send(Sci::SCI_STYLEGETSIZE, st)),
                 static_cast<int>(e->send(Sci::SCI_STYLEGETWEIGHT, st)),
                 e->send(Sci::SCI_STYLEGETITALIC, st) != 0);
}

// The width is that of the one character in its style's font. The point comes in viewport
// coordinates and is mapped to the screen.
QRect EditorAccessible::characterRect(int offset) const {
    Editor* e = editor();
    const long position = e->positionFromOffset(offset);
    const int x = static_cast<int>(e->send(Sci::SCI_POINTXFROMPOSITION, 0, position));
    const int y = static_cast<int>(e->send(Sci::SCI_POINTYFROMPOSITION, 0, position));
    const int style =
        static_cast<int>(e->send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
    const QFontMetrics metrics(fontForStyle(style));
    QRect rect(x, y, metrics.horizontalAdvance(text(offset, offset + 1)), metrics.height());
    rect.moveTo(e->viewport()->mapToGlobal(rect.topLeft()));
    return rect;
}

// The screen point is mapped into the viewport, and a negative position (no character there) gives
// -1.
int EditorAccessible::offsetAtPoint(const QPoint& point) const {
    Editor* e = editor();
    const QPoint p = e->viewport()->mapFromGlobal(point);
    const long position =
        e->send(Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(p.x()), p.y());
    return position >= 0 ? static_cast<int>(e->offsetFromPosition(position)) : -1;
}

// SCI_SCROLLRANGE takes the secondary position first and the primary second, so the start is the
// part kept in view first.
void EditorAccessible::scrollToSubstring(int startIndex, int endIndex) {
    Editor* e = editor();
    const long start = e->positionFromOffset(startIndex);
    e->send(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(e->positionFromOffset(endIndex)),
            start);
}

// Finds the run of characters in the style at offset and describes that style. Both walks step one
// character at a time and count it in the offsets, so the offsets stay in characters while the
// positions move by bytes. With characters 2 to 7 in one style and offset 5, the run reported is
// offsets 2 to 8.
QString EditorAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    Editor* e = editor();
    const auto up = [](long pos) { return static_cast<unsigned long>(pos); };
    const long position = e->positionFromOffset(offset);
    const long style = e->send(Sci::SCI_GETSTYLEAT, up(position));
    // The run of characters in this style around the offset.
    long start = position;
    int startAt = offset;
    while (start > 0) {
        const long before = e->send(Sci::SCI_POSITIONBEFORE, up(start));
        if (e->send(Sci::SCI_GETSTYLEAT, up(before)) != style)
            break;
        start = before;
        --startAt;
    }
    *startOffset = startAt;
    // The character at position is in the style by definition, so the walk forward starts after
    // it.
    long end = e->send(Sci::SCI_POSITIONAFTER, up(position));
    int endAt = offset + 1;
    const long last = e->length();
    while (end < last && e->send(Sci::SCI_GETSTYLEAT, up(end)) == style) {
        end = e->send(Sci::SCI_POSITIONAFTER, up(end));
        ++endAt;
    }
    *endOffset = endAt;

    const auto st = up(style);
    QString attrs;
    addAttribute(attrs, "background-color", colourAsRgb(e->send(Sci::SCI_STYLEGETBACK, st)));
    addAttribute(attrs, "color", colourAsRgb(e->send(Sci::SCI_STYLEGETFORE, st)));
    const QFont font = fontForStyle(static_cast<int>(style));
    QString family = font.family();
    // The backslash comes first so that the backslashes added for the other characters are not
    // doubled again.
    for (const QChar c : {QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char(','), QLatin1Char('='),
                          QLatin1Char(';'), QLatin1Char('"')})
        family.replace(c, QString(QLatin1Char('\\')) + c);
    // The attribute name as the component spells it, which readers of its
    // interface have met.
    addAttribute(attrs, "font-familly", QLatin1Char('"') + family + QLatin1Char('"'));
    addAttribute(attrs, "font-size", QStringLiteral("%1pt").arg(int(font.pointSize())));
    const QFont::Style slant = font.style();
    addAttribute(attrs, "font-style",
                 QLatin1String(slant == QFont::StyleItalic    ? "italic"
                               : slant == QFont::StyleOblique ? "oblique"
                                                              : "normal"));
    // Any weight above normal is reported as bold.
    addAttribute(attrs, "font-weight",
                 QLatin1String(font.weight() > QFont::Normal ? "bold" : "normal"));
    if (e->send(Sci::SCI_STYLEGETUNDERLINE, st))
        addAttribute(attrs, "text-underline-type", QStringLiteral("single"));
    return attrs;
}

// Deleting selects the range and replaces it with nothing, so the caret ends at the range's start
// and the user's selection is lost.
void EditorAccessible::deleteText(int startOffset, int endOffset) {
    addSelection(startOffset, endOffset);
    editor()->SendScintilla(Sci::SCI_REPLACESEL, "");
}

// The text is converted to the document's bytes before it is inserted at the position of `offset`.
void EditorAccessible::insertText(int offset, const QString& text) {
    Editor* e = editor();
    const QByteArray bytes = e->bytesFromText(text);
    e->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<uintptr_t>(e->positionFromOffset(offset)),
                     bytes.constData());
}

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    addSelection(startOffset, endOffset);
    editor()->SendScintilla(Sci::SCI_REPLACESEL, editor()->bytesFromText(text).constData());
}

// The class name must be Editor's exactly, so a subclass, whose name differs, gets no interface
// here; qobject_cast still checks the object before it is wrapped.
QAccessibleInterface* editorAccessibleInterface(const QString& className, QObject* object) {
    if (className != QLatin1String(Editor::staticMetaObject.className()))
        return nullptr;
    auto* editor = qobject_cast<Editor*>(object);
    return editor ? new EditorAccessible(editor) : nullptr;
}

} // namespace q32
