#include "app/frame_window.h"

#include "app/about_box.h"
#include "app/menu_table.h"
#include "app/more_windows.h"
#include "app/view_commands.h"
#include "app/window_list.h"
#include "files/disk_changes.h"
#include "files/open_file.h"
#include "files/recent_files.h"
#include "files/save_file.h"
#include "files/session.h"
#include "languages/language_setup.h"
#include "platform/prompter.h"
#include "platform/title_bar_style.h"
#include "platform/user_settings.h"
#include "search/find_in_open_files.h"
#include "views/commands.h"
#include "views/document_record.h"
#include "views/view_navigation.h"
#include "views/view_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>
#include <utility>

// The icon and the other resources live in the program's static library,
// whose resource table is linked in only when something names it.
static void loadResources() {
    Q_INIT_RESOURCE(resources);
}

namespace q32 {
namespace {

const char* const kGeometryKey = "frame/geometry";

// The frame's client area: the window-list strip over the MDI area, laid out
// by hand so that the strip takes as many rows as its buttons need.
class FrameClient : public QWidget {
public:
    explicit FrameClient(FrameWindow* frame) : QWidget(frame), frame_(frame) {}

protected:
    void resizeEvent(QResizeEvent*) override { frame_->layoutFrame(); }

private:
    FrameWindow* frame_;
};

} // namespace

FrameWindow::FrameWindow() {
    frameWindow = this;
    setWindowTitle(QStringLiteral("Quillet32"));
    loadResources();
    // Set once for the application, so that every view's title bar shows it.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillet32.svg")));
    useTitleBarIconStyle();

    menus_.build(menuBar(), frameMenuTable(), [this](int id) { command(id); });
    for (int position = MenuFile; position <= MenuHelp; ++position) {
        QMenu* menu = menus_.topLevel(position);
        connect(menu, &QMenu::aboutToShow, this, [position] {
            if (ViewWindow* view = activeView())
                refreshMenuState(view);
            if (position == MenuWindow)
                fillWindowMenuEntries();
        });
    }

    if (QMenu* recent = menus_.submenu(CmdRecentFiles))
        connect(recent, &QMenu::aboutToShow, this, &FrameWindow::fillRecentFiles);

    auto* client = new FrameClient(this);
    // The strip shows a few rows at most and scrolls past them, so that the
    // views stay in sight however many files are open.
    stripScroll_ = new QScrollArea(client);
    stripScroll_->setFrameShape(QFrame::NoFrame);
    stripScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stripScroll_->setFocusPolicy(Qt::NoFocus);
    strip_ = new WindowListStrip;
    stripScroll_->setWidget(strip_);
    mdi_ = new QMdiArea(client);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiClient = mdi_;
    setCentralWidget(client);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &FrameWindow::onSubWindowActivated);
    mdi_->viewport()->installEventFilter(this);

    statusLabel_ = new QLabel(QStringLiteral("Hi there :)"));
    statusLabel_->setFixedWidth(100);
    statusDetail_ = new QLabel;
    statusBar()->addWidget(statusLabel_);
    statusBar()->addWidget(statusDetail_, 1);
    statusPosition_ = new QLabel;
    statusBar()->addPermanentWidget(statusPosition_);
    statusBar()->setSizeGripEnabled(true);

    accelerators_ =
        new AcceleratorFilter(this, frameAcceleratorTable(), [this](int id) { command(id); });
    // A box during a batch (a file that cannot be opened, a large one) shows
    // over the views opened so far, with their titles.
    setBeforePrompting([] {
        if (frameWindow && frameWindow->inViewBatch()) {
            theFrame()->showHeldViews();
            theFrame()->showHeldTitles();
        }
    });

    resize(900, 650);
}

FrameWindow::~FrameWindow() {
    // The children go while this object can still take their signals: no
    // key, activation or close reaches a half-destroyed frame.
    delete accelerators_;
    accelerators_ = nullptr;
    disconnect(mdi_, nullptr, this, nullptr);
    mdi_->viewport()->removeEventFilter(this);
    delete takeCentralWidget();
    if (frameWindow == this) {
        frameWindow = nullptr;
        mdiClient = nullptr;
        setBeforePrompting(nullptr);
    }
}

