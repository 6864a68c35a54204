/*
 * Writes and reads recovery journals: a magic string, then records made of a type byte, a
 * little-endian 64-bit payload length, the payload and a 64-bit check over all of these. Writers
 * build header, snapshot, insert, delete and save records here. parseJournal walks a journal once
 * through a window, verifying each record's check and tracking the text's length, and returns a
 * JournalContent that holds the shared source and offsets into it rather than copies.
 * visitSnapshot, visitEdits and rebuildText later read those spans from the same source again
 * without rechecking the records. A cut-off tail is kept as content.cut; damage before the last
 * record is an error.
 */
#include "files/recovery_journal.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace q32 {
namespace {

// The largest text a journal may describe: more than any file the editor
// opens, far less than would exhaust memory on a hostile length.
constexpr std::uint64_t kLargestText = std::uint64_t(4) << 30;

// Lowest byte first, whatever the machine: 0x0102 goes out as 02 01 followed by six zero bytes.
void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The inverse of putU64. `in` must hold at least eight bytes, and only the first eight are read.
std::uint64_t getU64(std::string_view in) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
    return v;
}

// The 17 reserved extra bytes are the type, the length and the check. The check covers the type
// and the length as well as the payload, so a torn length field is caught like torn text.
std::string record(char type, std::string_view payload) {
    std::string out;
    out.reserve(payload.size() + 17);
    out.push_back(type);
    putU64(out, payload.size());
    out.append(payload);
    putU64(out, checksum64(out));
    return out;
}

} // namespace

