// What the search dialogs build their controls from, and their notices.
#pragma once

#include <QString>

#include <string>

class QCheckBox;
class QPushButton;
class QWidget;

namespace q32 {

// A control's object name: its id, which the dialog text routines and the
// tests find it by.
inline QString controlName(int controlId) {
    return QString::number(controlId);
}

QCheckBox* makeCheckBox(const char* text, int controlId, int checked);
QPushButton* makeButton(const char* text, int controlId);

// The keyboard back to the active view's editor after a dialog.
void focusActiveEditor();

} // namespace q32