void FrameWindow::setStatus(const std::string& label, const std::string& detail) {
    statusLabel_->setText(QString::fromUtf8(label));
    statusDetail_->setText(QString::fromUtf8(detail));
    statusView_ = activeViewWindow();
    statusOfView_ = statusView_ != nullptr;
}

void FrameWindow::setGlobalStatus(const std::string& label, const std::string& detail) {
    setStatus(label, detail);
    statusView_ = nullptr;
    statusOfView_ = false;
}

// A message about another view than the one now active (or about one that
// has closed) would mislead: it goes.
void FrameWindow::statusFollows(ViewWindow* active) {
    if (!statusOfView_ || (statusView_ && statusView_ == active))
        return;
    statusLabel_->clear();
    statusDetail_->clear();
    statusView_ = nullptr;
    statusOfView_ = false;
}

std::string FrameWindow::statusText(int part) const {
    const QLabel* label = part == 0 ? statusLabel_ : part == 1 ? statusDetail_ : statusPosition_;
    return label->text().toUtf8().toStdString();
}

void FrameWindow::showCaretPosition(long line, long column) {
    statusPosition_->setText(line < 1 ? QString()
                                      : QStringLiteral("Ln %1, Col %2").arg(line).arg(column));
}

void FrameWindow::layoutFrame() {
    QWidget* client = centralWidget();
    if (!client)
        return;
    const int width = client->width();
    int stripHeight = strip_->arrange(width);
    const int most = kWindowListRows * strip_->rowHeight();
    int shown = stripHeight;
    if (stripHeight > most) {
        // Room for the scroll bar beside the buttons.
        const int bar = stripScroll_->verticalScrollBar()->sizeHint().width();
        stripHeight = strip_->arrange(std::max(1, width - bar));
        shown = most;
    }
    strip_->resize(width, stripHeight);
    stripScroll_->setGeometry(0, 0, width, shown);
    mdi_->setGeometry(0, shown, width, std::max(0, client->height() - shown));
}

void FrameWindow::setViewMenusEnabled(bool enabled) {
    for (int position = MenuEdit; position <= MenuWindow; ++position)
        menus_.setTopLevelEnabled(position, enabled);
    for (int id : {CmdSaveAs, CmdSave, CmdClose, CmdCloseKeepInMemory, CmdOpenCopy})
        menus_.setItemEnabled(id, enabled);
}

void FrameWindow::updateWindowList() {
    if (!closingAll_)
        rebuildWindowList();
}

void FrameWindow::updateWindowListChecks() {
    if (!closingAll_)
        refreshWindowListChecks();
}

void FrameWindow::updateWindowListEntry(const DocumentRecord* record) {
    if (!closingAll_)
        refreshWindowListEntry(record);
}

ViewWindow* FrameWindow::activeViewWindow() const {
    return active_ && !active_->isDetached() ? active_.data() : nullptr;
}

std::vector<ViewWindow*> FrameWindow::activationOrder() const {
    std::vector<ViewWindow*> order;
    for (const QPointer<ViewWindow>& view : history_)
        if (view && !view->isDetached())
            order.push_back(view);
    return order;
}

void FrameWindow::putFirstInHistory(ViewWindow* view) {
    history_.erase(
        std::remove_if(history_.begin(), history_.end(),
                       [view](const QPointer<ViewWindow>& p) { return !p || p == view; }),
        history_.end());
    history_.insert(history_.begin(), view);
}

void FrameWindow::noteActivation(ViewWindow* view) {
    putFirstInHistory(view);
    if (view == active_)
        return;
    if (active_ && !active_->isDetached())
        active_->deactivated();
    active_ = view;
    statusFollows(view);
    view->activated();
}

void FrameWindow::onSubWindowActivated(QMdiSubWindow* window) {
    // While a view closes or shrinks to its title bar, the MDI area activates
    // whatever it likes; the choice is made in viewLeft instead.
    if (leaving_ > 0)
        return;
    auto* view = qobject_cast<ViewWindow*>(window);
    // Null when the frame itself loses the focus: the active view stays.
    if (!view || view->isDetached())
        return;
    noteActivation(view);
}

void FrameWindow::viewLeaving(ViewWindow*) {
    ++leaving_;
}

