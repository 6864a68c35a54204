// The dialog behind the Window menu's "More Windows..." entry: every view by
// its caption, narrowed by a filter field, for when the menu would be too
// long to read.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

namespace q32 {

class MoreWindowsDialog : public QDialog {
    Q_OBJECT
public:
    // `captions` in the order listed; `current` is the row chosen at first.
    MoreWindowsDialog(QWidget* parent, std::vector<std::string> captions, int current);

    // The row of the chosen view in the list given, or -1.
    int chosen() const;

    QLineEdit* filterField() const { return filter_; }
    QListWidget* list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter();

    std::vector<std::string> captions_;
    QLineEdit* filter_;
    QListWidget* list_;
};

// Shows the dialog over every view and activates the one chosen.
void chooseFromMoreWindows();

} // namespace q32
