// The About box.
#pragma once

#include <QDialog>

namespace q32 {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* owner);
};

} // namespace q32
