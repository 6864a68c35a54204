#include "views/view_window.h"

#include "platform/menu_bar.h"
#include "platform/prompter.h"
#include "views/commands.h"
#include "views/frame_services.h"
#include "views/typing_aids.h"

#include <QCloseEvent>
#include <QFile>
#include <QMdiArea>
#include <QStyle>

#include <algorithm>
#include <string>

namespace q32 {

ViewWindow::ViewWindow(QMdiArea* area) : QMdiSubWindow(area ? area->viewport() : nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    if (area)
        area->addSubWindow(this);
    editor_ = new Editor(this);
    setWidget(editor_);

    // Line-number margin at least as wide as "_99999" in the line-number style.
    editor_->fitLineNumberMargin(true);
    editor_->setTabWidth(tabWidth);

    record_ = new DocumentRecord;
    record_->editorDocument = editor_->docPointer();
    record_->lastView = this;

    editor_->clearAll();
    editor_->emptyUndoBuffer();
    editor_->setSavePoint();
    // A new file's lines end in LF; opening a file makes them follow its own.
    editor_->setEolMode(QsciScintillaBase::SC_EOL_LF);

    // The title goes on once the view is in its place (see createView).
    caption_ = "[Untitled]";

    connect(editor_, &QsciScintillaBase::SCN_SAVEPOINTREACHED, this, [this] { onSavePoint(true); });
    connect(editor_, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this, [this] { onSavePoint(false); });
    connect(editor_, &QsciScintillaBase::SCN_CHARADDED, this, &ViewWindow::onCharAdded);
    connect(editor_, &Editor::zoomWheeled, this, [](int steps) {
        if (frameWindow)
            frameWindow->stepZoom(steps);
    });
    connect(editor_, &QsciScintillaBase::SCN_UPDATEUI, this, &ViewWindow::onUpdateUi);
    // Each view counts the changes to its document as the component is
    // about to make them: the cheap events, given before its own handling.
    editor_->setCountingTextChanges(true);
    connect(editor_, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char*, int, int, int, int, int, int, int) {
                if (record_ && (type & (QsciScintillaBase::SC_MOD_BEFOREINSERT |
                                        QsciScintillaBase::SC_MOD_BEFOREDELETE)))
                    ++record_->textChanges;
            });
    connect(editor_, &QsciScintillaBase::SCN_CALLTIPCLICK, this,
            [this](int) { editor_->send(QsciScintillaBase::SCI_CALLTIPCANCEL); });
}

ViewWindow::~ViewWindow() {
    detach();
}

void ViewWindow::setCaption(const std::string& bytes) {
    caption_ = bytes;
    showTitle();
}

void ViewWindow::showTitle() {
    if (titleHeld_)
        return;
    // A minimised view is a title bar: its file's name says more there than
    // the start of a long path.
    const std::string shown = isMinimized() ? caption_.substr(caption_.rfind('/') + 1) : caption_;
    setWindowTitle(QFile::decodeName(QByteArray::fromStdString(shown)));
}

void ViewWindow::showHeld() {
    if (!showHeld_)
        return;
    showHeld_ = false;
    if (detached_ || isVisible())
        return;
    // Shown disabled: the sub-window activates itself as its editor
    // shows, unless it is disabled. The frame makes a view active.
    setEnabled(false);
    show();
    setEnabled(true);
}

void ViewWindow::showHeldTitle() {
    if (!titleHeld_)
        return;
    titleHeld_ = false;
    showTitle();
}

void ViewWindow::setAreaShare(const QRectF& share) {
    share_ = share;
    shareGeometry_ = QRect();
    // In a batch the frame places every view as the batch ends, once the
    // area has its final size.
    if (mdiArea() && !(frameWindow && frameWindow->inViewBatch()))
        followArea(mdiArea()->viewport()->size());
}

void ViewWindow::followArea(const QSize& area, bool covered) {
    if (!share_ || isMinimized() || isMaximized())
        return;
    // Moved or sized by the user (or by another command) since: it keeps
    // its own place from now on.
    if (shareGeometry_.isValid() && geometry() != shareGeometry_) {
        share_.reset();
        return;
    }
    shareGeometry_ = shareRect(*share_, area);
    resizingCovered_ = covered;
    setGeometry(shareGeometry_);
    resizingCovered_ = false;
}

QRect ViewWindow::placeInArea(const QSize& area) const {
    if (!share_ || isMinimized() || isMaximized() ||
        (shareGeometry_.isValid() && geometry() != shareGeometry_))
        return geometry();
    return shareRect(*share_, area);
}

