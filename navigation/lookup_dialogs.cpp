/*
 * Builds the two modal dialogs of the definition lookup and the commands that run them. Each
 * dialog loads its field from lookupRecord when it is built, and writes back to it only from the
 * OK handler that okCancel wires; Cancel rejects and stores nothing. lookupDialog keeps its dialog
 * in an inner scope, copies the prototype mode out, and starts the lookup only after the dialog is
 * destroyed.
 */
#include "navigation/lookup_dialogs.h"

#include "navigation/definition_lookup.h"
#include "platform/prompter.h"
#include "search/dialog_controls.h"
#include "search/dialog_text.h"
#include "search/phrase_completion.h"
#include "views/frame_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace q32 {
namespace {

// What the dialogs read back: the terminator included.
constexpr int kPhraseBytes = 254;
constexpr int kExpressionBytes = 254;

// OK as the default button and Cancel, stacked at the dialog's right.
QVBoxLayout* okCancel(QDialog* dialog, std::function<void()> onOk) {
    QPushButton* ok = makeButton("&OK", IdDefaultButton);
    ok->setDefault(true);
    QPushButton* cancel = makeButton("&Cancel", IdCancelButton);
    // onOk runs before accept(), so the record is written while the dialog's controls still exist
    // to be read; the lambda owns the callback moved into it.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, onOk = std::move(onOk)] {
        onOk();
        dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Returned without a parent; the caller's addLayout takes ownership of it.
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    return buttons;
}

} // namespace

LookupDialog::LookupDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Lookup Definition"));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"));
    phrase_ = makePhraseBox(IdLookupPhrase, kLookupPhraseCharacters);
    label->setBuddy(phrase_);

    // Nothing stores this box's state, and lookupDialog reads it only through prototypeMode before
    // the dialog is destroyed, so it starts unticked at every opening.
    prototype_ = makeCheckBox("Find &prototype", IdFindPrototype, 0);
    autoComplete_ = makeCheckBox("Auto-complete find phrase", IdLookupAutoComplete,
                                 lookupRecord.autoCompletePhrase);

    auto* grid = new QGridLayout(this);
    auto* phraseRow = new QHBoxLayout;
    phraseRow->addWidget(label);
    phraseRow->addWidget(phrase_, 1);
    grid->addLayout(phraseRow, 0, 0);
    auto* options = new QVBoxLayout;
    options->addWidget(prototype_);
    options->addWidget(autoComplete_);
    grid->addLayout(options, 1, 0);
    // The button column spans both rows, at the right of the phrase and the options.
    grid->addLayout(okCancel(this, [this] { store(); }), 0, 1, 2, 1);

    // Clearing the combo box before setting its text leaves it with no list entries. Selecting all
    // then lets the first keystroke replace the last word.
    phrase_->clear(); // the list has no history
    SetDialogTextUtf8(this, IdLookupPhrase, lookupRecord.word);
    phrase_->lineEdit()->selectAll();
    phrase_->setFocus();
    // textEdited is emitted for the user's typing only, not for the text set just above, so
    // opening the dialog neither stores the checkbox nor runs completion.
    connect(phrase_->lineEdit(), &QLineEdit::textEdited, this, &LookupDialog::phraseEdited);
}

int LookupDialog::prototypeMode() const {
    return prototype_->isChecked() ? 1 : 0;
}

void LookupDialog::phraseEdited() {
    // The box's state is kept only when the user types, not when it is
    // ticked or unticked alone.
    lookupRecord.autoCompletePhrase = autoComplete_->isChecked() ? 1 : 0;
    // Completion runs only while the box is ticked at the moment of a keystroke.
    if (lookupRecord.autoCompletePhrase)
        CompleteFindPhrase(phrase_, false);
}

void LookupDialog::store() {
    // A phrase that cannot be read leaves the last word as it was.
    char text[kLookupWordSize] = {};
    // kPhraseBytes counts bytes of UTF-8, while the combo box limits characters. A result of 0 or
    // less, for an empty or unreadable phrase, keeps the old word.
    if (GetDialogTextUtf8(this, IdLookupPhrase, text, kPhraseBytes) > 0)
        lookupRecord.setWord(text);
}

DefaultExpressionDialog::DefaultExpressionDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Change Default Lookup Regular Expression"));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("Default regexp:"));
    auto* expression = new QLineEdit;
    expression->setObjectName(controlName(IdDefaultExpression));
    expression->setMaxLength(kDefaultExpressionCharacters);
    // Wide enough for about 40 average characters of the field's font.
    expression->setMinimumWidth(expression->fontMetrics().averageCharWidth() * 40);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(expression, 1, 0);
    // The stretch in the empty row below keeps the label and the field at the top.
    grid->setRowStretch(2, 1);
    grid->addLayout(
        okCancel(this,
                 [this] {
                     char text[kDefaultExpressionSize] = {};
                     // An empty field leaves the stored expression as it was, so this dialog
                     // cannot empty it.
                     if (GetDialogTextUtf8(this, IdDefaultExpression, text, kExpressionBytes) > 0)
                         lookupRecord.setDefaultExpression(text);
                 }),
        0, 1, 3, 1);

    SetDialogTextUtf8(this, IdDefaultExpression, lookupRecord.defaultExpression);
    expression->setFocus();
}

void lookupDialog() {
    int prototype = 0;
    {
        LookupDialog dialog(frameOwner());
        // Focus goes back to the editor whether the user pressed OK or Cancel.
        const int result = prompter().runDialog(dialog);
        focusActiveEditor();
        if (result != QDialog::Accepted)
            return;
        prototype = dialog.prototypeMode();
    }
    // The dialog is gone before the search, so a "not found" notice stands
    // alone; a view found takes the keyboard.
    lookUpDefinition(prototype, 0);
}

void defaultExpressionDialog() {
    DefaultExpressionDialog dialog(frameOwner());
    // The result is not needed: on OK, okCancel's handler has already stored the expression.
    prompter().runDialog(dialog);
    focusActiveEditor();
}

} // namespace q32
