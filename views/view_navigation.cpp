/*
 * Window-level view commands that work through the frame's shared globals (mdiClient, frameWindow,
 * pendingViewTop, ViewTable). openCopy gives a view from createView the source's document record
 * and editor document, and raises the record's viewCount. closeButKeepInMemory reads that count to
 * decide between closing and minimising. takeSizeOf and takePlaceOf fit a new view to another one,
 * and switch to a whole-area share when that one fills the area. openNextBelowCurrentLine only
 * arms pendingViewTop, which the next createView reads and then resets to zero.
 */
#include "views/view_navigation.h"

#include "platform/prompter.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace q32 {

ViewWindow* openCopy(ViewWindow* source) {
    if (!source || !source->record() || !source->editor())
        return nullptr;
    DocumentRecord* record = source->record();
    ViewWindow* copy = createView();
    if (!copy)
        return nullptr;
    // The record createView made for the copy is dropped before the source's record takes its
    // place and counts one more view.
    releaseDocumentRecord(copy); // its fresh record goes at once
    copy->setRecord(record);
    record->viewCount += 1;
    record->lastView = copy;
    // Both editors now show one document, so an edit made in either one appears in both.
    copy->editor()->setDocPointer(record->editorDocument);
    copy->setCaption(record->path);
    copy->editor()->gotoPos(source->editor()->currentPos());
    copy->editor()->setWrapMode(source->editor()->wrapMode());
    // The view takes its final size as the area lays it out, after this
    // returns: the caret is brought into sight once it has.
    Editor* editor = copy->editor();
    QMetaObject::invokeMethod(
        editor, [editor] { editor->send(QsciScintillaBase::SCI_SCROLLCARET); },
        Qt::QueuedConnection);
    if (frameWindow)
        frameWindow->updateWindowListChecks();
    refreshMenuState(copy);
    return copy;
}

void takeSizeOf(ViewWindow* copy, const ViewWindow* from) {
    if (!mdiClient || !copy || !from || from->isMinimized())
        return;
    const QRect area = mdiClient->viewport()->rect();
    // When the other view fills the viewport or is maximised, the copy gets the whole area as its
    // share, so it keeps following the area as it is resized.
    if (from->geometry() == area || from->isMaximized()) {
        copy->setAreaShare(QRectF(0, 0, 1, 1));
        return;
    }
    QRect place = copy->geometry();
    // For example, in an 800x600 area, a 500x400 source and a copy at (450, 300): the size stays
    // 500x400, and the position is pulled back to min(450, 300) = 300 and min(300, 200) = 200.
    place.setSize(from->size().boundedTo(area.size()));
    place.moveLeft(std::max(0, std::min(place.left(), area.width() - place.width())));
    place.moveTop(std::max(0, std::min(place.top(), area.height() - place.height())));
    copy->setGeometry(place);
}

void takePlaceOf(ViewWindow* copy, const ViewWindow* from) {
    if (!mdiClient || !copy || !from || from->isMinimized())
        return;
    const QRect area = mdiClient->viewport()->rect();
    if (from->geometry() == area || from->isMaximized())
        copy->setAreaShare(QRectF(0, 0, 1, 1));
    else
        copy->setGeometry(from->geometry());
}

void openNextBelowCurrentLine(ViewWindow* view) {
    if (!view || !view->editor() || !mdiClient)
        return;
    Editor* e = view->editor();
    // This is the caret line's top within the editor's text area; adding one line's height gives
    // the line's bottom edge.
    const long y = e->send(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, e->currentPos());
    const long h = e->textHeight(1);
    // Both edges in screen coordinates: the editor's text area and the MDI
    // area's client area, where the next view will be placed.
    const int editorTop = e->viewport()->mapToGlobal(QPoint(0, 0)).y();
    const int clientTop = mdiClient->viewport()->mapToGlobal(QPoint(0, 0)).y();
    // This offset is measured from the MDI viewport's top. createView fills from here to the
    // area's bottom, and ignores the value when it is zero or not above the area's height.
    pendingViewTop = static_cast<int>(editorTop + y + h - clientTop);
}

void closeButKeepInMemory() {
    ViewWindow* view = activeView();
    if (!view || !view->record())
        return;
    // Other views still show the document, and confirmClose asks nothing when viewCount is above
    // one. A view that is already minimised is left as it is.
    if (view->record()->viewCount > 1) {
        view->close();
    } else if (!view->isMinimized()) {
        if (frameWindow)
            frameWindow->viewLeaving(view);
        view->showMinimized(); // the view active before it comes back
    }
}

void fullSize(ViewWindow* view) {
    if (view && mdiClient)
        view->setAreaShare(QRectF(0, 0, 1, 1));
}

void allWindowsFullSize(ViewWindow* view) {
    // Empty table slots are handed to fullSize, which skips them.
    for (ViewWindow* v : ViewTable)
        fullSize(v);
    if (view)
        view->setFocus();
    if (frameWindow)
        frameWindow->updateWindowList();
}

void fullWidth(ViewWindow* view) {
    if (!view || !mdiClient)
        return;
    const QRect r = view->geometry();
    // Bottom - top + 1, as in the window's rectangle: the view grows by a
    // pixel each time, which is how the command has always behaved.
    view->setGeometry(0, r.top(), mdiClient->viewport()->width(), r.height() + 1);
}

void scrollLines(ViewWindow* view, int lines) {
    if (view && view->editor())
        view->editor()->send(QsciScintillaBase::SCI_LINESCROLL, 0, lines);
}

NameWindowDialog::NameWindowDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Change Window Name"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Window &name:"));
    edit_ = new QLineEdit;
    edit_->setObjectName(QStringLiteral("30113"));
    label->setBuddy(edit_);
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    cancel->setObjectName(QStringLiteral("2"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    resize(360, sizeHint().height());
}

void nameWindow(ViewWindow* view) {
    if (!view)
        return;
    NameWindowDialog dialog(frameOwner());
    dialog.nameEdit()->setText(QString::fromUtf8(view->caption()));
    // The whole name is selected so that typing replaces it. On Cancel the caption stays
    // unchanged.
    dialog.nameEdit()->selectAll();
    if (prompter().runDialog(dialog) == QDialog::Accepted)
        view->setCaption(dialog.nameEdit()->text().toUtf8().toStdString());
}

} // namespace q32
