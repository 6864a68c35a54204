#include "platform/accelerators.h"

#include "platform/editor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

namespace q32 {
namespace {

// Shift+digit arrives as the shifted symbol on most layouts; the table speaks
// of the digit key.
int unshiftedDigit(int key) {
    switch (key) {
    case Qt::Key_Exclam:
        return Qt::Key_1;
    case Qt::Key_At:
        return Qt::Key_2;
    case Qt::Key_NumberSign:
        return Qt::Key_3;
    case Qt::Key_Dollar:
        return Qt::Key_4;
    case Qt::Key_Percent:
        return Qt::Key_5;
    case Qt::Key_AsciiCircum:
        return Qt::Key_6;
    case Qt::Key_Ampersand:
        return Qt::Key_7;
    case Qt::Key_Asterisk:
        return Qt::Key_8;
    case Qt::Key_ParenLeft:
        return Qt::Key_9;
    case Qt::Key_ParenRight:
        return Qt::Key_0;
    default:
        return key;
    }
}

bool nativeDigitRow() {
    static const bool evdev = QGuiApplication::platformName() == QLatin1String("xcb") ||
                              QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return evdev;
}

// Esc over an editor's completion list or call tip closes that popup and
// nothing else: the editor takes the key before the accelerators do.
bool popupTakesEscape(QWidget* widget, const QKeyEvent& key) {
    if (key.key() != Qt::Key_Escape || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* editor = qobject_cast<const Editor*>(w))
            return editor->send(QsciScintillaBase::SCI_AUTOCACTIVE) != 0 ||
                   editor->send(QsciScintillaBase::SCI_CALLTIPACTIVE) != 0;
    return false;
}

} // namespace

AcceleratorFilter::AcceleratorFilter(QWidget* window, std::span<const Accelerator> table,
                                     std::function<void(int)> onCommand)
    : QObject(window), window_(window), table_(table), onCommand_(std::move(onCommand)) {
    qApp->installEventFilter(this);
}

AcceleratorFilter::~AcceleratorFilter() {
    qApp->removeEventFilter(this);
}

int AcceleratorFilter::commandFor(const QKeyEvent& event) const {
    const Qt::KeyboardModifiers relevant =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const Qt::KeyboardModifiers mods = event.modifiers() & relevant;
    int key = event.key();
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    // Alt+digit names the key, not the character a layout puts on it: on
    // X11 and Wayland the digit row has the key codes 10 (1) to 19 (0).
    const quint32 code = event.nativeScanCode();
    if ((mods & Qt::AltModifier) && code >= 10 && code <= 19 && nativeDigitRow())
        key = code == 19 ? Qt::Key_0 : Qt::Key_1 + static_cast<int>(code - 10);
    else if (mods & Qt::ShiftModifier)
        key = unshiftedDigit(key);
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    for (const Accelerator& a : table_)
        if (a.key == key && a.modifiers == mods)
            return a.command;
    return 0;
}

bool AcceleratorFilter::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !window_ || widget->window() != window_ || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (popupTakesEscape(widget, *key))
        return false;
    const int command = commandFor(*key);
    if (!command)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so that no shortcut takes it; the press follows.
        event->accept();
        return true;
    }
    onCommand_(command);
    return true;
}

} // namespace q32
