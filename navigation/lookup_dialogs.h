// The two small dialogs of the definition lookup: Lookup Definition (F5),
// which looks up a typed phrase instead of the word at the caret, and the
// one that changes the template used for languages without rules of their
// own. Both keep what the user entered in the lookup record for the run.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace q32 {

// Control ids, which are also the controls' object names.
enum LookupControl : int {
    IdLookupPhrase = 30100,
    IdFindPrototype = 30114,
    IdLookupAutoComplete = 30115,
    IdDefaultExpression = 30116,
};
// OK and Cancel are IdDefaultButton and IdCancelButton (search/dialog_controls.h).

// Longest phrase typed in the Lookup dialog, in characters.
constexpr int kLookupPhraseCharacters = 245;
// Longest default expression typed, in characters.
constexpr int kDefaultExpressionCharacters = 253;

// Shows the last word looked up; OK stores the phrase in the lookup record.
// "Find prototype" starts unticked at every opening.
class LookupDialog : public QDialog {
    Q_OBJECT
public:
    explicit LookupDialog(QWidget* owner);

    // 1 when the prototype box is ticked, else 0.
    int prototypeMode() const;

private:
    void phraseEdited();
    void store();

    QComboBox* phrase_;
    QCheckBox* prototype_;
    QCheckBox* autoComplete_;
};

// Shows the default expression; OK stores what the field holds as typed,
// without checking it.
class DefaultExpressionDialog : public QDialog {
    Q_OBJECT
public:
    explicit DefaultExpressionDialog(QWidget* owner);
};

// Command Lookup Dialog: the dialog, then, if the user pressed OK, the lookup
// of the phrase (a "not found" notice comes after the dialog has closed).
void lookupDialog();
// Command Set Default Regexp.
void defaultExpressionDialog();

} // namespace q32
