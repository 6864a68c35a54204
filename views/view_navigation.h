// Views as windows: a second view on a file, placing the next view below the
// caret line, dropping a view while its file stays open, sizing, scrolling and
// naming.
#pragma once

#include <QDialog>

class QLineEdit;

namespace q32 {

class ViewWindow;

// A new view on the source view's document; null when none could be made.
ViewWindow* openCopy(ViewWindow* source);
// A view opened from another (a lookup's, a search result's) as large as
// that one, filling the area when that one did, moved back into the area as
// far as it must be; not smaller with every step as the cascade would make it.
void takeSizeOf(ViewWindow* copy, const ViewWindow* from);
// Gives `copy` the place and size of `from`, which it stands in for.
void takePlaceOf(ViewWindow* copy, const ViewWindow* from);

// Arms pendingViewTop with the bottom edge of the caret line of `view`.
void openNextBelowCurrentLine(ViewWindow* view);
// Esc: closes the active view when its file has other views, else minimises it.
void closeButKeepInMemory();
void fullSize(ViewWindow* view);
void allWindowsFullSize(ViewWindow* view);
void fullWidth(ViewWindow* view);
// Scrolls the text by `lines` (positive: up); the caret stays.
void scrollLines(ViewWindow* view, int lines);
// The "Change Window Name" dialog for `view`.
void nameWindow(ViewWindow* view);

class NameWindowDialog : public QDialog {
    Q_OBJECT
public:
    explicit NameWindowDialog(QWidget* owner);
    QLineEdit* nameEdit() const { return edit_; }

private:
    QLineEdit* edit_;
};

} // namespace q32
