/*
 * Compares each open file's stamp on disk with the one recorded when it was read or written, and
 * asks about files that changed or vanished. checkFilesChangedOnDisk walks the view table once,
 * asking about each document record at most once per pass, and calls reloadFromDisk on a Yes.
 * reloadFromDisk reads the file into a fresh document, moves every view of the record onto it and
 * restores each view's caret and scroll position.
 */
#include "files/disk_changes.h"

#include "files/file_loader.h"
#include "files/file_messages.h"
#include "languages/language_setup.h"
#include "views/frame_services.h"
#include "views/view_window.h"

#include <vector>

namespace q32 {
namespace {

using Sci = QsciScintillaBase;

// Where one view of a reloaded record stood, kept by line so it can be found again in the new
// text.
struct Place {
    ViewWindow* view;
    long caretLine;
    long firstLine;
};

std::string goneText(const DocumentRecord& record) {
    return record.path +
           (record.modified
                ? "\n\nThis file is no longer on disk: another program deleted, moved or renamed "
                  "it, and this document has unsaved changes. Keep it open? Saving it will "
                  "create it anew; No closes it."
                : "\n\nThis file is no longer on disk: another program deleted, moved or renamed "
                  "it. Keep it open? Saving it will create it anew; No closes it.");
}

// Closes every view of the record, as the user would one by one: the last
// one asks about unsaved changes.
void closeViewsOf(DocumentRecord* record) {
    // Collected first so that no view is closed while forEachViewOf is still walking them.
    std::vector<ViewWindow*> views;
    forEachViewOf(record, [&](ViewWindow* v) { views.push_back(v); });
    for (ViewWindow* v : views)
        v->close();
}

} // namespace

void checkFilesChangedOnDisk() {
    // A question's own event loop may bring the frame to the front again.
    static bool asking = false;
    if (asking)
        return;
    asking = true;
    // A record shown in several slots is asked about only once per pass.
    std::vector<const DocumentRecord*> checked;
    for (int slot = 0; slot < kViewSlots; ++slot) {
        ViewWindow* view = ViewTable[slot];
        DocumentRecord* record = view ? view->record() : nullptr;
        // Documents without a path or without a recorded stamp have nothing on disk to compare
        // with.
        if (!record || record->path.empty() || !record->diskStamp.known)
            continue;
        bool seen = false;
        for (const DocumentRecord* r : checked)
            seen = seen || r == record;
        if (seen)
            continue;
        checked.push_back(record);
        const FileStamp now = stampOf(record->path);
        if (!now.known) {
            // goneNoticed keeps a vanished file from being asked about each time the check runs;
            // the slot is looked at again after the question because its own event loop may have
            // closed or replaced the view.
            if (!record->goneNoticed && fileIsGone(record->path)) {
                record->goneNoticed = true;
                if (askAboutFile(goneText(*record)) == BoxAnswer::No && ViewTable[slot] == view)
                    closeViewsOf(record);
            }
            continue;
        }
        record->goneNoticed = false; // back, and told of as changed if it is
        if (sameStamp(now, record->diskStamp) || sameStamp(now, record->noticedStamp))
            continue;
        // Set before asking, so a change answered No is not asked about again; a further change on
        // disk gives another stamp and a new question.
        record->noticedStamp = now;
        const std::string text =
            record->modified
                ? record->path +
                      "\n\nThis file was changed on disk by another program, and this document has "
                      "unsaved changes. Reload the file and lose those changes?"
                : record->path + "\n\nThis file was changed on disk by another program. Reload it?";
        if (askAboutFile(text) == BoxAnswer::Yes && ViewTable[slot] == view)
            reloadFromDisk(view);
    }
    asking = false;
}

bool reloadFromDisk(ViewWindow* view) {
    if (!view || !view->record() || !view->editor())
        return false;
    DocumentRecord* record = view->record();
    FileResult opened;
    InputFile file = InputFile::open(record->path, opened);
    if (!opened.ok) {
        showFileProblem("Could not open", record->path, opened.error);
        return false;
    }
    std::vector<Place> places;
    forEachViewOf(record, [&](ViewWindow* v) {
        Editor* e = v->editor();
        places.push_back({v, e->lineFromPosition(e->currentPos()), e->firstVisibleLine()});
    });

    // Read into a new document, so that a failure leaves the old one whole.
    Editor* editor = view->editor();
    void* oldDocument = editor->docPointer();
    const bool readOnly = editor->readOnly();
    // The extra reference keeps the old document alive while the editor switches to the new one,
    // so it can be put back when loading fails.
    editor->sendPtr(Sci::SCI_ADDREFDOCUMENT, 0, oldDocument);
    void* newDocument = editor->useNewDocument(editor->documentOptions());
    const FileResult loaded = loadIntoEditor(*editor, file);
    if (!loaded.ok) {
        editor->setDocPointer(oldDocument);
        editor->sendPtr(Sci::SCI_RELEASEDOCUMENT, 0, oldDocument);
        showFileProblem("Could not open", record->path, loaded.error);
        return false;
    }
    for (const Place& p : places)
        if (p.view != view)
            p.view->editor()->setDocPointer(newDocument);
    // Every view now shows the new document, so the reference taken above is dropped.
    editor->sendPtr(Sci::SCI_RELEASEDOCUMENT, 0, oldDocument);
    record->editorDocument = newDocument;
    record->modified = 0;
    record->diskStamp = file.stamp();
    // Cleared so that the next change on disk is compared afresh.
    record->noticedStamp = FileStamp{};
    record->goneNoticed = false;
    editor->setReadOnly(readOnly);
    for (const Place& p : places) {
        Editor* e = p.view->editor();
        setupLanguage(p.view); // the lexer belongs to the document
        e->gotoPos(e->positionFromLine(std::min(p.caretLine, e->lineCount() - 1)));
        e->send(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(p.firstLine));
        refreshMenuState(p.view);
    }
    if (frameWindow) {
        frameWindow->updateWindowListEntry(record);
        frameWindow->setStatus("Opened...", record->path);
    }
    return true;
}

} // namespace q32
