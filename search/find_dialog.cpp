/*
 * Builds the modal Find dialog from the shared searchState and runs the Find, Find Next/Previous
 * and Find in New Window commands around it. The dialog reads the find text and direction from
 * searchState when it is built. It writes them back only when Find Next is pressed, before accept,
 * so the commands can call FindNext with the stored direction and then return focus to the active
 * editor. An empty stored phrase makes Find Next open the dialog instead of searching.
 */
#include "search/find_dialog.h"

#include "languages/language_setup.h"
#include "platform/prompter.h"
#include "search/dialog_controls.h"
#include "search/dialog_text.h"
#include "search/find_next.h"
#include "search/phrase_completion.h"
#include "search/search_state.h"
#include "support/line_text.h"
#include "views/frame_services.h"
#include "views/view_navigation.h"
#include "views/view_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace q32 {
namespace {

// The find field takes at most this many characters as typed.
constexpr int kFindFieldCharacters = 245;

} // namespace

FindDialog::FindDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Find"));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"));
    // SetDialogTextUtf8 and GetDialogTextUtf8 below reach this box through IdFindPhrase.
    phrase_ = makePhraseBox(IdFindPhrase, kFindFieldCharacters);
    label->setBuddy(phrase_);

    options_ = SearchOptionBoxes::make(true);

    auto* direction = new QGroupBox(QStringLiteral("Direction"));
    up_ = new QRadioButton(QStringLiteral("&Up"));
    up_->setObjectName(controlName(IdSearchUp));
    down_ = new QRadioButton(QStringLiteral("&Down"));
    down_->setObjectName(controlName(IdSearchDown));
    (searchState.searchUp ? up_ : down_)->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up_);
    directionLayout->addWidget(down_);

    QPushButton* findNext = makeButton("&Find Next", IdDefaultButton);
    findNext->setDefault(true);
    QPushButton* cancel = makeButton("Cancel", IdCancelButton);
    // store runs before accept, so findCommand sees the new settings as soon as the dialog returns
    // Accepted. Cancel stores nothing.
    connect(findNext, &QPushButton::clicked, this, [this] {
        store();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    auto* phraseRow = new QHBoxLayout;
    phraseRow->addWidget(label);
    phraseRow->addWidget(phrase_, 1);
    grid->addLayout(phraseRow, 0, 0, 1, 2);
    auto* options = new QVBoxLayout;
    options_.addTo(options);
    grid->addLayout(options, 1, 0);
    grid->addWidget(direction, 1, 1, Qt::AlignTop);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findNext);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 2, 1);

    // Cleared first, so a stored text that SetDialogTextUtf8 rejects leaves an empty field.
    // Selecting the text makes typing replace it.
    phrase_->clear();
    SetDialogTextUtf8(this, IdFindPhrase, searchState.findText);
    phrase_->lineEdit()->selectAll();
    phrase_->setFocus();
    // textEdited fires only for the user's edits, not for programmatic setText calls such as the
    // one above.
    connect(phrase_->lineEdit(), &QLineEdit::textEdited, this, &FindDialog::phraseEdited);
}

void FindDialog::phraseEdited() {
    // The checkbox state goes into searchState on every keystroke, so it is kept even if the
    // dialog is then cancelled.
    searchState.autoCompletePhrase = options_.autoComplete->isChecked() ? 1 : 0;
    if (searchState.autoCompletePhrase)
        CompleteFindPhrase(phrase_, true);
}

void FindDialog::store() {
    char text[kSearchTextSize];
    // A failed read (0) keeps the previous find text rather than clearing it.
    if (GetDialogTextUtf8(this, IdFindPhrase, text, kDialogTextLimit) > 0)
        setSearchBuffer(searchState.findText, text);
    options_.store();
    searchState.searchUp = up_->isChecked() ? 1 : 0;
}

void findCommand() {
    if (!activeView())
        return;
    FindDialog dialog(frameOwner());
    // FindNext uses the direction the dialog has just stored.
    if (prompter().runDialog(dialog) == QDialog::Accepted)
        FindNext(searchState.searchUp != 0);
    focusActiveEditor();
}

void findNextCommand(bool up) {
    if (!activeView())
        return;
    // With no phrase yet, the dialog asks for one; findCommand does its own focusing.
    if (searchState.findText[0] == '\0') {
        findCommand();
        return;
    }
    FindNext(up);
    focusActiveEditor();
}

void FindInNewWindow() {
    ViewWindow* view = activeView();
    if (!view)
        return;
    const GrowableString word = wordAtCaret(view->editor());
    // The word at the caret becomes the find text before the copy opens, so the dialog opened by
    // findCommand starts with it.
    setSearchBuffer(searchState.findText,
                    std::string(word.view().substr(0, kDialogTextLimit - 1)).c_str());
    // If no copy opens, the new find text stays stored but no dialog appears.
    if (!openCopy(view))
        return;
    setupLanguage(activeView());
    // The caret goes to position 0 of whichever view is active after openCopy, so the next search
    // starts from the top.
    if (ViewWindow* copy = activeView())
        copy->editor()->gotoPos(0);
    findCommand();
}

} // namespace q32
