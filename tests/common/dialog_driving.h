// Finding, clicking and ticking a dialog's controls by their ids, as the
// dialogs name them.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QString>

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

} // namespace q32::test
