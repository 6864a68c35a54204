// The top-level window: MDI area, window-list strip, two-part status bar, the
// menu and the accelerators, and the routing of every command.
#pragma once

#include "platform/accelerators.h"
#include "platform/menu_bar.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace q32 {

class ViewWindow;
class WindowListStrip;

class FrameWindow : public QMainWindow {
    Q_OBJECT
public:
    FrameWindow();
    ~FrameWindow() override;

    // Every menu command and accelerator arrives here.
    void command(int id);

    MenuBar& menus() { return menus_; }
    QMdiArea* mdiArea() const { return mdi_; }
    WindowListStrip* windowList() const { return strip_; }

    // Status bar: part 0 a short label, part 1 the detail.
    void setStatus(const std::string& label, const std::string& detail);
    std::string statusText(int part) const;

    // Places the strip (as many rows as its buttons need) above the MDI area.
    void layoutFrame();

    // Menu enable state that follows view activation.
    void setViewMenusEnabled(bool enabled);
    void viewClosed(ViewWindow* view);

    // Closes every view in table order; false when one of them stayed open.
    bool closeAllViews();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onSubWindowActivated(QMdiSubWindow* window);
    void zoom(int percent);
    void tile(bool sideBySide);
    void about();

    MenuBar menus_;
    QMdiArea* mdi_ = nullptr;
    WindowListStrip* strip_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* statusDetail_ = nullptr;
    AcceleratorFilter* accelerators_ = nullptr;
    QPointer<ViewWindow> lastActivated_;
};

} // namespace q32