// Folds the bytes one at a time into `seed`, so checksum64(b, checksum64(a)) equals checksum64
// over a followed by b. journalRecordCheck and parseJournal rely on this to check a record in
// pieces.
std::uint64_t checksum64(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

namespace {

constexpr std::uint64_t kMultiplier1 = 0x9e3779b185ebca87ull;
constexpr std::uint64_t kMultiplier2 = 0xc2b2ae3d27d4eb4full;

// `by` must be between 1 and 63, since a shift by 64 is undefined; only 31 is used.
std::uint64_t rotl(std::uint64_t v, int by) {
    return (v << by) | (v >> (64 - by));
}

// Eight bytes as a little-endian number, whatever the machine.
std::uint64_t wordAt(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

} // namespace

// Consumes `count` blocks of 32 bytes, four 8-byte words per block with one word going into each
// lane. The lanes carry over between calls, so the blocks are mixed in order.
void TextChecksum::blocks(const char* bytes, std::size_t count) {
    // The lanes in registers: four chains the processor runs side by side.
    std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (std::size_t i = 0; i < count; ++i, bytes += 32) {
        a = rotl(a + wordAt(bytes) * kMultiplier2, 31) * kMultiplier1;
        b = rotl(b + wordAt(bytes + 8) * kMultiplier2, 31) * kMultiplier1;
        c = rotl(c + wordAt(bytes + 16) * kMultiplier2, 31) * kMultiplier1;
        d = rotl(d + wordAt(bytes + 24) * kMultiplier2, 31) * kMultiplier1;
    }
    lanes_[0] = a;
    lanes_[1] = b;
    lanes_[2] = c;
    lanes_[3] = d;
}

// Takes text in any pieces. Bytes wait in partial_ until a whole block is there, so block
// boundaries fall at the same offsets however the text is split. With 20 bytes buffered and a
// 50-byte piece, 12 bytes fill the buffer and make one block, the next 32 make a second, and the
// last 6 stay buffered.
void TextChecksum::add(std::string_view bytes) {
    length_ += bytes.size();
    if (partialLength_ > 0) {
        const std::size_t take = std::min(bytes.size(), sizeof partial_ - partialLength_);
        std::memcpy(partial_ + partialLength_, bytes.data(), take);
        partialLength_ += take;
        bytes.remove_prefix(take);
        if (partialLength_ < sizeof partial_)
            return;
        blocks(partial_, 1);
        partialLength_ = 0;
    }
    const std::size_t whole = bytes.size() / sizeof partial_;
    blocks(bytes.data(), whole);
    bytes.remove_prefix(whole * sizeof partial_);
    // What is left is shorter than a block, and partial_ is empty at this point, so it fits.
    std::memcpy(partial_, bytes.data(), bytes.size());
    partialLength_ = bytes.size();
}

// Mixes the lanes, then the bytes not yet in a block, then the total length, byte by byte as
// checksum64 does. It changes no state, so it can be asked for midway and adding can go on.
std::uint64_t TextChecksum::value() const {
    std::uint64_t h = kChecksumSeed;
    for (const std::uint64_t lane : lanes_)
        for (int i = 0; i < 8; ++i) {
            h ^= (lane >> (8 * i)) & 0xff;
            h *= 0x100000001b3ull;
        }
    h = checksum64(std::string_view(partial_, partialLength_), h);
    for (int i = 0; i < 8; ++i) {
        h ^= (length_ >> (8 * i)) & 0xff;
        h *= 0x100000001b3ull;
    }
    return h;
}

// The one-shot form; it equals the value of a TextChecksum fed the same bytes in any pieces.
std::uint64_t textChecksum(std::string_view text) {
    TextChecksum sum;
    sum.add(text);
    return sum.value();
}

// The payload is the kind (1 byte), then base length, base checksum and path length (8 bytes
// each), then the path: 25 bytes before the path, as parseJournal expects. The magic lies outside
// the record and its check.
std::string journalHeaderRecord(const JournalHeader& header) {
    std::string payload;
    payload.push_back(static_cast<char>(header.kind));
    putU64(payload, header.baseLength);
    putU64(payload, header.baseChecksum);
    putU64(payload, header.path.size());
    payload.append(header.path);
    return std::string(kJournalMagic) + record('H', payload);
}

// Only the head, so a writer can send the text straight after it and finish with
// journalRecordCheck without holding the whole record.
std::string journalSnapshotHead(std::uint64_t length) {
    std::string head(1, 'S');
    putU64(head, length);
    return head;
}

// The payload starts with the position, so the length field counts its 8 bytes. Inserting 5 bytes
// at 100 writes a length of 13, then 100, which makes a head of 17 bytes.
std::string journalInsertHead(std::uint64_t position, std::uint64_t length) {
    std::string head(1, 'I');
    putU64(head, length + 8);
    putU64(head, position);
    return head;
}

// Equals the check that record() would append over the head and the bytes joined, because
// checksum64 continues from the head's value.
std::string journalRecordCheck(std::string_view head, std::string_view bytes) {
    std::string check;
    putU64(check, checksum64(bytes, checksum64(head)));
    return check;
}

namespace {

// A record whole, from its head and text.
std::string joined(const std::string& head, std::string_view text) {
    std::string out;
    out.reserve(head.size() + text.size() + 8);
    out.append(head).append(text).append(journalRecordCheck(head, text));
    return out;
}

} // namespace

std::string journalSnapshotRecord(std::string_view text) {
    return joined(journalSnapshotHead(text.size()), text);
}

std::string journalInsertRecord(std::uint64_t position, std::string_view bytes) {
    return joined(journalInsertHead(position, bytes.size()), bytes);
}

std::string journalDeleteRecord(std::uint64_t position, std::uint64_t length) {
    std::string payload;
    putU64(payload, position);
    putU64(payload, length);
    return record('D', payload);
}

std::string journalSavingRecord(std::string_view text) {
    std::string payload;
    putU64(payload, text.size());
    putU64(payload, textChecksum(text));
    return record('V', payload);
}

namespace {

constexpr std::size_t kWindow = kJournalReadWindow;
// A header longer than this names no path a system has.
constexpr std::uint64_t kLongestHeader = 64 * 1024;

class BytesSource final : public JournalSource {
public:
    explicit BytesSource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    // Compares n with what is left after `at`, so that at + n is never computed and cannot wrap.
    bool read(std::uint64_t at, std::size_t n, char* out) const override {
        if (at > bytes_.size() || n > bytes_.size() - at)
            return false;
        std::memcpy(out, bytes_.data() + at, n);
        return true;
    }

private:
    std::string bytes_;
};

// Takes ownership of `fd` and closes it when the last shared_ptr goes. The size is the caller's
// and is not measured here.
class FileSource final : public JournalSource {
public:
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    std::uint64_t size() const override { return size_; }
    // pread leaves the file offset alone. Short reads are continued, EINTR is retried, and
    // reaching the end of the file before n bytes counts as a failure.
    bool read(std::uint64_t at, std::size_t n, char* out) const override {
        while (n > 0) {
            const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            out += got;
            n -= static_cast<std::size_t>(got);
            at += static_cast<std::uint64_t>(got);
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t size_;
};

// Reads a journal through a window of at most kWindow bytes, so that
// small records cost no call each.
class WindowReader {
public:
    explicit WindowReader(const JournalSource& source) : source_(source) {}
    // The `n` (at most kWindow) bytes at `at`, good until the next call;
    // nothing when they cannot be read.
    const char* get(std::uint64_t at, std::size_t n) {
        // Served from the current window when [at, at + n) lies wholly inside it. The tests come
        // in this order so that the subtractions never wrap.
        if (at >= from_ && at - from_ <= window_.size() && n <= window_.size() - (at - from_))
            return window_.data() + (at - from_);
        if (at > source_.size() || n > kWindow)
            return nullptr;
        // Otherwise the window is refilled from `at` with as much as kWindow allows or the source
        // has left. A request that runs past the end gets nothing.
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, source_.size() - at));
        if (n > want)
            return nullptr;
        window_.resize(want);
        if (!source_.read(at, want, window_.data())) {
            // Without this, the resized window would keep its size with `from_` unchanged, and
            // later calls would serve its stale bytes as if they lay at `from_`.
            window_.clear();
            return nullptr;
        }
        from_ = at;
        return window_.data();
    }

private:
    const JournalSource& source_;
    std::string window_;
    std::uint64_t from_ = 0;
};

// Reads [at, at + length) a window at a time; false when it cannot be read
// or `onPiece` says stop.
bool readPieces(WindowReader& reader, std::uint64_t at, std::uint64_t length,
                const std::function<bool(std::string_view)>& onPiece) {
    // Each piece is at most kWindow bytes, and the pieces follow one another. A zero length never
    // calls onPiece and succeeds.
    while (length > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length, kWindow));
        const char* piece = reader.get(at, n);
        if (!piece || !onPiece(std::string_view(piece, n)))
            return false;
        at += n;
        length -= n;
    }
    return true;
}

} // namespace

