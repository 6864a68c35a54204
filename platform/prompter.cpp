/*
 * Routes message boxes and file dialogs through a replaceable Prompter. prompter() runs an
 * optional hook, then returns the one given to setPrompter or a static QtPrompter. QtPrompter
 * turns the portable descriptions (icon, buttons, labels, filters, paths) into QMessageBox and
 * QFileDialog, runs them modally, and turns answers and chosen names back, names through QFile's
 * local encoding.
 */
#include "platform/prompter.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QSpacerItem>
#include <QGridLayout>

namespace q32 {
namespace {

// Not owned: whatever setPrompter was given must stay alive while set. Null means the fallback is
// used.
Prompter* currentPrompter = nullptr;
void (*beforePrompting)() = nullptr;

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

// Used only for the default button.
QMessageBox::StandardButton toQt(BoxAnswer answer) {
    switch (answer) {
    case BoxAnswer::Ok:
        return QMessageBox::Ok;
    case BoxAnswer::Yes:
        return QMessageBox::Yes;
    case BoxAnswer::No:
        return QMessageBox::No;
    case BoxAnswer::Cancel:
        return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

// Qt reads a filter's patterns from the parentheses of its text, so the text
// carries the real pattern: "All Files (*.*)" is shown as "All Files (*)",
// because "*.*" would hide every file without a dot in its name here.
QString filterText(const FileDialog& d) {
    QStringList parts;
    for (const FileFilter& f : d.filters) {
        QString name = QString::fromUtf8(f.name);
        // A name ending in a parenthesised part loses it, and the pattern is put in its place. A
        // name without one, e.g. "Text" with pattern "*.txt", becomes "Text (*.txt)".
        const qsizetype open = name.lastIndexOf(QStringLiteral(" ("));
        if (open >= 0 && name.endsWith(QLatin1Char(')')))
            name.truncate(open);
        parts << name + QStringLiteral(" (") + QString::fromUtf8(f.pattern) + QStringLiteral(")");
    }
    // Qt's setNameFilter takes several filters separated by ";;".
    return parts.join(QStringLiteral(";;"));
}

} // namespace

Prompter& prompter() {
    // The hook runs on every call, before the prompter is chosen.
    if (beforePrompting)
        beforePrompting();
    // Built on first use, then kept for the rest of the program.
    static QtPrompter fallback;
    return currentPrompter ? *currentPrompter : fallback;
}

void setPrompter(Prompter* p) {
    currentPrompter = p;
}

void setBeforePrompting(void (*hook)()) {
    beforePrompting = hook;
}

std::unique_ptr<QMessageBox> QtPrompter::makeBox(const MessageBox& box) {
    // Ok alone unless the box asks for YesNo or YesNoCancel.
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (box.buttons == BoxButtons::YesNo)
        buttons = QMessageBox::Yes | QMessageBox::No;
    else if (box.buttons == BoxButtons::YesNoCancel)
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    const QString caption = QString::fromUtf8(box.caption);
    auto mb = std::make_unique<QMessageBox>(toQt(box.icon), caption, QString::fromUtf8(box.text),
                                            buttons, box.owner);
    // A label is applied only when the box has that button.
    if (!box.yesLabel.empty())
        if (QAbstractButton* yes = mb->button(QMessageBox::Yes))
            yes->setText(QString::fromUtf8(box.yesLabel));
    if (!box.noLabel.empty())
        if (QAbstractButton* no = mb->button(QMessageBox::No))
            no->setText(QString::fromUtf8(box.noLabel));
    if (box.defaultButton)
        mb->setDefaultButton(toQt(*box.defaultButton));
    // The title bar holds the caption beside the window manager's icon and
    // buttons, about five more title heights; the box sizes itself by its
    // text alone, so a row of the caption's width keeps it wide enough.
    const QFontMetrics metrics(QApplication::font());
    // E.g. a caption 200 pixels wide in a font 16 pixels high gives 200 + 160 = 360 pixels.
    const int wanted = metrics.horizontalAdvance(caption) + 5 * 2 * metrics.height();
    // The spacer takes a new last row across all columns; a layout that is not a grid gets none.
    if (auto* grid = qobject_cast<QGridLayout*>(mb->layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return mb;
}

BoxAnswer QtPrompter::message(const MessageBox& box) {
    const std::unique_ptr<QMessageBox> mb = makeBox(box);
    switch (mb->exec()) {
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::No:
        return BoxAnswer::No;
    case QMessageBox::Cancel:
        return BoxAnswer::Cancel;
    default:
        break;
    }
    // Ok, and any code not listed, become Ok for an Ok-only box and Cancel for the others.
    return box.buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

namespace {

// One dialog object for both directions, so that the default extension is
// added before the dialog's own overwrite question sees the name.
QStringList runFileDialog(const FileDialog& d, bool save) {
    QFileDialog dialog(d.owner);
    if (!d.caption.empty())
        dialog.setWindowTitle(QString::fromUtf8(d.caption));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving allows a name that does not exist yet; opening asks for existing files, several only
    // with multipleSelection.
    dialog.setFileMode(save                  ? QFileDialog::AnyFile
                       : d.multipleSelection ? QFileDialog::ExistingFiles
                                             : QFileDialog::ExistingFile);
    dialog.setNameFilter(filterText(d));
    if (!d.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromUtf8(d.defaultExtension));
    // Qt's own overwrite question is shown only when overwritePrompt asks for it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !d.overwritePrompt);
    if (!d.initialPath.empty()) {
        // The start path is split: its folder is opened and its file name preselected, e.g.
        // "/a/b.txt" opens "/a" with "b.txt" selected.
        const QFileInfo start(QFile::decodeName(QByteArray::fromStdString(d.initialPath)));
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    // A cancelled dialog gives an empty list, which both callers turn into nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

std::optional<std::vector<std::string>> QtPrompter::openFileNames(const FileDialog& d) {
    const QStringList names = runFileDialog(d, false);
    if (names.isEmpty())
        return std::nullopt;
    std::vector<std::string> out;
    for (const QString& n : names)
        out.push_back(QFile::encodeName(n).toStdString());
    return out;
}

std::optional<std::string> QtPrompter::saveFileName(const FileDialog& d) {
    const QStringList names = runFileDialog(d, true);
    if (names.isEmpty())
        return std::nullopt;
    // A save dialog selects a single name; only the first is used.
    return QFile::encodeName(names.front()).toStdString();
}

int QtPrompter::runDialog(QDialog& dialog) {
    return dialog.exec();
}

// Goes through prompter(), so the hook and any replaced prompter apply to warnings too.
void showWarning(const std::string& text, QWidget* owner, const char* caption) {
    MessageBox box;
    box.text = text;
    box.caption = caption;
    box.icon = BoxIcon::Warning;
    box.owner = owner;
    prompter().message(box);
}

} // namespace q32
