// The top-level window: MDI area, window-list strip, two-part status bar, the
// menu and the accelerators, and the routing of every command.
#pragma once

#include "platform/accelerators.h"
#include "platform/menu_bar.h"
#include "views/document_record.h"
#include "views/frame_services.h"

#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QScrollArea;

namespace q32 {

class ViewWindow;
class WindowListStrip;

class FrameWindow : public QMainWindow, public FrameServices {
    Q_OBJECT
public:
    FrameWindow();
    ~FrameWindow() override;

    // Every menu command and accelerator arrives here: the frame's own are
    // handled here, the rest go to the active view (app/view_commands.h).
    void command(int id);
    // The size and place kept from the last run, when there is one and the
    // toolkit takes it back, else the default; either fitted to the screen
    // the frame opens on (see fitOnScreen).
    void restoreStoredGeometry();
    // Shrinks and moves the frame, with the window manager's frame around
    // it, into the part of its screen that windows may take: a size kept
    // from a larger screen, or at another scale, never leaves the status
    // bar out of sight. A maximised or full-screen frame is left alone.
    void fitOnScreen();
    // The File menu's Recent Files entries, rebuilt as it opens.
    void fillRecentFiles();

    QMdiArea* mdiArea() const { return mdi_; }
    WindowListStrip* windowList() const { return strip_; }
    // The part of the strip in sight: at most kWindowListRows rows.
    QScrollArea* windowListArea() const { return stripScroll_; }
    static constexpr int kWindowListRows = 3;

    // What the modules below reach through their seam.
    QWidget* ownerWidget() override { return this; }
    MenuBar& menus() override { return menus_; }
    void setStatus(const std::string& label, const std::string& detail) override;
    void setGlobalStatus(const std::string& label, const std::string& detail) override;
    std::string statusText(int part) const override;
    void showCaretPosition(long line, long column) override;
    void updateWindowList() override;
    void updateWindowListChecks() override;
    void updateWindowListEntry(const DocumentRecord* record) override;
    void setViewMenusEnabled(bool enabled) override;
    ViewWindow* activeViewWindow() const override;
    void viewLeaving(ViewWindow* view) override;
    void viewLeft(ViewWindow* view) override;
    void beginViewBatch() override;
    void endViewBatch() override;
    bool inViewBatch() const override { return batchDepth_ > 0; }
    void activateInBatch(ViewWindow* view) override;
    bool saveBeforeClose(ViewWindow* view) override;
    void stepZoom(int steps) override;

    // Places the strip (as many rows as its buttons need) above the MDI area.
    void layoutFrame();

    // Closes every view in table order; false when one of them stayed open.
    bool closeAllViews();
    // Before the frame closes with several files unsaved: one question for
    // all of them, "Save All", "Discard All" or "Cancel". True when the
    // views may close without asking again (saved, or their changes given
    // up); false when the frame stays (cancelled, or a save not made).
    bool settleUnsavedFiles();

    // Views in activation order, the most recent first (live ones only).
    std::vector<ViewWindow*> activationOrder() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void onSubWindowActivated(QMdiSubWindow* window);
    // Makes `view` the active view: the keyboard, the menus and the list follow.
    void noteActivation(ViewWindow* view);
    void putFirstInHistory(ViewWindow* view);
    // With no view of any file left on screen: the file of `view` comes
    // forward as its window-list button brings it.
    void bringFileForward(ViewWindow* view);
    // Views opened in a batch are shown (see ViewWindow::holdForBatch), and
    // then get the titles they held, once the layouts asked for meanwhile
    // are done.
    void showHeldViews();
    void showHeldTitles();
    // Whether views count as moved for the MDI area's own placing.
    void setViewsCountForPlacing(bool count);
    // Every view that keeps a share of the area takes it at the area's size.
    void followArea();
    // Each view to its share of the area as it is now; see followArea.
    void placeViewsInArea();
    // Runs `work` with the area's scroll bars off, then puts them back.
    template <typename Work> void withScrollBarsHeld(Work work);
    void zoom(int percent);
    void tile(bool sideBySide);
    void cascade();
    void about();

    std::vector<std::string> recentShown_;
    // Restored from the last run: fitted again once the window manager has
    // framed the window, when its frame's real size is known.
    bool fitWhenFramed_ = false;

    MenuBar menus_;
    QMdiArea* mdi_ = nullptr;
    WindowListStrip* strip_ = nullptr;
    QScrollArea* stripScroll_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* statusDetail_ = nullptr;
    // The view the message in the status bar is about; none for a global one.
    QPointer<ViewWindow> statusView_;
    bool statusOfView_ = false;
    void statusFollows(ViewWindow* active);
    QLabel* statusPosition_ = nullptr;
    AcceleratorFilter* accelerators_ = nullptr;
    QPointer<ViewWindow> active_;
    std::vector<QPointer<ViewWindow>> history_; // activation order, most recent first
    int leaving_ = 0;                           // views between viewLeaving and viewLeft
    bool closingAll_ = false;                   // Exit: the list is rebuilt once at the end
    int batchDepth_ = 0;                        // open ViewBatch scopes
    bool areaBehind_ = false;  // a batch made a view active that the MDI area has not activated
    bool areaResized_ = false; // the area changed size during a batch
    bool showingHeld_ = false; // a batch's end is showing the views it held
    bool followingArea_ = false;            // followArea is placing the views
    bool areaChangedWhileFollowing_ = false; // ... and the area changed size meanwhile
    std::vector<QPointer<ViewWindow>> batchViews_; // opened by the batch, in order
};

// Where a top-level window at `window` (its own part, without the window
// manager's `frame` around it) goes to fit in `available`: no larger than
// that, as large as `smallest` at least, and moved as little as it takes
// to lie wholly inside it with its frame.
QRect fitWindowInto(const QRect& window, const QMargins& frame, const QRect& available,
                    const QSize& smallest);

// The frame behind the modules' seam, for the frame's own parts.
inline FrameWindow* theFrame() {
    return static_cast<FrameWindow*>(frameWindow);
}

} // namespace q32
