/*
 * Holds the process-wide view table and shared settings, and the helpers that route editor
 * messages to a view. currentView prefers targetView over the frame's active view, and
 * sendToEditor and getSelectionRange go through it, returning 0 when no editor is reachable.
 * viewCount reference-counts each DocumentRecord: releaseDocumentRecord detaches the view, runs
 * the recordReleased hook and deletes the record once its last view is gone.
 */
#include "views/document_record.h"

#include "views/frame_services.h"
#include "views/view_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace q32 {

std::string recoveredCaption(const std::string& path) {
    return path + " (recovered: the file changed on disk since, compare before saving)";
}

std::array<ViewWindow*, kViewSlots> ViewTable{};
std::array<bool, kViewSlots> wasHidden{};
FrameServices* frameWindow = nullptr;
QMdiArea* mdiClient = nullptr;
ViewWindow* targetView = nullptr;
int pendingViewTop = 0;
int monospacedFont = 0;
int tabWidth = 8;
int zoomPercent = 100;
ViewLifeHooks viewLifeHooks;

// Starts at 1, and resetSharedState does not reset it, so serials stay distinct for the whole run.
std::uint64_t nextDocumentSerial() {
    static std::uint64_t last = 0;
    return ++last;
}

// Only forgets views and the frame; nothing is deleted, and viewLifeHooks are left as they are.
void resetSharedState() {
    ViewTable.fill(nullptr);
    wasHidden.fill(false);
    frameWindow = nullptr;
    mdiClient = nullptr;
    targetView = nullptr;
    pendingViewTop = 0;
    monospacedFont = 0;
    tabWidth = 8;
    zoomPercent = 100;
}

ViewWindow* activeView() {
    // The frame keeps its own record of the active view: the MDI area's
    // current window may be hidden or minimised, and its active window is null
    // whenever the frame itself is not the active window.
    return frameWindow ? frameWindow->activeViewWindow() : nullptr;
}

QWidget* frameOwner() {
    return frameWindow ? frameWindow->ownerWidget() : nullptr;
}

ViewWindow* currentView() {
    return targetView ? targetView : activeView();
}

long sendToEditor(unsigned int message, unsigned long wParam, long lParam) {
    ViewWindow* view = currentView();
    if (!view || !view->editor())
        return 0;
    return view->editor()->send(message, wParam, lParam);
}

long sendToEditorIfAny(unsigned int message, unsigned long wParam, long lParam) {
    if (!targetView && !activeView())
        return 0;
    return sendToEditor(message, wParam, lParam);
}

std::pair<long, long> getSelectionRange() {
    return {sendToEditor(QsciScintillaBase::SCI_GETSELECTIONSTART),
            sendToEditor(QsciScintillaBase::SCI_GETSELECTIONEND)};
}

// Ignores targetView: a null argument means the frame's active view, not currentView().
long getDocumentLength(ViewWindow* view) {
    if (!view)
        view = activeView();
    if (!view || !view->editor())
        return 0;
    return view->editor()->length();
}

void releaseDocumentRecord(ViewWindow* view) {
    DocumentRecord* record = view ? view->record() : nullptr;
    if (!record)
        return;
    // The view is detached and the count lowered before the hook runs, so the hook sees
    // view->record() as null. last is true once the count reaches 0 or below, and the record is
    // deleted right after the hook returns.
    view->setRecord(nullptr);
    record->viewCount -= 1;
    if (record->lastView == view)
        record->lastView = nullptr;
    if (viewLifeHooks.recordReleased)
        viewLifeHooks.recordReleased(view, record, record->viewCount <= 0);
    if (record->viewCount <= 0)
        delete record;
}

void clearSearchedMarks() {
    for (ViewWindow* view : ViewTable)
        if (view && view->record())
            view->record()->searchedMark = 0;
}

int takeViewSlot(ViewWindow* view) {
    for (int i = 0; i < kViewSlots; ++i) {
        if (!ViewTable[i]) {
            ViewTable[i] = view;
            return i;
        }
    }
    return -1;
}

// Clears every slot holding this view, not just the first.
void freeViewSlots(ViewWindow* view) {
    for (auto& slot : ViewTable)
        if (slot == view)
            slot = nullptr;
}

int freeViewSlotCount() {
    int n = 0;
    for (ViewWindow* view : ViewTable)
        n += view ? 0 : 1;
    return n;
}

} // namespace q32
