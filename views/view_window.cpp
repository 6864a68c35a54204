#include "views/view_window.h"

#include "app/commands.h"
#include "app/frame_window.h"
#include "app/window_list.h"
#include "files/save_file.h"
#include "languages/language_setup.h"
#include "platform/prompter.h"
#include "views/typing_aids.h"
#include "views/view_navigation.h"

#include <QCloseEvent>
#include <QFile>
#include <QMdiArea>

namespace q32 {

ViewWindow::ViewWindow() {
    setAttribute(Qt::WA_DeleteOnClose);
    editor_ = new Editor(this);
    setWidget(editor_);

    // Line-number margin as wide as "_99999" in the line-number style.
    editor_->setMarginWidth(0, editor_->textWidth(QsciScintillaBase::STYLE_LINENUMBER, "_99999"));
    editor_->setTabWidth(tabWidth);

    record_ = new DocumentRecord;
    record_->editorDocument = editor_->docPointer();
    record_->lastView = this;

    editor_->clearAll();
    editor_->emptyUndoBuffer();
    editor_->setSavePoint();

    setCaption("[Untitled]");

    connect(editor_, &QsciScintillaBase::SCN_SAVEPOINTREACHED, this, [this] { onSavePoint(true); });
    connect(editor_, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this, [this] { onSavePoint(false); });
    connect(editor_, &QsciScintillaBase::SCN_CHARADDED, this, &ViewWindow::onCharAdded);
    connect(editor_, &QsciScintillaBase::SCN_UPDATEUI, this, &ViewWindow::onUpdateUi);
    connect(editor_, &QsciScintillaBase::SCN_CALLTIPCLICK, this,
            [this](int) { editor_->send(QsciScintillaBase::SCI_CALLTIPCANCEL); });
}

ViewWindow::~ViewWindow() {
    detach();
}

void ViewWindow::setCaption(const std::string& bytes) {
    caption_ = bytes;
    setWindowTitle(QFile::decodeName(QByteArray::fromStdString(bytes)));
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
    box.owner = frameWindow;
    switch (prompter().message(box)) {
    case BoxAnswer::Yes:
        return saveFile(this, record_->path.empty() ? 1 : 0) != 0;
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
    const bool wasActive = activeView() == this;
    detach();
    QMdiSubWindow::closeEvent(event);
    if (wasActive && frameWindow)
        frameWindow->viewClosed(this);
}

void ViewWindow::onSavePoint(bool reached) {
    if (!record_)
        return;
    record_->modified = reached ? 0 : 1;
    refreshMenuState(this);
}

void ViewWindow::onCharAdded(int ch) {
    if (ch == '"' || ch == '\'')
        showStringLength(this);
    if (ch == '\n')
        autoIndentNewLine(this);
}

void ViewWindow::onUpdateUi(int) {
    highlightBraces(this);
}

void ViewWindow::activated() {
    if (detached_)
        return;
    editor_->setFocus();
    if (record_)
        record_->lastView = this;
    refreshWindowListChecks();
    if (frameWindow)
        frameWindow->setViewMenusEnabled(true);
    refreshMenuState(this);
}

void ViewWindow::deactivated() {
    if (frameWindow)
        frameWindow->setViewMenusEnabled(false);
    if (!detached_)
        refreshMenuState(this);
}

void ViewWindow::command(int id) {
    if (detached_)
        return;
    switch (id) {
    case CmdSave:
        saveFile(this, record_->path.empty() ? 1 : 0);
        setupLanguage(activeView());
        break;
    case CmdSaveAs:
        saveFile(this, 1);
        setupLanguage(activeView());
        break;
    case CmdSaveAll:
        saveAll();
        break;
    case CmdCut:
        editor_->cut();
        break;
    case CmdCopy:
        editor_->copy();
        break;
    case CmdPaste:
        editor_->paste();
        break;
    case CmdUndo:
        editor_->undo();
        break;
    case CmdRedo:
        editor_->redo();
        break;
    case CmdClearCalltip:
        sendToEditor(QsciScintillaBase::SCI_CALLTIPCANCEL);
        sendToEditor(QsciScintillaBase::SCI_AUTOCCANCEL);
        break;
    case CmdMonospacedFont:
        toggleMonospacedFont();
        break;
    case CmdReadOnly:
        toggleReadOnly(this);
        break;
    case CmdWrapLines:
        toggleWrapLines(this);
        break;
    case CmdTabWidth1:
    case CmdTabWidth2:
    case CmdTabWidth4:
    case CmdTabWidth8:
        setTabWidthCommand(id);
        break;
    case CmdCopyToStatusBar:
        copyToStatusBar();
        break;
    case CmdNextBookmark:
        goToBookmark(true);
        break;
    case CmdPreviousBookmark:
        goToBookmark(false);
        break;
    case CmdToggleBookmark:
        toggleBookmark(-1);
        break;
    case CmdClearAllBookmarks:
        clearAllBookmarks();
        break;
    case CmdFullSize:
        fullSize(this);
        break;
    case CmdAllWindowsFullSize:
        allWindowsFullSize(this);
        break;
    case CmdFullWidth:
        fullWidth(this);
        break;
    case CmdOpenNextBelow:
        openNextBelowCurrentLine(this);
        break;
    case CmdScrollUp:
        scrollLines(this, 1);
        break;
    case CmdScrollDown:
        scrollLines(this, -1);
        break;
    case CmdNameWindow:
        nameWindow(this);
        break;
    case CmdCalltipsEnabled:
    case CmdAutoIndentation:
        if (frameWindow)
            frameWindow->menus().toggleMenuItem(id);
        break;
    default:
        break;
    }
}

ViewWindow* createView() {
    if (!mdiClient)
        return nullptr;
    if (freeViewSlotCount() == 0) {
        // A view outside the table would be closed on exit without a
        // question; refuse it instead.
        MessageBox box;
        box.text = "Too many windows are open. Close one before opening another.";
        box.caption = "Quillet32";
        box.icon = BoxIcon::Warning;
        box.owner = frameWindow;
        prompter().message(box);
        return nullptr;
    }
    auto* view = new ViewWindow;
    takeViewSlot(view);
    mdiClient->addSubWindow(view);
    view->show();

    if (pendingViewTop != 0) {
        const QRect client = mdiClient->viewport()->rect();
        if (pendingViewTop < client.height())
            view->setGeometry(0, pendingViewTop, client.width(), client.height() - pendingViewTop);
    }
    pendingViewTop = 0;

    mdiClient->setActiveSubWindow(view);
    return view;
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
