/*
 * Builds the modal Replace dialog and sends its buttons, text fields and option boxes to one
 * command handler. Each control is named by its numeric id through controlName, so findChild
 * lookups and the command switch share that id. Search buttons first copy the find text, the
 * options and, except for Find Next, the replacement text into the shared searchState and prepare
 * them, then act. Field edits and box clicks fall through to the default case and only reset the
 * shown count to zero.
 */
#include "search/replace_dialog.h"

#include "platform/prompter.h"
#include "search/dialog_controls.h"
#include "search/dialog_text.h"
#include "search/find_dialog.h"
#include "search/find_next.h"
#include "search/guarded_search.h"
#include "search/replace.h"
#include "search/search_state.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace q32 {
namespace {

// A box that cannot be found counts as unticked, so storeOptions writes 0 for that option.
bool isTicked(QWidget* dialog, int controlId) {
    auto* box = dialog->findChild<QCheckBox*>(controlName(controlId));
    return box && box->isChecked();
}

void storeOptions(QWidget* dialog) {
    searchState.wholeWord = isTicked(dialog, IdWholeWord) ? 1 : 0;
    searchState.matchCase = isTicked(dialog, IdMatchCase) ? 1 : 0;
    searchState.regularExpression = isTicked(dialog, IdRegularExpression) ? 1 : 0;
    searchState.useEscapeSymbols = isTicked(dialog, IdEscapeSymbols) ? 1 : 0;
}

// The buffer is overwritten only when the field yields more than zero bytes, so an emptied field
// leaves the previous search or replacement text in searchState.
void readField(QWidget* dialog, int controlId, char (&buffer)[kSearchTextSize]) {
    char text[kSearchTextSize];
    if (GetDialogTextUtf8(dialog, controlId, text, kDialogTextLimit) > 0)
        setSearchBuffer(buffer, text);
}

// If the count label is not found, nothing is shown and nothing fails.
void showCount(QWidget* dialog, int count) {
    if (auto* label = dialog->findChild<QLabel*>(controlName(IdReplacementCount)))
        label->setText(QString::number(count));
}

} // namespace

ReplaceDialog::ReplaceDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Replace"));
    setModal(true);

    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"));
    auto* findEdit = new QLineEdit;
    findEdit->setObjectName(controlName(IdFindPhrase));
    findEdit->setMinimumWidth(260);
    findLabel->setBuddy(findEdit);
    auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"));
    auto* replaceEdit = new QLineEdit;
    replaceEdit->setObjectName(controlName(IdReplaceText));
    replaceLabel->setBuddy(replaceEdit);

    options_ = SearchOptionBoxes::make(false);

    QPushButton* findNext = makeButton("&Find Next", IdDefaultButton);
    findNext->setDefault(true);
    QPushButton* replace = makeButton("&Replace", IdReplaceButton);
    QPushButton* replaceAll = makeButton("Replace &All", IdReplaceAllButton);
    QPushButton* inSelection = makeButton("Replace in &Selection", IdReplaceInSelectionButton);
    QPushButton* close = makeButton("Close", IdCancelButton);
    auto* countLabel = new QLabel(QStringLiteral("Replacements:"));
    // This text is replaced by showCount(this, 0) before the dialog is shown.
    auto* count = new QLabel(QStringLiteral("1234567"));
    count->setObjectName(controlName(IdReplacementCount));

    auto* grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(findEdit, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(replaceEdit, 1, 1);
    auto* options = new QVBoxLayout;
    options_.addTo(options);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(countLabel);
    countRow->addWidget(count);
    countRow->addStretch();
    options->addLayout(countRow);
    grid->addLayout(options, 2, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {findNext, replace, replaceAll, inSelection, close})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);

    // The fields are filled before the textChanged connections below exist, so this initial text
    // triggers no command.
    SetDialogTextUtf8(this, IdFindPhrase, searchState.findText);
    SetDialogTextUtf8(this, IdReplaceText, searchState.replaceText);
    showCount(this, 0);
    findEdit->setFocus();
    findEdit->selectAll();

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {findNext, replace, replaceAll, inSelection}) {
        // The command id is read back from the button's object name, so each button must be named
        // with its id for the switch in ReplaceDialogCommand to match it.
        const int command = b->objectName().toInt();
        connect(b, &QPushButton::clicked, this,
                [this, command] { ReplaceDialogCommand(command, this); });
    }
    connect(findEdit, &QLineEdit::textChanged, this,
            [this] { ReplaceDialogCommand(IdFindPhrase, this); });
    connect(replaceEdit, &QLineEdit::textChanged, this,
            [this] { ReplaceDialogCommand(IdReplaceText, this); });
    for (QCheckBox* box : {options_.wholeWord, options_.matchCase, options_.regularExpression,
                           options_.escapeSymbols}) {
        const int command = box->objectName().toInt();
        connect(box, &QCheckBox::clicked, this,
                [this, command] { ReplaceDialogCommand(command, this); });
    }
}

