#include "search/dialog_controls.h"

#include "platform/prompter.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace q32 {

QComboBox* makePhraseBox(int controlId, int maxCharacters) {
    auto* box = new QComboBox;
    box->setObjectName(controlName(controlId));
    box->setEditable(true);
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