void FrameWindow::viewLeft(ViewWindow* view) {
    if (leaving_ > 0)
        --leaving_;
    const auto shown = [](ViewWindow* v) {
        return v && !v->isDetached() && v->isShownOrHeld() && !v->isMinimized();
    };
    if (active_ && active_ != view && shown(active_)) {
        // A view in the background went: the active one keeps the keyboard.
        if (mdi_->currentSubWindow() != active_) {
            ++leaving_;
            mdi_->setActiveSubWindow(active_);
            --leaving_;
        }
    } else {
        // The view active before this one, if it is still shown, comes back;
        // a hidden or minimised view is never chosen.
        ViewWindow* chosen = nullptr;
        for (const QPointer<ViewWindow>& candidate : history_)
            if (candidate != view && shown(candidate)) {
                chosen = candidate;
                break;
            }
        // None shown: the file active before comes forward, as its button
        // in the window list brings it, with its own active view and the
        // keyboard, so that the menus stay usable while any file is open.
        ViewWindow* other = nullptr;
        if (!chosen)
            for (const QPointer<ViewWindow>& candidate : history_)
                if (candidate && candidate != view && !candidate->isDetached() &&
                    candidate->record() && candidate->record() != view->record()) {
                    other = candidate;
                    break;
                }
        if (other) {
            // Once the view has finished shrinking or closing: the area's own
            // work on it would otherwise undo the choice.
            QMetaObject::invokeMethod(
                this, [this, other = QPointer<ViewWindow>(other)] { bringFileForward(other); },
                Qt::QueuedConnection);
        }
        if (chosen) {
            mdi_->setActiveSubWindow(chosen);
            noteActivation(chosen);
            chosen->editor()->setFocus();
        } else {
            if (active_ && !active_->isDetached())
                active_->deactivated();
            active_ = nullptr;
            statusFollows(nullptr);
            ++leaving_;
            mdi_->setActiveSubWindow(nullptr);
            --leaving_;
            setViewMenusEnabled(false);
            mdi_->setFocus();
        }
    }
    updateWindowList();
}

void FrameWindow::bringFileForward(ViewWindow* view) {
    if (!view || view->isDetached() || !view->record())
        return;
    if (activeViewWindow())
        return; // the user has chosen meanwhile
    DocumentRecord* file = view->record();
    if (file->windowNumber < 0)
        rebuildWindowList();
    selectWindowListEntry(file->windowNumber);
    ViewWindow* chosen = file->lastView && !file->lastView->isDetached() &&
                                 std::find(ViewTable.begin(), ViewTable.end(), file->lastView) !=
                                     ViewTable.end()
                             ? file->lastView
                             : view;
    mdi_->setActiveSubWindow(chosen);
    noteActivation(chosen);
    chosen->editor()->setFocus();
    updateWindowList();
}

void FrameWindow::beginViewBatch() {
    if (batchDepth_++ == 0)
        setViewsCountForPlacing(false);
}

void FrameWindow::setViewsCountForPlacing(bool count) {
    // The MDI area finds a new sub-window the place that overlaps the
    // fewest others that have been moved, each time one is added; the view
    // then takes its own place anyway. While a batch adds views, none
    // counts as moved, so that the area's search finds nothing to weigh.
    for (ViewWindow* view : ViewTable)
        if (view)
            view->setAttribute(Qt::WA_Moved, count);
}

void FrameWindow::endViewBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0)
        return;
    setViewsCountForPlacing(true);
    // Each view takes its share of the area once, at the area's final size
    // (the window list may have taken rows meanwhile).
    if (areaBehind_ || areaResized_)
        followArea();
    areaResized_ = false;
    // Shown once placed: hidden, they took their places without being laid
    // out at each.
    showHeldViews();
    if (areaBehind_) {
        areaBehind_ = false;
        // The MDI area, the menus, the list's checks and the keyboard catch up
        // with the active view.
        ViewWindow* view = activeViewWindow();
        if (view && view->isVisible() && !view->isMinimized()) {
            mdi_->setActiveSubWindow(view);
            view->activated();
        }
    }
    // Stacked as opening them one by one would have: each above the views
    // before it, as each would have been activated in turn, and the active
    // view on top.
    if (const auto opened = std::exchange(batchViews_, {}); !opened.empty()) {
        for (const QPointer<ViewWindow>& view : opened)
            if (view && !view->isDetached())
                view->raise();
        if (ViewWindow* view = activeViewWindow())
            view->raise();
    }
    showHeldTitles();
}

