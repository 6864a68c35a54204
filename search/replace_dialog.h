// The Replace dialog: Find Next, Replace, Replace All and Replace in
// Selection on the active view, with the count of replacements.
#pragma once

#include "search/dialog_controls.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace q32 {

enum ReplaceControl : int {
    IdReplaceText = 30112,
    IdReplaceButton = 30108,
    IdReplaceAllButton = 30109,
    IdReplaceInSelectionButton = 30110,
    IdReplacementCount = 30111,
};

class ReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget* owner);

protected:
    // The close box keeps the four option boxes, not the texts.
    void closeEvent(QCloseEvent* event) override;

private:
    SearchOptionBoxes options_;
};

// Every command that reaches the dialog except Close: the buttons store the
// texts and options and act; field edits and box clicks only reset the
// count. Always ends by showing the count.
void ReplaceDialogCommand(int commandId, QWidget* dialog);

// Command Replace: the dialog on the active view; its editor has the
// keyboard after.
void replaceCommand();

} // namespace q32
