#include "platform/prompter.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace q32 {
namespace {

Prompter* currentPrompter = nullptr;

QMessageBox::Icon toQt(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString filterText(const FileDialog& d) {
    QStringList parts;
    for (const FileFilter& f : d.filters)
        parts << QString::fromUtf8(f.name) + QStringLiteral(" (") + QString::fromUtf8(f.pattern) +
                     QStringLiteral(")");
    return parts.join(QStringLiteral(";;"));
}

} // namespace

Prompter& prompter() {
    static QtPrompter fallback;
    return currentPrompter ? *currentPrompter : fallback;
}

void setPrompter(Prompter* p) {
    currentPrompter = p;
}

BoxAnswer QtPrompter::message(const MessageBox& box) {
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (box.buttons == BoxButtons::YesNo)
        buttons = QMessageBox::Yes | QMessageBox::No;
    else if (box.buttons == BoxButtons::YesNoCancel)
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox mb(toQt(box.icon), QString::fromUtf8(box.caption), QString::fromUtf8(box.text),
                   buttons, box.owner);
    switch (mb.exec()) {
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    case QMessageBox::Cancel:
        return BoxAnswer::Cancel;
    default:
        break;
    }
    return box.buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

std::optional<std::vector<std::string>> QtPrompter::openFileNames(const FileDialog& d) {
    QStringList names;
    const QString start = QFile::decodeName(QByteArray::fromStdString(d.initialPath));
    if (d.multipleSelection) {
        names = QFileDialog::getOpenFileNames(d.owner, QString(), start, filterText(d));
    } else {
        const QString one = QFileDialog::getOpenFileName(d.owner, QString(), start, filterText(d));
        if (!one.isEmpty())
            names << one;
    }
    if (names.isEmpty())
        return std::nullopt;
    std::vector<std::string> out;
    for (const QString& n : names)
        out.push_back(QFile::encodeName(n).toStdString());
    return out;
}

std::optional<std::string> QtPrompter::saveFileName(const FileDialog& d) {
    QFileDialog::Options options;
    if (!d.overwritePrompt)
        options |= QFileDialog::DontConfirmOverwrite;
    const QString start = QFile::decodeName(QByteArray::fromStdString(d.initialPath));
    QString name =
        QFileDialog::getSaveFileName(d.owner, QString(), start, filterText(d), nullptr, options);
    if (name.isEmpty())
        return std::nullopt;
    // A default extension is added to a name typed without one.
    if (!d.defaultExtension.empty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".") + QString::fromUtf8(d.defaultExtension);
    return QFile::encodeName(name).toStdString();
}

int QtPrompter::runDialog(QDialog& dialog) {
    return dialog.exec();
}

} // namespace q32