void FrameWindow::showHeldViews() {
    // The area works out its scroll bars once the views are all shown rather
    // than as each one shows; should that change the area's size, the views
    // follow it once, after.
    showingHeld_ = true;
    withScrollBarsHeld([] {
        for (ViewWindow* view : ViewTable)
            if (view)
                view->showHeld();
    });
    showingHeld_ = false;
    if (std::exchange(areaResized_, false))
        followArea();
}

void FrameWindow::showHeldTitles() {
    // The layouts the batch asked for go first, while the titles are held:
    // each one works out the title bar's regions again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (ViewWindow* view : ViewTable)
        if (view)
            view->showHeldTitle();
}

void FrameWindow::activateInBatch(ViewWindow* view) {
    // Which view is active, and the order of activations, for now: the rest
    // once for the last view of the batch, as it ends. The view active
    // before keeps the menus it set until then; no command can reach them
    // meanwhile.
    putFirstInHistory(view);
    active_ = view;
    statusFollows(view);
    areaBehind_ = true;
    batchViews_.emplace_back(view);
}

bool FrameWindow::saveBeforeClose(ViewWindow* view) {
    return saveFile(view, view->record()->path.empty() ? 1 : 0) != 0;
}

bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
    // Views that fill the area, or their share of it, keep doing so as the
    // area changes size (the frame resized, the window list taking a row,
    // scroll bars coming or going).
    if (watched == mdi_->viewport() && event->type() == QEvent::Resize) {
        if (batchDepth_ > 0 || showingHeld_)
            areaResized_ = true;
        else if (followingArea_)
            areaChangedWhileFollowing_ = true;
        else
            followArea();
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrameWindow::followArea() {
    // The area works out its scroll bars once, after the last view moved,
    // rather than over every view at each one. Should they come or go then,
    // the views follow the area's new size once more.
    followingArea_ = true;
    withScrollBarsHeld([this] { placeViewsInArea(); });
    followingArea_ = false;
    if (std::exchange(areaChangedWhileFollowing_, false))
        placeViewsInArea();
}

template <typename Work> void FrameWindow::withScrollBarsHeld(Work work) {
    // With both scroll bars off the area does not weigh its views at each
    // change; it does once, as they come back.
    const Qt::ScrollBarPolicy across = mdi_->horizontalScrollBarPolicy();
    const Qt::ScrollBarPolicy down = mdi_->verticalScrollBarPolicy();
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    work();
    mdi_->setHorizontalScrollBarPolicy(across);
    mdi_->setVerticalScrollBarPolicy(down);
}

void FrameWindow::placeViewsInArea() {
    const QSize area = mdi_->viewport()->size();
    // From the top of the stack down: a view whose new place the views
    // above it cover entirely is out of sight.
    QRegion above;
    const QList<QMdiSubWindow*> stacked = mdi_->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it) {
        auto* view = qobject_cast<ViewWindow*>(*it);
        if (!view)
            continue;
        const QRect place = view->placeInArea(area);
        const bool covered = (QRegion(place) - above).isEmpty();
        if (view->isVisible())
            above += place;
        view->followArea(area, covered);
    }
}

void FrameWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    // Active, the window has its frame from the window manager.
    if (std::exchange(fitWhenFramed_, false))
        fitOnScreen();
    if (ViewWindow* view = activeView())
        view->activated();
    // Back at the front: files another program changed meanwhile are told
    // of once the activation is through.
    QMetaObject::invokeMethod(
        this, [] { checkFilesChangedOnDisk(); }, Qt::QueuedConnection);
}

bool FrameWindow::closeAllViews() {
    closingAll_ = true;
    bool allClosed = true;
    for (int slot = 0; slot < kViewSlots; ++slot) {
        ViewWindow* view = ViewTable[slot];
        if (!view)
            continue;
        view->close();
        if (ViewTable[slot] == view) {
            allClosed = false; // the user kept this one: the rest stay as they are
            break;
        }
    }
    closingAll_ = false;
    rebuildWindowList();
    return allClosed;
}

