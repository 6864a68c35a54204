// The Go To dialog: where the caret stands, and a move to a line and column.
#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;

namespace q32 {

class Editor;

enum GoToControl : int {
    IdDestinationLine = 30001,
    IdDestinationColumn = 30002,
    IdCurrentLine = 30003,
    IdCurrentColumn = 30004,
    IdLastLine = 30005,
};

// Shows the caret's line and column (1-based; a column counts characters, so
// a TAB or a multi-byte character is one) and the line count of `editor`.
// Go To moves the caret there and closes; Cancel closes.
class GoToDialog : public QDialog {
    Q_OBJECT
public:
    GoToDialog(Editor& editor, QWidget* owner);

private:
    void goTo();

    Editor& editor_;
    QLineEdit* line_;
    QLineEdit* column_;
};

// A field's text as an unsigned 32-bit decimal number; nothing when it is
// empty, holds anything but digits, or does not fit.
std::optional<unsigned> readUnsigned(const QString& text);

// Moves the caret of `editor` to `line` (1-based; none: the caret's own line)
// and, when given and above 1, to that character of the line, within the
// document and the line.
void goToLineAndColumn(Editor& editor, std::optional<unsigned> line,
                       std::optional<unsigned> column);

// Command Go To on the active view; its editor has the keyboard after.
void goToCommand();

} // namespace q32
