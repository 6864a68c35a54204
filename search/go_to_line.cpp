/*
 * Builds the modal Go To dialog and moves an editor's caret to a typed line and column. The
 * dialog's two digit-only fields are parsed by readUnsigned. goTo passes the results to
 * goToLineAndColumn, which clamps the line to the document and steps through the line one
 * character at a time to reach the column. goToCommand runs the dialog on the active view's editor
 * and then gives that editor the keyboard.
 */
#include "search/go_to_line.h"

#include "platform/editor.h"
#include "platform/prompter.h"
#include "search/dialog_controls.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <limits>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

// Ten digits hold any 32-bit unsigned value (its largest has ten), so a longer entry cannot be
// typed, and readUnsigned rejects a ten-digit one that does not fit.
constexpr int kNumberCharacters = 10;

QLineEdit* numberField(int controlId) {
    auto* edit = new QLineEdit;
    edit->setObjectName(controlName(controlId));
    edit->setMaxLength(kNumberCharacters);
    // The pattern also accepts an empty field, so readUnsigned must still handle empty text.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

QLabel* valueLabel(int controlId, long value) {
    auto* label = new QLabel(QString::number(value));
    label->setObjectName(controlName(controlId));
    return label;
}

// The caret's column in characters, 1-based.
long caretColumn(const Editor& editor) {
    return editor.characterColumn(editor.currentPos());
}

} // namespace

std::optional<unsigned> readUnsigned(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    // Accumulating in a wider type lets the check after each digit catch overflow before any wrap:
    // "4294967296" exceeds the maximum at its last digit and gives nothing.
    unsigned long long value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c.unicode() - '0');
        if (value > std::numeric_limits<unsigned>::max())
            return std::nullopt;
    }
    return static_cast<unsigned>(value);
}

void goToLineAndColumn(Editor& editor, std::optional<unsigned> line,
                       std::optional<unsigned> column) {
    const long lineCount = editor.lineCount();
    long target =
        line ? static_cast<long>(*line) : editor.lineFromPosition(editor.currentPos()) + 1;
    target = std::max(target, 1L);
    // The editor keeps a line beyond the last within the document; the
    // visibility request gets the last line itself.
    editor.send(Sci::SCI_ENSUREVISIBLEENFORCEPOLICY,
                static_cast<unsigned long>(std::min(target, lineCount) - 1));
    editor.send(Sci::SCI_GOTOLINE, static_cast<unsigned long>(std::min(target - 1, lineCount)));
    // A column of 0 or 1, or a line past the last, leaves the caret where SCI_GOTOLINE put it;
    // chooseCaretX makes later up and down moves keep its horizontal place.
    if (!column || *column <= 1 || target > lineCount) {
        editor.chooseCaretX();
        return;
    }
    long q = editor.positionFromLine(target - 1);
    const long end = editor.lineEndPosition(target - 1);
    // Each SCI_POSITIONAFTER step crosses one whole character, so a multi-byte character counts
    // once. Column 3 takes two steps, and a column beyond the line's length stops at the line end.
    for (unsigned step = 1; step < *column && q < end; ++step)
        q = editor.send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(q));
    editor.gotoPos(q);
    editor.chooseCaretX();
}

GoToDialog::GoToDialog(Editor& editor, QWidget* owner) : QDialog(owner), editor_(editor) {
    setWindowTitle(QStringLiteral("Go To"));
    setModal(true);

    line_ = numberField(IdDestinationLine);
    column_ = numberField(IdDestinationColumn);
    auto* lineLabel = new QLabel(QStringLiteral("&Destination Line:"));
    lineLabel->setBuddy(line_);
    auto* columnLabel = new QLabel(QStringLiteral("&Column:"));
    columnLabel->setBuddy(column_);

    QPushButton* goButton = makeButton("&Go To", 1);
    goButton->setDefault(true);
    QPushButton* cancel = makeButton("Cancel", 2);
    connect(goButton, &QPushButton::clicked, this, &GoToDialog::goTo);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lineLabel, 0, 0);
    grid->addWidget(line_, 0, 1);
    grid->addWidget(columnLabel, 1, 0);
    grid->addWidget(column_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Current Line:")), 2, 0);
    grid->addWidget(valueLabel(IdCurrentLine, editor.lineFromPosition(editor.currentPos()) + 1), 2,
                    1);
    grid->addWidget(new QLabel(QStringLiteral("Column:")), 3, 0);
    grid->addWidget(valueLabel(IdCurrentColumn, caretColumn(editor)), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Last Line:")), 4, 0);
    grid->addWidget(valueLabel(IdLastLine, editor.lineCount()), 4, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(goButton);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 5, 1);
    line_->setFocus();
}

void GoToDialog::goTo() {
    const std::optional<unsigned> line = readUnsigned(line_->text());
    const std::optional<unsigned> column = readUnsigned(column_->text());
    // When both fields are empty or invalid, the caret stays put but the dialog still closes.
    if (line || column)
        goToLineAndColumn(editor_, line, column);
    accept();
}

void goToCommand() {
    ViewWindow* view = activeView();
    // Without an active view that has an editor, the command does nothing.
    if (!view || !view->editor())
        return;
    GoToDialog dialog(*view->editor(), frameOwner());
    prompter().runDialog(dialog);
    // The editor regains focus whether the dialog was accepted or cancelled.
    focusActiveEditor();
}

} // namespace q32
