// The Find dialog and the commands that open it or search again: Find,
// Find Next, Find Previous and Find in New Window.
#pragma once

#include "search/dialog_controls.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace q32 {

// Control ids, which are also the controls' object names.
enum FindControl : int {
    IdFindPhrase = 30100,
    IdWholeWord = 30101,
    IdMatchCase = 30102,
    IdRegularExpression = 30103,
    IdSearchUp = 30106,
    IdSearchDown = 30107,
    IdAutoComplete = 30115,
    IdEscapeSymbols = 30117,
};

// Shows the find phrase and settings of SearchState; its Find Next button
// stores them and closes the dialog with Accepted.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* owner);

    QComboBox* phraseBox() const { return phrase_; }

private:
    void phraseEdited();
    void store();

    QComboBox* phrase_;
    SearchOptionBoxes options_;
    QRadioButton* up_;
    QRadioButton* down_;
};

// Command Find: the dialog, then a search in the chosen direction if the
// user pressed Find Next. The active view's editor has the keyboard after.
void findCommand();
// Find Next and Find Previous: the dialog when there is no phrase yet, else a
// search with the stored settings.
void findNextCommand(bool up);
// A new view of the active document, its caret at the start, and the Find
// dialog with the word at the caret.
void FindInNewWindow();

} // namespace q32