void ViewWindow::resizeEvent(QResizeEvent* event) {
    if (resizingCovered_) {
        // The editor inside has followed already (the layout does that
        // before this event); the title bar waits for the next paint.
        titleBarBehind_ = true;
        return;
    }
    titleBarBehind_ = false;
    QMdiSubWindow::resizeEvent(event);
}

void ViewWindow::paintEvent(QPaintEvent* event) {
    if (titleBarBehind_) {
        titleBarBehind_ = false;
        QResizeEvent resized(size(), size());
        QMdiSubWindow::resizeEvent(&resized);
    }
    QMdiSubWindow::paintEvent(event);
}

void ViewWindow::detach() {
    if (detached_)
        return;
    detached_ = true;
    releaseDocumentRecord(this);
    freeViewSlots(this);
    if (targetView == this)
        targetView = nullptr;
}

bool ViewWindow::confirmClose() {
    if (!record_ || !record_->modified || record_->viewCount > 1)
        return true;
    MessageBox box;
    box.text = "Save changes to \"" + record_->path + "\" before closing?";
    box.caption = "Quillet32";
    box.icon = BoxIcon::Question;
    box.buttons = BoxButtons::YesNoCancel;
    box.owner = frameOwner();
    switch (prompter().message(box)) {
    case BoxAnswer::Yes:
        return frameWindow && frameWindow->saveBeforeClose(this);
    case BoxAnswer::No:
        return true;
    default:
        return false;
    }
}

void ViewWindow::closeEvent(QCloseEvent* event) {
    if (detached_) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    if (frameWindow)
        frameWindow->viewLeaving(this);
    detach();
    QMdiSubWindow::closeEvent(event);
    // Hidden now rather than after this returns, so that the view active
    // before this one is chosen while the user still waits on the close.
    hide();
    if (frameWindow)
        frameWindow->viewLeft(this);
}

void ViewWindow::changeEvent(QEvent* event) {
    QMdiSubWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool minimized = isMinimized();
    showTitle();
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (minimized && !(change->oldState() & Qt::WindowMinimized) && !detached_ && frameWindow)
        frameWindow->viewLeft(this);
}

void ViewWindow::onSavePoint(bool reached) {
    if (!record_)
        return;
    record_->modified = reached ? 0 : 1;
    refreshMenuState(this);
    if (frameWindow)
        frameWindow->updateWindowListEntry(record_);
}

void ViewWindow::onCharAdded(int ch) {
    if (ch == '"' || ch == '\'')
        showStringLength(this);
    // Enter adds its line end a character at a time: the last one counts.
    if (ch == '\n' || (ch == '\r' && editor_->eolMode() == QsciScintillaBase::SC_EOL_CR))
        autoIndentNewLine(this);
}

void ViewWindow::onUpdateUi(int) {
    editor_->fitLineNumberMargin();
    highlightBraces(this);
    showCaretPosition();
}

void ViewWindow::showCaretPosition() {
    if (!frameWindow || detached_ || frameWindow->activeViewWindow() != this)
        return;
    const long caret = editor_->currentPos();
    frameWindow->showCaretPosition(editor_->lineFromPosition(caret) + 1,
                                   editor_->characterColumn(caret));
}

void ViewWindow::activated() {
    if (detached_)
        return;
    // In a batch the keyboard follows when the MDI area activates the view:
    // taking it now would have the area activate this view at once.
    if (!frameWindow || !frameWindow->inViewBatch())
        editor_->setFocus();
    if (record_)
        record_->lastView = this;
    if (frameWindow) {
        frameWindow->updateWindowListChecks();
        frameWindow->setViewMenusEnabled(true);
    }
    refreshMenuState(this);
    showCaretPosition();
}

void ViewWindow::deactivated() {
    if (frameWindow) {
        frameWindow->setViewMenusEnabled(false);
        if (!frameWindow->activeViewWindow())
            frameWindow->showCaretPosition(0, 0);
    }
    if (!detached_)
        refreshMenuState(this);
}