std::shared_ptr<const JournalSource> journalInMemory(std::string bytes) {
    return std::make_shared<BytesSource>(std::move(bytes));
}

std::shared_ptr<const JournalSource> journalInFile(int fd, std::uint64_t size) {
    return std::make_shared<FileSource>(fd, size);
}

// The bytes are copied into a source that the content keeps, because its spans are offsets into
// that source.
std::optional<JournalContent> parseJournal(std::string_view bytes, std::string& error) {
    return parseJournal(journalInMemory(std::string(bytes)), error);
}

std::optional<JournalContent> parseJournal(std::shared_ptr<const JournalSource> source,
                                           std::string& error,
                                           const std::function<bool(std::uint64_t)>& onRead) {
    const std::uint64_t size = source->size();
    {
        std::string magic(kJournalMagic.size(), '\0');
        if (size < kJournalMagic.size() || !source->read(0, magic.size(), magic.data()) ||
            magic != kJournalMagic) {
            error = "it is not a recovery journal";
            return std::nullopt;
        }
    }
    JournalContent content;
    content.source = source;
    WindowReader reader(*source);
    bool haveHeader = false;
    std::uint64_t at = kJournalMagic.size();
    // The text's length as the edits go, for telling whether each fits.
    std::uint64_t length = 0;
    bool lengthKnown = false;
    bool stopped = false;
    std::uint64_t nextReport = 0;
    // Each pass takes one record, and `at` always sits at the start of a record.
    while (at < size) {
        const std::uint64_t rest = size - at;
        // Fewer than 9 bytes cannot hold a type and a length: this is the tail of a cut write.
        if (rest < 9) {
            content.cut = true;
            break;
        }
        // The type, the length and the head's check are taken out at once, because the reads that
        // follow spoil this pointer.
        const char* head = reader.get(at, 9);
        if (!head) {
            error = "it could not be read";
            return std::nullopt;
        }
        const char type = head[0];
        const std::uint64_t payloadLength = getU64(std::string_view(head + 1, 8));
        const std::uint64_t headCheck = checksum64(std::string_view(head, 9));
        // Tested in this order so that rest - 9 - payloadLength never wraps; 8 more bytes must
        // remain for the check.
        if (payloadLength > rest - 9 || rest - 9 - payloadLength < 8) {
            // Runs past the end: the write that was cut short.
            content.cut = true;
            break;
        }
        // The check over the record, read a window at a time; the first
        // bytes of the payload are kept for the fields they hold.
        std::string front;
        std::uint64_t check = headCheck;
        // A header keeps up to kLongestHeader bytes for its path. Other records need at most their
        // first 16 bytes: position and length, or size and checksum.
        const std::uint64_t frontLength = type == 'H' ? kLongestHeader : 16;
        std::uint64_t readSoFar = 0;
        const bool read = readPieces(reader, at + 9, payloadLength, [&](std::string_view piece) {
            check = checksum64(piece, check);
            if (front.size() < frontLength)
                front.append(piece.substr(0, static_cast<std::size_t>(
                                                 std::min<std::uint64_t>(piece.size(),
                                                                         frontLength - front.size()))));
            readSoFar += piece.size();
            // Told once a mebibyte, not once a record.
            if (onRead && at + 9 + readSoFar >= nextReport) {
                nextReport = at + 9 + readSoFar + (1u << 20);
                // onRead gets the absolute offset reached. Returning false ends the walk, and the
                // parse then fails with "stopped".
                stopped = !onRead(at + 9 + readSoFar);
            }
            return !stopped;
        });
        const char* stored = read ? reader.get(at + 9 + payloadLength, 8) : nullptr;
        if (!stored) {
            error = stopped ? "stopped" : "it could not be read";
            return std::nullopt;
        }
        const std::uint64_t recordEnd = at + 9 + payloadLength + 8;
        // A failed check on the last record cuts the journal there and keeps everything before it.
        // The same failure with any record after it rejects the whole journal.
        if (check != getU64(std::string_view(stored, 8))) {
            if (recordEnd == size) {
                // The last record, spoilt: a write that never reached the disk.
                content.cut = true;
                break;
            }
            error = "a record in the middle is damaged";
            return std::nullopt;
        }
        const std::uint64_t payloadAt = at + 9;
        // `at` moves past the record before the switch, so a header or a snapshot sets the edits
        // span to begin right after itself.
        at = recordEnd;

        if (!haveHeader && type != 'H') {
            error = "it does not begin with its header";
            return std::nullopt;
        }
        switch (type) {
        case 'H': {
            if (haveHeader) {
                error = "it has two headers";
                return std::nullopt;
            }
            // Refused before `front` is read for the kind, the two lengths and the path length.
            if (payloadLength < 25) {
                error = "its header is too short";
                return std::nullopt;
            }
            const std::string_view payload = front;
            const auto kind = static_cast<std::uint8_t>(payload[0]);
            if (kind != static_cast<std::uint8_t>(JournalKind::EditsOfSavedFile) &&
                kind != static_cast<std::uint8_t>(JournalKind::Snapshots)) {
                error = "its header names an unknown kind";
                return std::nullopt;
            }
            content.header.kind = static_cast<JournalKind>(kind);
            content.header.baseLength = getU64(payload.substr(1, 8));
            content.header.baseChecksum = getU64(payload.substr(9, 8));
            const std::uint64_t pathLength = getU64(payload.substr(17, 8));
            // A header longer than kLongestHeader would have its path cut short in `front`, so it
            // is refused rather than read short.
            if (payloadLength > kLongestHeader || pathLength != payloadLength - 25 ||
                content.header.baseLength > kLargestText) {
                error = "its header does not add up";
                return std::nullopt;
            }
            content.header.path = std::string(payload.substr(25));
            // An empty path is accepted; any other path must be absolute and free of NUL bytes.
            if (content.header.path.find('\0') != std::string::npos ||
                (!content.header.path.empty() && content.header.path[0] != '/')) {
                error = "its header names no proper file";
                return std::nullopt;
            }
            haveHeader = true;
            content.edits = {at, 0};
            // Edits of a saved file start from its recorded length. A snapshots journal has no
            // length until its first snapshot.
            if (content.header.kind == JournalKind::EditsOfSavedFile) {
                length = content.header.baseLength;
                lengthKnown = true;
            }
            break;
        }
        case 'V':
            if (payloadLength != 16) {
                error = "a save record has the wrong size";
                return std::nullopt;
            }
            content.saving = std::make_pair(getU64(std::string_view(front).substr(0, 8)),
                                            getU64(std::string_view(front).substr(8, 8)));
            // The edits before it stay as they are; it is no edit itself.
            break;
        // A snapshot replaces everything before it. Later edits apply to it, and an earlier edit
        // that did not fit no longer matters.
        case 'S':
            content.saving.reset();
            content.snapshot = JournalSpan{payloadAt, payloadLength};
            content.edits = {at, 0};
            content.editCount = 0;
            content.changedBytes = payloadLength;
            content.editsFit = true;
            length = payloadLength;
            lengthKnown = true;
            break;
        case 'I':
        case 'D': {
            if (payloadLength < 8 || (type == 'D' && payloadLength != 16)) {
                error = "an edit record has the wrong size";
                return std::nullopt;
            }
            const std::uint64_t position = getU64(std::string_view(front).substr(0, 8));
            const std::uint64_t editLength =
                type == 'I' ? payloadLength - 8 : getU64(std::string_view(front).substr(8, 8));
            // position is tested first so that length - position cannot wrap. Example: with a
            // 10-byte text, deleting 3 bytes at 8 leaves only 2, so editsFit turns false and
            // length stays 10. Only a later snapshot makes it true again.
            if (!lengthKnown || position > length ||
                (type == 'D' && editLength > length - position) ||
                (type == 'I' && length + editLength > kLargestText))
                content.editsFit = false;
            else
                length = type == 'I' ? length + editLength : length - editLength;
            content.saving.reset();
            content.changedBytes += editLength;
            ++content.editCount;
            // The span reaches the end of this edit and takes in any save records between edits,
            // which visitEdits skips.
            content.edits.length = at - content.edits.at;
            break;
        }
        default:
            error = "it holds a record of an unknown type";
            return std::nullopt;
        }
    }
    if (!haveHeader) {
        error = "it ends before its header";
        return std::nullopt;
    }
    // A snapshots journal with neither a snapshot nor edits passes here; rebuildText then reports
    // that it holds no text.
    if (content.header.kind == JournalKind::Snapshots && !content.snapshot && content.editCount > 0) {
        error = "its edits have nothing to apply to";
        return std::nullopt;
    }
    // This is the text's length after all the edits only while they all fit; otherwise it stops at
    // the length before the first misfit. It is 0 when no length was ever known.
    content.endLength = length;
    return content;
}

