// The recovery journal of one document with unsaved changes: what is needed
// to rebuild the text after a crash, as a file of checked records. The bytes
// here are the whole format; reading it trusts nothing in them.
//
// A journal is the magic line, then records, each
//   [type: 1 byte][payload length: u64 LE][payload][check: u64 LE]
// where the check is checksum64 over the type, the length and the payload.
//   'H' header, first and once: kind (1 byte), base length (u64), base
//       checksum (u64), path length (u64), path bytes.
//   'S' snapshot: the whole text; what came before no longer counts.
//   'I' insert: position (u64), bytes.
//   'D' delete: position (u64), length (u64).
// Records are only ever appended, so a journal cut anywhere (a kill during a
// write) holds an earlier state of the document: the records up to the cut
// are used. A bad check with more records after it is damage, not a cut.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q32 {

inline constexpr std::string_view kJournalMagic = "QUILLET32 RECOVERY JOURNAL 1\n";

// FNV-1a, 64 bits, continued from `seed` (so that a file can be checked a
// piece at a time).
inline constexpr std::uint64_t kChecksumSeed = 0xcbf29ce484222325ull;
std::uint64_t checksum64(std::string_view bytes, std::uint64_t seed = kChecksumSeed);

enum class JournalKind : std::uint8_t {
    // The edits apply to the file at `path` as saved: its length and checksum
    // are in the header.
    EditsOfSavedFile = 1,
    // Only snapshots count: the file had no name, or its saved bytes could
    // not be vouched for.
    Snapshots = 2,
};

struct JournalHeader {
    JournalKind kind = JournalKind::Snapshots;
    std::uint64_t baseLength = 0;
    std::uint64_t baseChecksum = 0;
    std::string path; // empty for a document never saved
};

struct JournalEdit {
    bool insert = true;
    std::uint64_t position = 0;
    std::uint64_t length = 0; // of a deletion
    std::string bytes;        // of an insertion
};

// What a journal holds, read back.
struct JournalContent {
    JournalHeader header;
    std::optional<std::string> snapshot; // the last snapshot, if any
    std::vector<JournalEdit> edits;      // the edits after it (or after the base)
    bool cut = false;                    // the last record was incomplete
    std::uint64_t changedBytes = 0;      // inserted plus deleted bytes, for the list
};

// The bytes of records, for the writer.
std::string journalHeaderRecord(const JournalHeader& header);
std::string journalSnapshotRecord(std::string_view text);
std::string journalInsertRecord(std::uint64_t position, std::string_view bytes);
std::string journalDeleteRecord(std::uint64_t position, std::uint64_t length);

// The same records in three pieces, for a writer that sends a long text
// from the string it was read into instead of copying it into a record:
// head, then the text itself, then the check over both.
//   journalSnapshotHead(t.size()) + t + check == journalSnapshotRecord(t)
//   journalInsertHead(p, t.size()) + t + check == journalInsertRecord(p, t)
std::string journalSnapshotHead(std::uint64_t length);
std::string journalInsertHead(std::uint64_t position, std::uint64_t length);
std::string journalRecordCheck(std::string_view head, std::string_view text);

// Reads a journal; on failure returns nothing and says why in `error`.
std::optional<JournalContent> parseJournal(std::string_view bytes, std::string& error);

// The text the journal describes, given the saved file's bytes (ignored
// when the journal has a snapshot or needs none). Nothing, with the reason,
// when the base is not the one the edits apply to or an edit does not fit.
std::optional<std::string> rebuildText(const JournalContent& content, std::string_view base,
                                       std::string& error);

// Whether every edit fits the text it applies to, starting from a text of
// `length` bytes (the snapshot's when there is one); checked before the edits
// are made in an editor.
bool editsFit(const JournalContent& content, std::uint64_t length, std::string& error);

// True when rebuilding needs the saved file's bytes.
bool needsBase(const JournalContent& content);

} // namespace q32
