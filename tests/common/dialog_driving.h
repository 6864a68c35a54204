// Finding, clicking and ticking a dialog's controls by their ids, as the
// dialogs name them.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>

namespace q32::test {

template <typename T> T* control(QDialog& d, int id) {
    T* w = d.findChild<T*>(QString::number(id));
    EXPECT_NE(w, nullptr) << "no control " << id;
    return w;
}

inline void click(QDialog& d, int id) {
    if (auto* b = control<QAbstractButton>(d, id))
        b->click();
}

inline void setChecked(QDialog& d, int id, bool on) {
    if (auto* b = control<QAbstractButton>(d, id))
        b->setChecked(on);
}

// Once a modal dialog runs (a real message box, a real file dialog), hands
// it to `step` (which may read it) and then presses `key` on it, as the user
// would. Polls the event loop, so it is set up before the call that shows the
// dialog.
inline void pressOnNextDialog(Qt::Key key, std::function<void(QDialog&)> step = {}) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [key, step, poll] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            QTimer::singleShot(10, *poll);
            return;
        }
        if (step)
            step(*dialog);
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target && target->window() == dialog ? target : dialog, key);
        *poll = nullptr; // breaks the cycle
    };
    QTimer::singleShot(0, *poll);
}

} // namespace q32::test