bool visitSnapshot(const JournalContent& content,
                   const std::function<void(std::string_view)>& onPiece) {
    // With no snapshot there is nothing to visit, and that counts as success.
    if (!content.snapshot)
        return true;
    WindowReader reader(*content.source);
    return readPieces(reader, content.snapshot->at, content.snapshot->length,
                      [&](std::string_view piece) {
                          onPiece(piece);
                          return true;
                      });
}

// Re-reads the edits span without the checks parseJournal made. It fails only when a record does
// not fit the span or cannot be read.
bool visitEdits(const JournalContent& content,
                const std::function<void(const JournalEdit&, std::string_view bytes)>& onEdit) {
    WindowReader reader(*content.source);
    std::uint64_t at = content.edits.at;
    const std::uint64_t end = content.edits.at + content.edits.length;
    while (at < end) {
        // The smallest record, an empty insert, is 25 bytes: head, position and check. Reading 25
        // bytes also brings in a delete's length.
        const char* head = end - at < 25 ? nullptr : reader.get(at, 25);
        if (!head)
            return false;
        const std::uint64_t payloadLength = getU64(std::string_view(head + 1, 8));
        // The whole record must end within the span: 9 + payload + 8 must not exceed end - at.
        if (payloadLength < 8 || payloadLength > end - at - 17)
            return false;
        if (head[0] == 'V') { // a save begun between edits: no edit itself
            at += 9 + payloadLength + 8;
            continue;
        }
        JournalEdit edit;
        edit.insert = head[0] == 'I';
        edit.position = getU64(std::string_view(head + 9, 8));
        if (edit.insert) {
            edit.length = payloadLength - 8;
            std::uint64_t position = edit.position;
            if (edit.length == 0)
                onEdit(edit, std::string_view());
            else if (!readPieces(reader, at + 17, edit.length, [&](std::string_view piece) {
                         onEdit(JournalEdit{true, position, piece.size()}, piece);
                         position += piece.size();
                         return true;
                     }))
                return false;
        } else {
            edit.length = getU64(std::string_view(head + 17, 8));
            onEdit(edit, std::string_view());
        }
        at += 9 + payloadLength + 8;
    }
    return true;
}

