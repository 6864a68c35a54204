// The per-file record shared by the views of a file, the table of live views,
// and the handful of process-wide handles and settings several modules share.
#pragma once

#include "platform/file_io.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

class QMdiArea;

namespace q32 {

class FrameServices;
class ViewWindow;

// A number no other record of this run has: a record outlived by something
// that names it is told from a later one at the same address.
std::uint64_t nextDocumentSerial();

struct DocumentRecord {
    std::uint64_t serial = nextDocumentSerial();
    std::string path;               // full path as bytes; empty for a file never saved
    int modified = 0;               // 1 while the shared document differs from its save point
    int viewCount = 1;              // views showing this record: its reference count
    void* editorDocument = nullptr; // the editing component's document shared by the views
    int searchedMark = 0;           // set once a search over all open files has searched it
    int listedMark = 0;             // set while the window list is rebuilt, once listed
    ViewWindow* lastView = nullptr; // the view of this file activated last
    int windowNumber = -1;          // place in the window list; -1 until first listed
    FileStamp diskStamp;            // the file as last read or written here
    FileStamp noticedStamp;         // a change on disk the user was already told of
    bool goneNoticed = false;       // the user was told the file is no longer on disk
    // Grows at every insertion and deletion in the shared document, whichever
    // view makes it, undo and redo included (by one for each view showing
    // it): equal counts say the text has not changed in between.
    std::uint64_t textChanges = 0;
    // A recovered text whose file changed on disk since: it is a new
    // document, named after that file, and Save offers that name to start
    // from (asking before it replaces the file), never writing it unasked.
    std::string recoveredFrom;
};

// The caption of a recovered text whose file changed on disk since.
std::string recoveredCaption(const std::string& path);

constexpr int kViewSlots = 400;

// Every live view, in slot order: the order of every loop over all views.
extern std::array<ViewWindow*, kViewSlots> ViewTable;
// One flag beside each slot, used while a Window-menu entry is chosen.
extern std::array<bool, kViewSlots> wasHidden;

// Shared handles and settings.
extern FrameServices* frameWindow;
extern QMdiArea* mdiClient;
extern ViewWindow* targetView; // set while a language set-up runs for that view
extern int pendingViewTop;     // one-shot top edge (pixels) for the next view created
extern int monospacedFont;     // 0 or 1
extern int tabWidth;           // columns
extern int zoomPercent;

// Watchers of the views' lives, set by the layers above (the recovery
// journal): a view was made, and a view lets go of its record (`last` when
// the record goes with it).
struct ViewLifeHooks {
    void (*viewCreated)(ViewWindow* view) = nullptr;
    void (*recordReleased)(ViewWindow* view, DocumentRecord* record, bool last) = nullptr;
};
extern ViewLifeHooks viewLifeHooks;

// Puts every table slot and setting back to its start-up value.
void resetSharedState();

ViewWindow* activeView();
// targetView when set, else the active view.
ViewWindow* currentView();
// A message to the editor of currentView(); 0 when there is none.
long sendToEditor(unsigned int message, unsigned long wParam = 0, long lParam = 0);
long sendToEditorIfAny(unsigned int message, unsigned long wParam = 0, long lParam = 0);
std::pair<long, long> getSelectionRange();
// Length of the given view's document; null means the active view.
long getDocumentLength(ViewWindow* view);
// Drops the view's hold on its record; the record goes with its last view.
void releaseDocumentRecord(ViewWindow* view);
void clearSearchedMarks();

// Slot registration: the lowest free slot, or -1 when all are taken.
int takeViewSlot(ViewWindow* view);
void freeViewSlots(ViewWindow* view);
int freeViewSlotCount();

} // namespace q32
