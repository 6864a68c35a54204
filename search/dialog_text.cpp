#include "search/dialog_text.h"

#include "search/dialog_controls.h"
#include "search/utf8_text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cstring>

namespace q32 {
namespace {

QWidget* control(QWidget* dialog, int controlId) {
    return dialog ? dialog->findChild<QWidget*>(controlName(controlId)) : nullptr;
}

bool readText(QWidget* w, QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        text = edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        text = combo->currentText();
    else if (auto* label = qobject_cast<QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        text = button->text();
    else
        return false;
    return true;
}

bool writeText(QWidget* w, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable())
        combo->setEditText(text);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else
        return false;
    return true;
}

} // namespace

int GetDialogTextUtf8(QWidget* dialog, int controlId, char* buffer, int size) {
    QString text;
    if (!buffer || size < 1 || !readText(control(dialog, controlId), text))
        return 0;
    const std::string utf8 =
        dialogTextUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                           static_cast<std::size_t>(text.size())),
                       static_cast<std::size_t>(size));
    const std::size_t n = utf8.size();
    std::memcpy(buffer, utf8.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n) + 1;
}

bool SetDialogTextUtf8(QWidget* dialog, int controlId, const char* text) {
    QWidget* w = control(dialog, controlId);
    if (!w || !text)
        return false;
    const std::string_view bytes(text);
    if (!isValidUtf8(bytes))
        return false;
    const QString converted = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return writeText(w, converted);
}

} // namespace q32