// Returns nullopt both when there is no snapshot and when the snapshot cannot be read.
std::optional<std::string> snapshotText(const JournalContent& content) {
    if (!content.snapshot)
        return std::nullopt;
    std::string text;
    text.reserve(static_cast<std::size_t>(content.snapshot->length));
    if (!visitSnapshot(content, [&](std::string_view piece) { text.append(piece); }))
        return std::nullopt;
    return text;
}

bool editsFit(const JournalContent& content, std::string& error) {
    if (!content.editsFit)
        error = "an edit falls outside the text";
    return content.editsFit;
}

// True when the text must start from the saved file; that is the only case in which rebuildText
// reads `base`.
bool needsBase(const JournalContent& content) {
    return !content.snapshot && content.header.kind == JournalKind::EditsOfSavedFile;
}

std::optional<std::string> rebuildText(const JournalContent& content, std::string_view base,
                                       std::string& error) {
    std::string text;
    // The last snapshot comes before the base: the edits after it apply to it, and `base` is then
    // ignored.
    if (content.snapshot) {
        auto snapshot = snapshotText(content);
        if (!snapshot) {
            error = "the journal could not be read again";
            return std::nullopt;
        }
        text = std::move(*snapshot);
    } else if (content.header.kind == JournalKind::EditsOfSavedFile) {
        // The base must match the length and checksum64 the header recorded; otherwise the edits'
        // positions would land in other text.
        if (base.size() != content.header.baseLength ||
            checksum64(base) != content.header.baseChecksum) {
            error = "the file is no longer what the changes were made to";
            return std::nullopt;
        }
        text = std::string(base);
    } else {
        error = "it holds no text yet";
        return std::nullopt;
    }
    // Fit is checked before any edit is applied, so insert and erase below never get positions
    // past the text.
    if (!editsFit(content, error))
        return std::nullopt;
    const bool read = visitEdits(content, [&](const JournalEdit& edit, std::string_view bytes) {
        if (edit.insert)
            text.insert(static_cast<std::size_t>(edit.position), bytes);
        else
            text.erase(static_cast<std::size_t>(edit.position), static_cast<std::size_t>(edit.length));
    });
    if (!read) {
        error = "the journal could not be read again";
        return std::nullopt;
    }
    return text;
}

} // namespace q32
