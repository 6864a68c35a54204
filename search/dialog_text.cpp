/*
 * Finds a dialog's control by using its numeric id as the object name, and moves text between that
 * control and UTF-8 byte buffers. Reading goes from the control to a QString, then to a UTF-8 copy
 * that is cut to fit and trimmed back to a character boundary. Writing decodes the bytes strictly
 * and passes the result to whichever of the four supported widget kinds the control is.
 */
#include "search/dialog_text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringDecoder>

#include <cstring>

namespace q32 {
namespace {

// The id is matched as its decimal string, so id 30100 finds the child named "30100". A null
// dialog or an unknown name gives null.
QWidget* control(QWidget* dialog, int controlId) {
    return dialog ? dialog->findChild<QWidget*>(QString::number(controlId)) : nullptr;
}

// Tries the widget kinds in order. A null or unsupported widget leaves text untouched and returns
// false, which GetDialogTextUtf8 treats as no such control.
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

// A combo box is written only when it is editable. A non-editable one matches none of the later
// casts, so the call returns false.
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

// True for bytes of the form 10xxxxxx, which never start a UTF-8 character.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

// Example: "aé" is 61 C3 A9. With limit 2, utf8[2] is A9, a continuation byte, so n steps back to
// 1 and only "a" is kept. Indexing utf8[limit] is in range here because size > limit.
std::size_t utf8PrefixLength(std::string_view utf8, std::size_t limit) {
    if (utf8.size() <= limit)
        return utf8.size();
    std::size_t n = limit;
    // Back to the start of the character that would be cut.
    while (n > 0 && isContinuationByte(utf8[n]))
        --n;
    return n;
}

int GetDialogTextUtf8(QWidget* dialog, int controlId, char* buffer, int size) {
    QString text;
    if (!buffer || size < 1 || !readText(control(dialog, controlId), text))
        return 0;
    // At most size - 1 UTF-16 units, as the control would hand over, without
    // splitting a surrogate pair; then at most size - 1 bytes of UTF-8.
    qsizetype units = std::min<qsizetype>(text.size(), size - 1);
    // Keeps a surrogate pair whole. Example: "a😀" is three units; with size 3, units starts at 2,
    // at(1) is a high surrogate, so units drops to 1 and only "a" is taken.
    if (units > 0 && units < text.size() && text.at(units - 1).isHighSurrogate())
        --units;
    const QByteArray utf8 = text.left(units).toUtf8();
    const std::size_t n =
        utf8PrefixLength(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                         static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, utf8.constData(), n);
    buffer[n] = '\0';
    // Counts the terminator, so an empty control gives 1 and stays distinct from the failure value
    // 0.
    return static_cast<int>(n) + 1;
}

bool SetDialogTextUtf8(QWidget* dialog, int controlId, const char* text) {
    QWidget* w = control(dialog, controlId);
    if (!w || !text)
        return false;
    // Stateless, so nothing carries over past this one call; hasError then rejects bad bytes
    // before the control is touched.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString converted = decoder.decode(QByteArrayView(text, qstrlen(text)));
    if (decoder.hasError())
        return false;
    return writeText(w, converted);
}

} // namespace q32
