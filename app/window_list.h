// The window list: one check button per open file on the strip above the MDI
// area, and the Window menu's entries for the views.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QToolButton;

namespace q32 {
struct DocumentRecord;
class ViewWindow;
}

namespace q32 {

class WindowListStrip : public QWidget {
    Q_OBJECT
public:
    explicit WindowListStrip(QWidget* parent = nullptr);

    void clear();
    // Adds the button of window-list entry `number` (0-based) for the file
    // at `path`, marked when the file has unsaved changes.
    void addButton(int number, const std::string& path, bool modified);
    void setButtonState(int number, const std::string& path, bool modified);
    int buttonCount() const { return static_cast<int>(buttons_.size()); }
    QToolButton* button(int number) const;

    // Lays the buttons out in rows for `width`; returns the height they need.
    int arrange(int width);
    // The height of one row of buttons.
    int rowHeight() const;

private:
    std::vector<QToolButton*> buttons_;
};

// The label of a file's button: "%d: %s" with the name after the last "/".
std::string windowListLabel(int number, const std::string& path);
// What the list names a file by: its path; for a recovered text whose file
// changed on disk since, that file's path marked "(recovered)".
std::string listedPath(const DocumentRecord& record);

void rebuildWindowList();
void refreshWindowListChecks();
// Relabels the button of one file after it was saved, changed or renamed.
void refreshWindowListEntry(const DocumentRecord* record);
// Shows the views of window-list entry `number` and hides all others.
void selectWindowListEntry(int number);
// The Window menu's view entries, rebuilt as the menu opens, each numbered
// as the window list numbers its file.
void fillWindowMenuEntries();
// The Window menu lists at most nine views, the active one among them, and
// then "More Windows..." when there are more.
void chooseWindowMenuEntry(int index);
// Activates a view, hidden or not, and gives its editor the keyboard.
void activateListedView(ViewWindow* view);

} // namespace q32
