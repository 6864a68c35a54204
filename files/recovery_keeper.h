// Keeps a recovery journal for every document with unsaved changes, so that
// a crash, a kill or a power cut loses at most the last moment of typing.
//
// One editor per document reports its insertions and deletions; they are
// gathered on the program's own thread and written to the document's
// journal within a second or so (kFlushDelayMs, kIdleFlushMs); they are
// synced to the disk when typing stops, and every few seconds while it goes
// on. Typing never waits for the disk: anything but a short append is
// written by a thread of its own. A small document starts with its whole
// text, and one whose changes outgrow it is written whole anew. The
// journal goes when the document reaches its saved state again (saved, or
// undone to it), when it is closed, and with the program.
//
// The journals live in $XDG_STATE_HOME/quillet32/journals/ (else
// ~/.local/state/quillet32/journals/), one folder per running editor, named
// by boot and process, with a lock file held while the editor runs: a folder
// whose lock can be taken belongs to an editor that is gone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace q32 {

struct DocumentRecord;
struct FileStamp;

// While typing goes on, changes are written once the oldest has waited
// kFlushDelayMs; when it stops, kIdleFlushMs after the last change.
inline constexpr int kFlushDelayMs = 500;
inline constexpr int kIdleFlushMs = 1000;
// Documents up to this size start their journal with their whole text, so
// that they can be recovered even when their saved file has changed.
inline constexpr long kWholeDocumentBytes = 256 * 1024;

// The folder of every editor's journal folders; empty without a home.
std::string journalsRoot();

// Begins journaling for this process: its folder, its lock and the hooks on
// the views. False (and nothing journaled) when no folder can be had, with
// the folder and the reason in `why`.
bool startRecoveryJournals(std::string* why = nullptr);
// The same, and when it fails the user is told once ("Unsaved changes
// cannot be kept safe: <folder>: <reason>") and it is tried again every
// `retryMs` until it starts. Journals that cannot be written later are told
// of the same way, once, and written whole as soon as there is room.
void startRecoveryJournalsOrSayWhy(int retryMs = 30000);
// A clean end: every journal of a document still open is written, then the
// folder goes once empty. (Documents closed before are gone already.)
void stopRecoveryJournals();
bool recoveryJournalsRunning();
// This process's folder; empty when not running.
std::string ownJournalFolder();

// The length and checksum (checksum64) of the plain file at `path`, read
// without blocking on anything else; with `expected`, only while the file's
// stamp is that one before and after the read.
std::optional<std::pair<std::uint64_t, std::uint64_t>> fileChecksum(const std::string& path,
                                                                     const FileStamp* expected);

// Hands every gathered change to the writer now and waits until it is on disk.
void flushRecoveryJournals();
// Before a document is saved over its own file: its journal gets every
// change so far and then the length and checksum of the text about to be
// saved, written before this returns. A kill after the save then leaves a
// journal the next start recognises as already saved.
void journalBeforeSave(DocumentRecord* record, std::string_view text);

// An exit() from the thread that runs the journals (the toolkit's, when the
// display goes away) writes and syncs them first, as the signals below do.

// For a signal that asks the editor to end (see catchPoliteSignals): every
// change is written to its journal and synced, then the process ends at
// once, asking nothing, with the journals left for the next start to offer.
[[noreturn]] void keepJournalsAndEnd(int signal);

} // namespace q32