bool FrameWindow::settleUnsavedFiles() {
    // The files with unsaved changes, each through its first view.
    std::vector<ViewWindow*> unsaved;
    std::vector<const DocumentRecord*> seen;
    for (ViewWindow* view : ViewTable) {
        const DocumentRecord* file = view ? view->record() : nullptr;
        if (!file || !file->modified || std::find(seen.begin(), seen.end(), file) != seen.end())
            continue;
        seen.push_back(file);
        unsaved.push_back(view);
    }
    // One file: its view asks as it closes, as closing it alone would.
    if (unsaved.size() < 2)
        return true;

    constexpr size_t kMostNamed = 15;
    std::string text =
        "Save changes to these " + std::to_string(unsaved.size()) + " files before closing?\n";
    for (size_t i = 0; i < unsaved.size() && i < kMostNamed; ++i) {
        const std::string& path = unsaved[i]->record()->path;
        text += "\n" + (path.empty() ? std::string("[Untitled]") : path);
    }
    if (unsaved.size() > kMostNamed)
        text += "\n... and " + std::to_string(unsaved.size() - kMostNamed) + " more";
    MessageBox box;
    box.text = text;
    box.caption = "Quillet32";
    box.icon = BoxIcon::Question;
    box.buttons = BoxButtons::YesNoCancel;
    box.yesLabel = "Save All";
    box.noLabel = "Discard All";
    box.defaultButton = BoxAnswer::Yes;
    box.owner = this;
    switch (prompter().message(box)) {
    case BoxAnswer::Yes:
        // In table order; an untitled file asks for its name. The first
        // that is not saved stops the quit with everything still open.
        for (ViewWindow* view : unsaved) {
            if (!view->record() || !view->record()->modified)
                continue;
            if (saveFile(view, view->record()->path.empty() ? 1 : 0) == 0)
                return false;
        }
        return true;
    case BoxAnswer::No:
        // Closed as if each view's own question had been answered No: their
        // journals go with them.
        for (ViewWindow* view : unsaved)
            if (view->record())
                view->record()->modified = 0;
        return true;
    default:
        return false;
    }
}

void FrameWindow::closeEvent(QCloseEvent* event) {
    if (settleUnsavedFiles() && closeAllViews()) {
        writeSetting(kGeometryKey, saveGeometry());
        event->accept();
    } else {
        event->ignore();
    }
}

void FrameWindow::restoreStoredGeometry() {
    // Anything the toolkit cannot read back leaves the default size; so does
    // a place kept on a screen of another width (it refuses those: another
    // scale, another monitor), and a place on a screen that is gone it moves
    // onto one that is there.
    const QByteArray stored = readSetting(kGeometryKey);
    if (!stored.isEmpty())
        restoreGeometry(stored);
    // Kept or default, the frame fits the screen it opens on.
    fitOnScreen();
    fitWhenFramed_ = !isVisible();
}

QRect fitWindowInto(const QRect& window, const QMargins& frame, const QRect& available,
                    const QSize& smallest) {
    QRect fitted = window;
    const QSize room = available.marginsRemoved(frame).size();
    fitted.setSize(window.size().boundedTo(room).expandedTo(smallest));
    // Each edge inside the available area, the left and top ones first
    // should the window still be larger than it.
    const int right = available.right() - frame.right() - fitted.width() + 1;
    const int bottom = available.bottom() - frame.bottom() - fitted.height() + 1;
    fitted.moveLeft(std::max(std::min(fitted.left(), right), available.left() + frame.left()));
    fitted.moveTop(std::max(std::min(fitted.top(), bottom), available.top() + frame.top()));
    return fitted;
}

void FrameWindow::fitOnScreen() {
    if (isMaximized() || isFullScreen())
        return;
    const QRect window = geometry();
    QScreen* screen = QGuiApplication::screenAt(window.center());
    if (!screen)
        screen = this->screen();
    if (!screen)
        return;
    const QRect outer = frameGeometry();
    QMargins frame(window.left() - outer.left(), window.top() - outer.top(),
                   outer.right() - window.right(), outer.bottom() - window.bottom());
    // Not framed yet: a title bar above it at least.
    if (!isVisible() && frame.isNull())
        frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const QRect fitted = fitWindowInto(window, frame, screen->availableGeometry(), minimumSize());
    if (fitted != window)
        setGeometry(fitted);
}

