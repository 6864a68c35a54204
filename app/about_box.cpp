/*
 * Builds a modal dialog that stacks a description, a version label and a centred OK button in one
 * vertical layout. The widgets carry numeric object names, and the button is the default, so a
 * click or Enter accepts the dialog.
 */
#include "app/about_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace q32 {

AboutBox::AboutBox(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("About Quillet"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* description = new QLabel(QString::fromUtf8(
        "Quillet32: a programmers' editor for following code through its sources."));
    description->setObjectName(QStringLiteral("1000"));
    auto* version = new QLabel(QStringLiteral("0.9"));
    version->setObjectName(QStringLiteral("1001"));

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    layout->addWidget(description);
    layout->addWidget(version);
    layout->addWidget(ok, 0, Qt::AlignCenter);
}

} // namespace q32
