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
//   'V' saving: the length (u64) and textChecksum (u64) of the text as it is
//       about to be saved over the file; when the file holds exactly that,
//       the journal has nothing the file lacks.
// Records are only ever appended, so a journal cut anywhere (a kill during a
// write) holds an earlier state of the document: the records up to the cut
// are used. A bad check with more records after it is damage, not a cut.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace q32 {

inline constexpr std::string_view kJournalMagic = "QUILLET32 RECOVERY JOURNAL 1\n";

// FNV-1a, 64 bits, continued from `seed` (so that a file can be checked a
// piece at a time).
inline constexpr std::uint64_t kChecksumSeed = 0xcbf29ce484222325ull;
std::uint64_t checksum64(std::string_view bytes, std::uint64_t seed = kChecksumSeed);

// The checksum of a whole text about to be saved, fed a piece at a time:
// four independent lanes over 8-byte words (multiply, rotate, multiply), so
// that it runs several times faster than checksum64 on a large text. The
// same bytes give the same value however they are cut into pieces.
class TextChecksum {
public:
    void add(std::string_view bytes);
    std::uint64_t value() const;

private:
    void blocks(const char* bytes, std::size_t count);
    std::uint64_t lanes_[4] = {0x9e3779b185ebca87ull, 0xc2b2ae3d27d4eb4full,
                               0x165667b19e3779f9ull, 0x27d4eb2f165667c5ull};
    std::uint64_t length_ = 0;
    char partial_[32] = {};
    std::size_t partialLength_ = 0;
};
std::uint64_t textChecksum(std::string_view text);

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

// One edit, as read back: an insertion's bytes come beside it.
struct JournalEdit {
    bool insert = true;
    std::uint64_t position = 0;
    std::uint64_t length = 0; // of the insertion or the deletion
};

// Where a journal's bytes are read from: its file, a piece at a time, or
// bytes already in memory. A journal may be gigabytes; what is read of it is
// never held whole.
// The most of a journal read at once.
inline constexpr std::size_t kJournalReadWindow = std::size_t{4} << 20;
class JournalSource {
public:
    virtual ~JournalSource() = default;
    virtual std::uint64_t size() const = 0;
    // The `n` bytes at `at`; false when they cannot all be read.
    virtual bool read(std::uint64_t at, std::size_t n, char* out) const = 0;
};
std::shared_ptr<const JournalSource> journalInMemory(std::string bytes);
// Takes the descriptor of an open journal file of `size` bytes.
std::shared_ptr<const JournalSource> journalInFile(int fd, std::uint64_t size);

// A stretch of the journal's bytes.
struct JournalSpan {
    std::uint64_t at = 0;
    std::uint64_t length = 0;
};

// What a journal holds, read back: where its texts lie, not the texts.
struct JournalContent {
    JournalHeader header;
    std::shared_ptr<const JournalSource> source;
    std::optional<JournalSpan> snapshot; // the last whole text, if any
    // The edit records after it (or after the header): their bytes, and how many.
    JournalSpan edits;
    std::uint64_t editCount = 0;
    std::uint64_t endLength = 0;         // the text's length once the edits are made
    bool editsFit = true;                // every edit falls inside the text it applies to
    bool cut = false;                    // the last record was incomplete
    std::uint64_t changedBytes = 0;      // inserted plus deleted bytes, for the list
    // The length and textChecksum of the text being saved, when the
    // journal ends with a save begun.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> saving;
};

// The bytes of records, for the writer.
std::string journalHeaderRecord(const JournalHeader& header);
std::string journalSnapshotRecord(std::string_view text);
std::string journalInsertRecord(std::uint64_t position, std::string_view bytes);
std::string journalDeleteRecord(std::uint64_t position, std::uint64_t length);
std::string journalSavingRecord(std::string_view text);

// The same records in three pieces, for a writer that sends a long text
// from the string it was read into instead of copying it into a record:
// head, then the text itself, then the check over both.
//   journalSnapshotHead(t.size()) + t + check == journalSnapshotRecord(t)
//   journalInsertHead(p, t.size()) + t + check == journalInsertRecord(p, t)
std::string journalSnapshotHead(std::uint64_t length);
std::string journalInsertHead(std::uint64_t position, std::uint64_t length);
std::string journalRecordCheck(std::string_view head, std::string_view text);

// Reads a journal, checking every record, in pieces of a bounded size;
// on failure returns nothing and says why in `error`. `onRead`, when given,
// is told how many bytes have been read so far and stops the reading when it
// returns false.
std::optional<JournalContent> parseJournal(std::shared_ptr<const JournalSource> source,
                                           std::string& error,
                                           const std::function<bool(std::uint64_t)>& onRead = {});
std::optional<JournalContent> parseJournal(std::string_view bytes, std::string& error);

// The last whole text, in pieces in order; false when the journal can no
// longer be read.
bool visitSnapshot(const JournalContent& content,
                   const std::function<void(std::string_view)>& onPiece);
// The edits, in order; a long insertion comes as several, each inserting
// where the one before ended. False when the journal can no longer be read.
bool visitEdits(const JournalContent& content,
                const std::function<void(const JournalEdit&, std::string_view bytes)>& onEdit);
// The last whole text in one string (for small journals and checks).
std::optional<std::string> snapshotText(const JournalContent& content);

// The text the journal describes, given the saved file's bytes (ignored
// when the journal has a snapshot or needs none). Nothing, with the reason,
// when the base is not the one the edits apply to or an edit does not fit.
std::optional<std::string> rebuildText(const JournalContent& content, std::string_view base,
                                       std::string& error);

// Whether every edit fits the text it applies to (the snapshot, or the saved
// file as the header describes it); checked before the edits are made in an
// editor.
bool editsFit(const JournalContent& content, std::string& error);

// True when rebuilding needs the saved file's bytes.
bool needsBase(const JournalContent& content);

} // namespace q32