ViewWindow* createView(std::optional<QRectF> share) {
    if (!mdiClient)
        return nullptr;
    if (freeViewSlotCount() == 0) {
        // A view outside the table would be closed on exit without a
        // question; refuse it instead.
        showWarning("Too many windows are open. Close one before opening another.", frameOwner());
        return nullptr;
    }
    auto* view = new ViewWindow(mdiClient);
    takeViewSlot(view);

    // Placed before it is shown: the area would otherwise look for a place
    // that overlaps the fewest of all the other views.
    const QRect client = mdiClient->viewport()->rect();
    if (pendingViewTop != 0 && pendingViewTop < client.height()) {
        view->setGeometry(0, pendingViewTop, client.width(), client.height() - pendingViewTop);
    } else if (share) {
        // Where its share will put it: shown there, it is not laid out
        // again at another size.
        view->setGeometry(shareRect(*share, client.size()));
    } else {
        // The next cascaded place among the views already shown, at a size
        // that leaves most of the area to the text.
        int shown = 0;
        for (ViewWindow* other : ViewTable)
            shown +=
                other && other != view && other->isShownOrHeld() && !other->isMinimized() ? 1 : 0;
        view->setGeometry(cascadedGeometry(view, client.size(), shown, shown + 1));
    }
    pendingViewTop = 0;

    // Without a title until it is shown: while the view is placed and shown
    // the sub-window lays out its title bar a dozen times, eliding the title
    // each time. In a batch, hidden until the batch is through (see
    // holdForBatch).
    if (frameWindow && frameWindow->inViewBatch()) {
        // Not counted as moved while the batch runs: the frame sets it again
        // as the batch ends, and the MDI area weighs no views meanwhile.
        view->setAttribute(Qt::WA_Moved, false);
        view->holdForBatch();
        frameWindow->activateInBatch(view);
    } else {
        view->show();
        mdiClient->setActiveSubWindow(view);
    }
    view->setCaption(view->caption());
    if (viewLifeHooks.viewCreated)
        viewLifeHooks.viewCreated(view);
    return view;
}

ViewBatch::ViewBatch() : frame_(frameWindow) {
    if (frame_)
        frame_->beginViewBatch();
}

ViewBatch::~ViewBatch() {
    // A frame that went meanwhile has nothing left to activate.
    if (frame_ && frame_ == frameWindow)
        frame_->endViewBatch();
}

QSize ViewWindow::readableSize(int columns, int lines) const {
    // Around the editor: the title bar and the frame, as a view not
    // maximised has them.
    QSize around = size() - editor_->size();
    if (isMaximized() || isMinimized()) {
        const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
        const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        around = QSize(2 * frame, title + frame);
    }
    // Around the text in the editor: its scroll bars, its margins (line
    // numbers, markers) and the blank strips beside the text.
    const QWidget* text = editor_->viewport();
    long margins = editor_->send(QsciScintillaBase::SCI_GETMARGINLEFT) +
                   editor_->send(QsciScintillaBase::SCI_GETMARGINRIGHT);
    const long count = editor_->send(QsciScintillaBase::SCI_GETMARGINS);
    for (int margin = 0; margin < count; ++margin)
        margins += editor_->marginWidth(margin);
    const int width = around.width() + editor_->width() - text->width() + static_cast<int>(margins) +
                      static_cast<int>(editor_->textWidth(
                          QsciScintillaBase::STYLE_DEFAULT,
                          std::string(static_cast<size_t>(std::max(0, columns)), 'n').c_str()));
    const int height = around.height() + editor_->height() - text->height() +
                       lines * static_cast<int>(editor_->textHeight(0));
    return QSize(width, height);
}

QRect shareRect(const QRectF& share, const QSize& area) {
    const int left = static_cast<int>(share.left() * area.width() + 0.5);
    const int top = static_cast<int>(share.top() * area.height() + 0.5);
    const int right = static_cast<int>(share.right() * area.width() + 0.5);
    const int bottom = static_cast<int>(share.bottom() * area.height() + 0.5);
    return QRect(left, top, right - left, bottom - top);
}

QRect cascadedGeometry(const QWidget* window, const QSize& area, int index, int count) {
    const int step =
        std::max(8, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
    // Large views however many there are: a quarter of the area at most goes
    // to the cascade's steps.
    const int spread = std::min(count - 1, std::max(0, area.height() / 4 / step));
    const int width = std::max(area.width() - spread * step, area.width() * 3 / 4);
    const int height = std::max(area.height() - spread * step, area.height() * 3 / 4);
    const int places =
        std::max(1, std::min((area.width() - width) / step, (area.height() - height) / step) + 1);
    const int offset = (index % places) * step;
    return QRect(offset, offset, width, height);
}

void refreshMenuState(ViewWindow* view) {
    if (!frameWindow || !view || !view->editor())
        return;
    MenuBar& menus = frameWindow->menus();
    Editor* e = view->editor();
    menus.setItemEnabled(CmdSave, view->record() && view->record()->modified);
    menus.setItemEnabled(CmdUndo, e->canUndo());
    menus.setItemEnabled(CmdRedo, e->canRedo());
    menus.setItemEnabled(CmdPaste, e->canPaste());
    if (e->readOnly())
        menus.checkMenuItem(CmdReadOnly);
    else
        menus.uncheckMenuItem(CmdReadOnly);
    if (e->wrapMode() == 1)
        menus.checkMenuItem(CmdWrapLines);
    else
        menus.uncheckMenuItem(CmdWrapLines);
}

} // namespace q32
