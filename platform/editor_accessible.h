// What an assistive technology reads and edits an editor through: its text,
// caret and selection in character offsets, as the editing component's own
// accessibility object answers them, but converted through the document's
// per-line character index (Editor::offsetFromPosition), so that a question
// about the end of a large file costs no more than one about its start.
#pragma once

#include <QAccessibleWidget>

namespace q32 {

class Editor;

class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit EditorAccessible(Editor* editor);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    using QAccessibleWidget::text;

    // Text. Offsets outside the text, and ranges that end before they start,
    // give what the component gives for them only where that is defined.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // Editing
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    Editor* editor() const;
    // The position of a character offset within the text (-1 meaning its
    // end), or -1 when there is no text or the offset lies outside it.
    long validPosition(int offset) const;
    // The positions around `position` for the kind of boundary; false where
    // there is none.
    bool boundaries(long position, QAccessible::TextBoundaryType type, long* start,
                    long* end) const;
    // The text between two positions, with their offsets.
    QString textWithOffsets(long start, long end, int* startOffset, int* endOffset) const;
    QString textBetween(long start, long end) const;
    QFont fontForStyle(int style) const;
};

// The accessibility interface factory for editors.
QAccessibleInterface* editorAccessibleInterface(const QString& className, QObject* object);

} // namespace q32