void FrameWindow::fillRecentFiles() {
    QMenu* menu = menus_.submenu(CmdRecentFiles);
    if (!menu)
        return;
    menu->clear();
    recentShown_ = recentFiles();
    if (recentShown_.empty()) {
        menu->addAction(QStringLiteral("(Empty)"))->setEnabled(false);
        return;
    }
    for (std::size_t i = 0; i < recentShown_.size(); ++i) {
        QString text = QFile::decodeName(QByteArray::fromStdString(recentShown_[i]));
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        text = (i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("1&0 ")) + text;
        const int id = CmdRecentFileFirst + static_cast<int>(i);
        connect(menu->addAction(text), &QAction::triggered, this, [this, id] { command(id); });
    }
}

void FrameWindow::zoom(int percent) {
    menus_.uncheckMenuItem(CmdZoomFirst + zoomPercent);
    zoomPercent = percent;
    menus_.checkMenuItem(CmdZoomFirst + percent);
    for (ViewWindow* view : ViewTable)
        if (view)
            setupLanguage(view);
}

void FrameWindow::stepZoom(int steps) {
    // The menu's choices, smallest first.
    std::vector<int> choices;
    for (const MenuEntry& entry : frameMenuTable())
        if (entry.kind == MenuEntry::Item && entry.id >= CmdZoomFirst && entry.id <= CmdZoomLast)
            choices.push_back(entry.id - CmdZoomFirst);
    std::sort(choices.begin(), choices.end());
    if (choices.empty() || steps == 0)
        return;
    // Up: the first choice above the zoom is one step; down: the first below.
    long index = steps > 0 ? std::upper_bound(choices.begin(), choices.end(), zoomPercent) -
                                 choices.begin() + (steps - 1)
                           : std::lower_bound(choices.begin(), choices.end(), zoomPercent) -
                                 choices.begin() + steps;
    index = std::clamp<long>(index, 0, static_cast<long>(choices.size()) - 1);
    const int percent = choices[static_cast<size_t>(index)];
    if (percent != zoomPercent)
        command(CmdZoomFirst + percent);
}

namespace {

// Each tiled view shows at least this much of its text, in its own font.
constexpr int kTileColumns = 20;
constexpr int kTileLines = 5;

std::string countOf(size_t n, const char* thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

} // namespace

void FrameWindow::tile(bool sideBySide) {
    std::vector<ViewWindow*> windows;
    for (ViewWindow* view : ViewTable)
        if (view && view->isVisible() && !view->isMinimized())
            windows.push_back(view);
    if (windows.empty())
        return;
    const auto shareOf = [sideBySide](size_t i, size_t n) {
        const double from = static_cast<double>(i) / static_cast<double>(n);
        const double to = static_cast<double>(i + 1) / static_cast<double>(n);
        return sideBySide ? QRectF(from, 0, to - from, 1) : QRectF(0, from, 1, to - from);
    };
    const QSize area = mdi_->viewport()->size();
    const auto readable = [&](const std::vector<ViewWindow*>& views) {
        for (size_t i = 0; i < views.size(); ++i) {
            const QSize place = shareRect(shareOf(i, views.size()), area).size();
            const QSize least = views[i]->readableSize(kTileColumns, kTileLines);
            if (place.width() < least.width() || place.height() < least.height())
                return false;
        }
        return true;
    };
    const std::string tooSmall = " would be smaller than " + std::to_string(kTileColumns) +
                                 " columns by " + std::to_string(kTileLines) + " lines";

    // Too many to read side by side: the active file's views alone, over
    // the others.
    std::vector<ViewWindow*> tiled = windows;
    bool onlyActiveFile = false;
    if (!readable(windows)) {
        ViewWindow* active = activeViewWindow();
        const DocumentRecord* file = active ? active->record() : nullptr;
        std::vector<ViewWindow*> own;
        for (ViewWindow* view : windows)
            if (file && view->record() == file)
                own.push_back(view);
        const std::string name = !file               ? std::string()
                                 : file->path.empty() ? std::string("[Untitled]")
                                                      : file->path.substr(file->path.rfind('/') + 1);
        if (own.empty() || own.size() == windows.size()) {
            setStatus("Tile...", "Too many views to tile: " + countOf(windows.size(), "view") +
                                     tooSmall);
            return;
        }
        if (!readable(own)) {
            setStatus("Tile...", "Too many views to tile: even the " +
                                     countOf(own.size(), "view") + " of " + name + tooSmall);
            return;
        }
        setStatus("Tile...", "Tiled only the views of " + name + ": " +
                                 countOf(windows.size(), "view") + tooSmall);
        tiled = std::move(own);
        onlyActiveFile = true;
    }
    for (size_t i = 0; i < tiled.size(); ++i) {
        ViewWindow* w = tiled[i];
        if (w->isMaximized())
            w->showNormal();
        w->setAreaShare(shareOf(i, tiled.size()));
        if (onlyActiveFile)
            w->raise();
    }
    if (onlyActiveFile)
        if (ViewWindow* view = activeViewWindow()) {
            view->raise();
            view->editor()->setFocus();
        }
}

void FrameWindow::cascade() {
    // Least recently active first, so that the active view ends on top.
    std::vector<ViewWindow*> windows;
    for (ViewWindow* view : activationOrder())
        if (view->isVisible() && !view->isMinimized())
            windows.insert(windows.begin(), view);
    for (ViewWindow* view : ViewTable) // shown views never activated yet go first
        if (view && view->isVisible() && !view->isMinimized() &&
            std::find(windows.begin(), windows.end(), view) == windows.end())
            windows.insert(windows.begin(), view);
    const QSize area = mdi_->viewport()->size();
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        ViewWindow* w = windows[static_cast<size_t>(i)];
        if (w->isMaximized())
            w->showNormal();
        w->setGeometry(cascadedGeometry(w, area, i, count));
        w->raise();
    }
    if (ViewWindow* view = activeViewWindow())
        view->editor()->setFocus();
}