// Only the four options are kept here; the texts reach searchState only when a search button runs.
void ReplaceDialog::closeEvent(QCloseEvent* event) {
    storeOptions(this);
    QDialog::closeEvent(event);
}

void ReplaceDialogCommand(int commandId, QWidget* dialog) {
    const bool searching = commandId == IdDefaultButton || commandId == IdReplaceButton ||
                           commandId == IdReplaceAllButton ||
                           commandId == IdReplaceInSelectionButton;
    if (searching) {
        readField(dialog, IdFindPhrase, searchState.findText);
        storeOptions(dialog);
        // Every search from this dialog runs downward, whatever direction was stored before.
        searchState.searchUp = 0;
        prepareSearchText();
        // Find Next reads only the find phrase, so the stored replacement text is left unchanged.
        if (commandId != IdDefaultButton) {
            readField(dialog, IdReplaceText, searchState.replaceText);
            prepareReplacementText();
        }
    }
    int count = 0;
    switch (commandId) {
    case IdDefaultButton:
        FindNext(false);
        break;
    case IdReplaceButton:
        // A match left selected by the last search is replaced at once. Otherwise the selection
        // collapses to its start and FindNext searches from there, and the replacement happens
        // only if that search selected a match, so a single click can both find and replace.
        if (searchState.matchSelected) {
            ReplaceFound();
        } else if (ViewWindow* view = currentView()) {
            const long start = view->editor()->selectionStart();
            view->editor()->setSel(start, start);
            FindNext(false, true);
            if (searchState.matchSelected)
                ReplaceFound();
        }
        break;
    case IdReplaceAllButton:
    case IdReplaceInSelectionButton:
        // -1 and -2 are the error codes documented for ReplaceAll. A count of 0 warns only when
        // the search was not cancelled, so a cancelled run ends silently.
        count = ReplaceAll(commandId == IdReplaceInSelectionButton);
        if (count == -1)
            showWarning("Find string must not be empty for 'Replace All' or 'Replace in Selection' "
                        "command.",
                        frameOwner());
        else if (count == -2)
            showWarning("Selection must not be empty for 'Replace in Selection' command.",
                        frameOwner());
        else if (count == 0 && !searchWasCancelled())
            showWarning("No replacements because string '" + std::string(searchState.findText) +
                            "' was not present.",
                        frameOwner());
        break;
    default:
        break;
    }
    // Count is still 0 for Find Next, Replace and every field or box command, so each of them
    // resets the label to 0.
    showCount(dialog, count);
}

// Without an active view no dialog opens. Afterwards the keyboard goes back to the active editor.
void replaceCommand() {
    if (!activeView())
        return;
    ReplaceDialog dialog(frameOwner());
    prompter().runDialog(dialog);
    focusActiveEditor();
}

} // namespace q32
