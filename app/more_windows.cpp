/*
 * A modal picker that lists open views by caption, narrows the list as the user types, and
 * activates the chosen view. chooseFromMoreWindows collects the non-null views from ViewTable with
 * their captions and builds MoreWindowsDialog with the active view's row. It runs the dialog
 * through prompter(). Each list item stores its original index, so chosen() maps the current
 * visible item back into the caller's views vector however the filter has hidden rows. The filter
 * field forwards navigation keys to the list, so typing and moving through the list share one
 * focus.
 */
#include "app/more_windows.h"

#include "app/window_list.h"
#include "platform/prompter.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace q32 {

namespace {
// Role under which each item keeps its index in the captions given; chosen() reads it back instead
// of relying on the item's text.
constexpr int kRowRole = Qt::UserRole;
}

MoreWindowsDialog::MoreWindowsDialog(QWidget* parent, std::vector<std::string> captions,
                                     int current)
    : QDialog(parent), captions_(std::move(captions)) {
    setWindowTitle(QStringLiteral("Select Window"));
    auto* label = new QLabel(QStringLiteral("&Select window:"), this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("windowFilter"));
    filter_->setPlaceholderText(QStringLiteral("Part of a name"));
    label->setBuddy(filter_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("windowChoices"));
    list_->setUniformItemSizes(true);
    list_->setMinimumSize(480, 300);
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        // Captions are byte strings in the local file-name encoding, so decodeName turns them into
        // display text.
        auto* item = new QListWidgetItem(QFile::decodeName(QByteArray::fromStdString(captions_[i])),
                                         list_);
        item->setData(kRowRole, static_cast<int>(i));
    }
    // An out-of-range current, such as -1 when no view was active, falls back to the first row; an
    // empty list has no current row, and chosen() then returns -1.
    if (current >= 0 && current < list_->count())
        list_->setCurrentRow(current);
    else if (list_->count() > 0)
        list_->setCurrentRow(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-click or Enter on an item accepts at once, the same as OK.
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    // The filter is reapplied on every edit of the field, not only on confirmation.
    connect(filter_, &QLineEdit::textChanged, this, &MoreWindowsDialog::applyFilter);
    // Up and Down in the filter field move through the list, so that the
    // keyboard never has to leave the field.
    filter_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(filter_);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    filter_->setFocus();
}

bool MoreWindowsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            // The list moves its selection as if it had focus; returning true keeps the line edit
            // from also handling the key, while every other key reaches the field as usual.
            QCoreApplication::sendEvent(list_, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MoreWindowsDialog::applyFilter() {
    const QString part = filter_->text().trimmed();
    QListWidgetItem* first = nullptr;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        // An empty or all-blank filter shows every row; otherwise a row stays when it contains the
        // text in any case, e.g. "main" keeps both "Main.cpp" and "domain.h".
        const bool shown = part.isEmpty() || item->text().contains(part, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !first)
            first = item;
    }
    // The chosen row stays while it matches; else the first that does.
    QListWidgetItem* current = list_->currentItem();
    // When nothing matches, first is null and the list is left with no current item, so chosen()
    // gives -1.
    if (!current || current->isHidden())
        list_->setCurrentItem(first);
}

int MoreWindowsDialog::chosen() const {
    const QListWidgetItem* item = list_->currentItem();
    // A hidden current item counts as no choice, so accepting with nothing visible activates
    // nothing.
    return item && !item->isHidden() ? item->data(kRowRole).toInt() : -1;
}

// current is counted among non-null slots only, so it lines up with the dialog's rows rather than
// with ViewTable positions.
void chooseFromMoreWindows() {
    std::vector<ViewWindow*> views;
    std::vector<std::string> captions;
    int current = -1;
    ViewWindow* active = activeView();
    for (ViewWindow* view : ViewTable) {
        if (!view)
            continue;
        if (view == active)
            current = static_cast<int>(views.size());
        views.push_back(view);
        captions.push_back(view->caption());
    }
    // With no views the dialog is never shown.
    if (views.empty())
        return;
    MoreWindowsDialog dialog(frameOwner(), std::move(captions), current);
    // Cancel, or any result other than Accepted, leaves the active view as it was.
    if (prompter().runDialog(dialog) != QDialog::Accepted)
        return;
    const int row = dialog.chosen();
    // row indexes views directly because captions were built in the same order and count.
    if (row >= 0)
        activateListedView(views[static_cast<std::size_t>(row)]);
}

} // namespace q32
