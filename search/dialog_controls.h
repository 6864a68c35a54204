// What the search dialogs build their controls from, and their notices.
#pragma once

#include <QString>

#include <string>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;

namespace q32 {

// A control's object name: its id, which the dialog text routines and the
// tests find it by.
inline QString controlName(int controlId) {
    return QString::number(controlId);
}

// Every dialog's default button and its Cancel (or Close).
enum DialogButton : int {
    IdDefaultButton = 1,
    IdCancelButton = 2,
};

// The phrase field of the find and lookup dialogs, typed into or chosen from
// its list: at most `maxCharacters` characters, and no completion of its own.
QComboBox* makePhraseBox(int controlId, int maxCharacters);

QCheckBox* makeCheckBox(const char* text, int controlId, int checked);
QPushButton* makeButton(const char* text, int controlId);

// The options the find dialogs share, checked as the search state has them
// (the Replace dialog has no auto-complete box), in the dialogs' order.
struct SearchOptionBoxes {
    QCheckBox* wholeWord = nullptr;
    QCheckBox* matchCase = nullptr;
    QCheckBox* regularExpression = nullptr;
    QCheckBox* autoComplete = nullptr;
    QCheckBox* escapeSymbols = nullptr;

    static SearchOptionBoxes make(bool withAutoComplete);
    void addTo(QBoxLayout* layout) const;
    // Whole word, match case, regular expression and escape symbols into the
    // search state (auto-complete is stored as the phrase is edited).
    void store() const;
};

// The keyboard back to the active view's editor after a dialog.
void focusActiveEditor();

} // namespace q32
