#include "app/frame_window.h"

#include "app/about_box.h"
#include "app/commands.h"
#include "app/menu_table.h"
#include "app/window_list.h"
#include "files/open_file.h"
#include "files/session.h"
#include "languages/language_setup.h"
#include "platform/prompter.h"
#include "views/document_record.h"
#include "views/view_navigation.h"
#include "views/view_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace q32 {
namespace {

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
    setWindowIcon(QIcon(QStringLiteral(":/quillet32.svg")));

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

    auto* client = new FrameClient(this);
    strip_ = new WindowListStrip(client);
    mdi_ = new QMdiArea(client);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiClient = mdi_;
    setCentralWidget(client);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &FrameWindow::onSubWindowActivated);

    statusLabel_ = new QLabel(QStringLiteral("Hi there :)"));
    statusLabel_->setFixedWidth(100);
    statusDetail_ = new QLabel;
    statusBar()->addWidget(statusLabel_);
    statusBar()->addWidget(statusDetail_, 1);
    statusBar()->setSizeGripEnabled(true);

    accelerators_ =
        new AcceleratorFilter(this, frameAcceleratorTable(), [this](int id) { command(id); });

    resize(900, 650);
}

FrameWindow::~FrameWindow() {
    // The children go while this object can still take their signals: no
    // key, activation or close reaches a half-destroyed frame.
    delete accelerators_;
    accelerators_ = nullptr;
    disconnect(mdi_, nullptr, this, nullptr);
    delete takeCentralWidget();
    if (frameWindow == this) {
        frameWindow = nullptr;
        mdiClient = nullptr;
    }
}

void FrameWindow::setStatus(const std::string& label, const std::string& detail) {
    statusLabel_->setText(QString::fromUtf8(label));
    statusDetail_->setText(QString::fromUtf8(detail));
}

std::string FrameWindow::statusText(int part) const {
    return (part == 0 ? statusLabel_ : statusDetail_)->text().toUtf8().toStdString();
}

void FrameWindow::layoutFrame() {
    QWidget* client = centralWidget();
    if (!client)
        return;
    const int width = client->width();
    const int stripHeight = strip_->arrange(width);
    strip_->setGeometry(0, 0, width, stripHeight);
    mdi_->setGeometry(0, stripHeight, width, std::max(0, client->height() - stripHeight));
}

void FrameWindow::setViewMenusEnabled(bool enabled) {
    for (int position = MenuEdit; position <= MenuWindow; ++position)
        menus_.setTopLevelEnabled(position, enabled);
    for (int id : {CmdSaveAs, CmdSave, CmdClose, CmdCloseKeepInMemory, CmdOpenCopy})
        menus_.setItemEnabled(id, enabled);
}

void FrameWindow::viewClosed(ViewWindow* view) {
    if (lastActivated_ == view) {
        lastActivated_ = nullptr;
        setViewMenusEnabled(false);
    }
}

void FrameWindow::onSubWindowActivated(QMdiSubWindow* window) {
    auto* view = qobject_cast<ViewWindow*>(window);
    if (!view || view->isDetached() || view == lastActivated_)
        return;
    if (lastActivated_ && !lastActivated_->isDetached())
        lastActivated_->deactivated();
    lastActivated_ = view;
    view->activated();
}

void FrameWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        if (ViewWindow* view = activeView())
            view->activated();
}

bool FrameWindow::closeAllViews() {
    for (int slot = 0; slot < kViewSlots; ++slot) {
        ViewWindow* view = ViewTable[slot];
        if (!view)
            continue;
        view->close();
        if (ViewTable[slot] == view)
            return false; // the user kept this one: the rest stay as they are
    }
    return true;
}

void FrameWindow::closeEvent(QCloseEvent* event) {
    if (closeAllViews())
        event->accept();
    else
        event->ignore();
}

void FrameWindow::zoom(int percent) {
    menus_.uncheckMenuItem(CmdZoomFirst + zoomPercent);
    zoomPercent = percent;
    menus_.checkMenuItem(CmdZoomFirst + percent);
    for (ViewWindow* view : ViewTable)
        if (view)
            setupLanguage(view);
}

void FrameWindow::tile(bool sideBySide) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    if (windows.isEmpty())
        return;
    const QSize area = mdi_->viewport()->size();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized())
            w->showNormal();
        if (sideBySide) {
            const int x0 = area.width() * i / n, x1 = area.width() * (i + 1) / n;
            w->setGeometry(x0, 0, x1 - x0, area.height());
        } else {
            const int y0 = area.height() * i / n, y1 = area.height() * (i + 1) / n;
            w->setGeometry(0, y0, area.width(), y1 - y0);
        }
    }
}

void FrameWindow::command(int id) {
    if (id >= CmdWindowListFirst && id <= CmdWindowListLast) {
        selectWindowListEntry(id - CmdWindowListFirst);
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
        ViewWindow* view = createView();
        rebuildWindowList();
        if (view)
            view->setGeometry(QRect(QPoint(0, 0), mdi_->viewport()->size()));
        return;
    }
    case CmdOpen:
        showOpenDialog();
        rebuildWindowList();
        return;
    case CmdCascade:
        mdi_->cascadeSubWindows();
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
        rebuildWindowList();
        return;
    case CmdAbout:
        about();
        return;
    default:
        break;
    }
    if (ViewWindow* view = activeView())
        view->command(id);
}

void FrameWindow::about() {
    AboutBox box(this);
    prompter().runDialog(box);
}

} // namespace q32
