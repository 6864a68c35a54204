/*
 * Times each turn of the GUI thread and measures the text the lexers coloured during it. A helper
 * thread shares inTurn_, current_ and started_ under the mutex and aborts the process once a turn
 * outlasts the hang limit. Each document shown by a view gets a hidden listener attached to the
 * same document. Around a turn, its styled end and the lowest position the turn changed are
 * compared, and the background colouring done meanwhile is taken off.
 */
#include "stall_watch.h"

#include "platform/editor.h"
#include "views/document_record.h"
#include "views/view_window.h"

#include <QApplication>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace q32::test {

using Sci = QsciScintillaBase;

// One document, listened to by an editor of the watch's own (never shown,
// and not one of the program's editors): it hears where the text changes,
// which is where the colouring starts again.
struct StallWatch::Watched {
    std::unique_ptr<QsciScintillaBase> listener = std::make_unique<QsciScintillaBase>();
    // styledBefore is the styled end when the turn began. lowest is the lower of that end and any
    // place the turn changed, and colouring is counted from there.
    long styledBefore = 0;
    long lowest = 0;
    // The last insertion, and the lowest place before it: a byte put in and
    // taken out again at once (as the editor does to move its buffers' gap)
    // changes nothing, and sets no colouring back.
    long inserted = -1, insertedLength = 0, lowestBeforeInsert = 0;

    void heard(long position, int type, long length) {
        // Example: with the styled end at 1000, inserting 1 byte at 500 drops lowest to 500.
        // Deleting that same byte at 500 restores lowest to 1000, so nothing counts as set back.
        if ((type & Sci::SC_MOD_DELETETEXT) && position == inserted && length == insertedLength) {
            lowest = lowestBeforeInsert;
            inserted = -1;
            return;
        }
        inserted = -1;
        if (type & Sci::SC_MOD_INSERTTEXT) {
            inserted = position;
            insertedLength = length;
            lowestBeforeInsert = lowest;
        }
        lowest = std::min(lowest, position);
    }

    long endStyled() const { return listener->SendScintilla(Sci::SCI_GETENDSTYLED); }
};

StallWatch::StallWatch(std::chrono::seconds hangLimit)
    : hangLimit_(hangLimit), thread_([this] { lookOut(); }) {}

StallWatch::~StallWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // Detaching each listener releases its hold on the shared document before the listener is
    // destroyed.
    for (auto& [doc, watched] : documents_)
        watched->listener->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, static_cast<void*>(nullptr));
}

void StallWatch::lookOut() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Waking at least every 200 ms bounds how long past the limit a hang can go unnoticed; the
        // destructor's notify ends the wait at once.
        wake_.wait_for(lock, std::chrono::milliseconds(200));
        if (inTurn_ && std::chrono::steady_clock::now() - started_ > hangLimit_) {
            std::fprintf(stderr,
                         "StallWatch: the turn \"%s\" has not come back to the event loop in "
                         "%lld s\n",
                         current_.c_str(), static_cast<long long>(hangLimit_.count()));
            std::fflush(stderr);
            std::abort();
        }
    }
}

void StallWatch::watchOpenDocuments() {
    // A document no view shows any more is let go.
    for (auto it = documents_.begin(); it != documents_.end();) {
        const bool shown = std::any_of(ViewTable.begin(), ViewTable.end(), [&](ViewWindow* view) {
            return view && view->editor() && view->editor()->docPointer() == it->first;
        });
        if (shown) {
            ++it;
            continue;
        }
        it->second->listener->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL,
                                            static_cast<void*>(nullptr));
        it = documents_.erase(it);
    }
    for (ViewWindow* view : ViewTable) {
        if (!view || !view->editor())
            continue;
        void* doc = view->editor()->docPointer();
        // A document that is already watched keeps its single listener, so two views of one
        // document count its colouring once.
        if (!doc || documents_.count(doc))
            continue;
        auto watched = std::make_unique<Watched>();
        Watched* w = watched.get();
        w->listener->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, doc);
        w->listener->SendScintilla(
            Sci::SCI_SETMODEVENTMASK,
            static_cast<unsigned long>(Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT));
        QObject::connect(w->listener.get(), &QsciScintillaBase::SCN_MODIFIED,
                         [w](int position, int type, const char*, int length, int, int, int, int,
                             int, int) { w->heard(position, type, length); });
        // Seen first after a turn: made in it, and coloured from nothing.
        documents_.emplace(doc, std::move(watched));
    }
}

void StallWatch::turn(const std::string& what, const std::function<void()>& action) {
    watchOpenDocuments();
    for (auto& [doc, watched] : documents_) {
        // lowest starts at the styled end, so a turn that changes no text counts only what it
        // styles past that end.
        watched->styledBefore = watched->endStyled();
        watched->lowest = watched->styledBefore;
        watched->inserted = -1;
    }
    const long long background = Editor::bytesColouredInBackground();
    {
        std::lock_guard lock(mutex_);
        inTurn_ = true;
        current_ = what;
        started_ = std::chrono::steady_clock::now();
    }
    action();
    {
        std::lock_guard lock(mutex_);
        inTurn_ = false;
    }
    watchOpenDocuments();
    long long coloured = 0;
    for (auto& [doc, watched] : documents_)
        coloured += std::max(0L, watched->endStyled() - watched->lowest);
    // Removing what the background steps coloured during the turn leaves only the turn's own
    // colouring.
    coloured -= Editor::bytesColouredInBackground() - background;
    static const bool verbose = qEnvironmentVariableIsSet("STALL_WATCH_VERBOSE");
    if (verbose && coloured > 0)
        std::fprintf(stderr, "StallWatch: \"%s\" coloured %lld bytes\n", what.c_str(), coloured);
    if (coloured > longestBytes_) {
        longestBytes_ = coloured;
        longestWhat_ = what;
    }
}

void StallWatch::idle(const std::string& what, int maxTurns) {
    const auto pass = [] {
        QApplication::processEvents(QEventLoop::AllEvents);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    int quiet = 0;
    for (int i = 0; i < maxTurns && quiet < 3; ++i) {
        turn(what, pass);
        // Three turns in a row with no background colouring end the loop; any turn that has some
        // resets the count to zero.
        quiet = Editor::anyColouringInBackground() ? 0 : quiet + 1;
    }
}

} // namespace q32::test
