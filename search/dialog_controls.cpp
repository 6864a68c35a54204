/*
 * Builds the controls the search dialogs share: phrase boxes, check boxes and buttons, each with
 * its numeric control id as its object name. SearchOptionBoxes creates the option boxes from the
 * global search state and adds the ones that exist to a layout. Its store method writes their
 * states back. focusActiveEditor returns the keyboard to the active view's editor.
 */
#include "search/dialog_controls.h"

#include "platform/prompter.h"
#include "search/find_dialog.h"
#include "search/search_state.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QCheckBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace q32 {

QComboBox* makePhraseBox(int controlId, int maxCharacters) {
    auto* box = new QComboBox;
    box->setObjectName(controlName(controlId));
    box->setEditable(true);
    // Return does not add the typed phrase to the list, and without a completer the box never
    // fills in a phrase while typing.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setMinimumContentsLength(28);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->lineEdit()->setMaxLength(maxCharacters);
    return box;
}

QCheckBox* makeCheckBox(const char* text, int controlId, int checked) {
    auto* box = new QCheckBox(QString::fromUtf8(text));
    box->setObjectName(controlName(controlId));
    box->setChecked(checked != 0);
    return box;
}

SearchOptionBoxes SearchOptionBoxes::make(bool withAutoComplete) {
    SearchOptionBoxes o;
    o.wholeWord = makeCheckBox("Match &whole word only", IdWholeWord, searchState.wholeWord);
    o.matchCase = makeCheckBox("Match &case", IdMatchCase, searchState.matchCase);
    o.regularExpression =
        makeCheckBox("Regular &expression", IdRegularExpression, searchState.regularExpression);
    if (withAutoComplete)
        o.autoComplete = makeCheckBox("Auto-complete find phrase", IdAutoComplete,
                                      searchState.autoCompletePhrase);
    o.escapeSymbols = makeCheckBox("Use Escape S&ymbols (\\n, \\t, etc.)", IdEscapeSymbols,
                                   searchState.useEscapeSymbols);
    return o;
}

void SearchOptionBoxes::addTo(QBoxLayout* layout) const {
    // autoComplete is null when make was called without it, so the null check skips it; make
    // creates the other four every time.
    for (QCheckBox* box : {wholeWord, matchCase, regularExpression, autoComplete, escapeSymbols})
        if (box)
            layout->addWidget(box);
}

void SearchOptionBoxes::store() const {
    // store dereferences every box but autoComplete, so it needs boxes from make, not a
    // default-constructed struct.
    searchState.wholeWord = wholeWord->isChecked() ? 1 : 0;
    searchState.matchCase = matchCase->isChecked() ? 1 : 0;
    searchState.regularExpression = regularExpression->isChecked() ? 1 : 0;
    searchState.useEscapeSymbols = escapeSymbols->isChecked() ? 1 : 0;
}

QPushButton* makeButton(const char* text, int controlId) {
    auto* button = new QPushButton(QString::fromUtf8(text));
    button->setObjectName(controlName(controlId));
    return button;
}

void focusActiveEditor() {
    if (ViewWindow* view = activeView())
        view->editor()->setFocus();
}

} // namespace q32