void FrameWindow::command(int id) {
    if (id >= CmdWindowListFirst && id <= CmdWindowListLast) {
        selectWindowListEntry(id - CmdWindowListFirst);
        return;
    }
    if (id >= CmdRecentFileFirst && id <= CmdRecentFileLast) {
        const auto index = static_cast<std::size_t>(id - CmdRecentFileFirst);
        if (index < recentShown_.size()) {
            const std::string path = recentShown_[index];
            openRecentFile(path);
            rebuildWindowList();
        }
        return;
    }
    if (id >= CmdZoomFirst && id <= CmdZoomLast) {
        zoom(id - CmdZoomFirst);
        return;
    }
    if (id >= CmdWindowMenuFirst) {
        chooseWindowMenuEntry(id - CmdWindowMenuFirst);
        return;
    }
    switch (id) {
    case CmdExit:
        close();
        return;
    case CmdNew: {
        ViewWindow* view = createView(QRectF(0, 0, 1, 1));
        rebuildWindowList();
        if (view)
            view->setAreaShare(QRectF(0, 0, 1, 1));
        return;
    }
    case CmdOpen:
        showOpenDialog();
        rebuildWindowList();
        return;
    case CmdCascade:
        cascade();
        return;
    case CmdTileVertical:
        tile(true);
        return;
    case CmdTileHorizontal:
        tile(false);
        return;
    case CmdOpenCopy:
        if (ViewWindow* view = activeView())
            if (openCopy(view))
                setupLanguage(activeView());
        return;
    case CmdCloseKeepInMemory:
        // Esc stops a search over the open files, closes its list, or
        // drops a view the list opened and goes back to the list.
        if (!escapeFromResults())
            closeButKeepInMemory();
        return;
    case CmdLoadSession:
        loadSession();
        rebuildWindowList();
        return;
    case CmdSaveSession:
        saveSession();
        rebuildWindowList();
        return;
    case CmdClose:
        if (ViewWindow* view = activeView())
            view->close();
        return;
    case CmdAbout:
        about();
        return;
    case CmdMoreWindows:
        chooseFromMoreWindows();
        return;
    default:
        break;
    }
    runViewCommand(activeView(), id);
}

void FrameWindow::about() {
    AboutBox box(this);
    prompter().runDialog(box);
}

} // namespace q32
