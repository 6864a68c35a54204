#include "search/dialog_controls.h"

#include "platform/prompter.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QCheckBox>
#include <QPushButton>

namespace q32 {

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
