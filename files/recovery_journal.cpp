#include "files/recovery_journal.h"

#include <cstring>

namespace q32 {
namespace {

// The largest text a journal may describe: more than any file the editor
// opens, far less than would exhaust memory on a hostile length.
constexpr std::uint64_t kLargestText = std::uint64_t(4) << 30;

void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint64_t getU64(std::string_view in) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
    return v;
}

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

std::uint64_t checksum64(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string journalHeaderRecord(const JournalHeader& header) {
    std::string payload;
    payload.push_back(static_cast<char>(header.kind));
    putU64(payload, header.baseLength);
    putU64(payload, header.baseChecksum);
    putU64(payload, header.path.size());
    payload.append(header.path);
    return std::string(kJournalMagic) + record('H', payload);
}

std::string journalSnapshotHead(std::uint64_t length) {
    std::string head(1, 'S');
    putU64(head, length);
    return head;
}

std::string journalInsertHead(std::uint64_t position, std::uint64_t length) {
    std::string head(1, 'I');
    putU64(head, length + 8);
    putU64(head, position);
    return head;
}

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

std::optional<JournalContent> parseJournal(std::string_view bytes, std::string& error) {
    if (bytes.size() < kJournalMagic.size() || bytes.substr(0, kJournalMagic.size()) != kJournalMagic) {
        error = "it is not a recovery journal";
        return std::nullopt;
    }
    JournalContent content;
    bool haveHeader = false;
    std::size_t at = kJournalMagic.size();
    while (at < bytes.size()) {
        const std::string_view rest = bytes.substr(at);
        if (rest.size() < 9) {
            content.cut = true;
            break;
        }
        const char type = rest[0];
        const std::uint64_t length = getU64(rest.substr(1, 8));
        if (length > rest.size() - 9 || rest.size() - 9 - length < 8) {
            // Runs past the end: the write that was cut short.
            content.cut = true;
            break;
        }
        const std::size_t bodyEnd = 9 + static_cast<std::size_t>(length);
        if (checksum64(rest.substr(0, bodyEnd)) != getU64(rest.substr(bodyEnd, 8))) {
            if (at + bodyEnd + 8 == bytes.size()) {
                // The last record, spoilt: a write that never reached the disk.
                content.cut = true;
                break;
            }
            error = "a record in the middle is damaged";
            return std::nullopt;
        }
        const std::string_view payload = rest.substr(9, static_cast<std::size_t>(length));
        at += bodyEnd + 8;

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
            if (payload.size() < 25) {
                error = "its header is too short";
                return std::nullopt;
            }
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
            if (pathLength != payload.size() - 25 || content.header.baseLength > kLargestText) {
                error = "its header does not add up";
                return std::nullopt;
            }
            content.header.path = std::string(payload.substr(25));
            if (content.header.path.find('\0') != std::string::npos ||
                (!content.header.path.empty() && content.header.path[0] != '/')) {
                error = "its header names no proper file";
                return std::nullopt;
            }
            haveHeader = true;
            break;
        }
        case 'S':
            content.snapshot = std::string(payload);
            content.edits.clear();
            content.changedBytes = payload.size();
            break;
        case 'I':
        case 'D': {
            if (payload.size() < 8 || (type == 'D' && payload.size() != 16)) {
                error = "an edit record has the wrong size";
                return std::nullopt;
            }
            JournalEdit edit;
            edit.insert = type == 'I';
            edit.position = getU64(payload.substr(0, 8));
            if (edit.insert) {
                edit.bytes = std::string(payload.substr(8));
                edit.length = edit.bytes.size();
            } else {
                edit.length = getU64(payload.substr(8, 8));
            }
            content.changedBytes += edit.length;
            content.edits.push_back(std::move(edit));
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
    if (content.header.kind == JournalKind::Snapshots && !content.snapshot && !content.edits.empty()) {
        error = "its edits have nothing to apply to";
        return std::nullopt;
    }
    return content;
}

bool editsFit(const JournalContent& content, std::uint64_t length, std::string& error) {
    if (content.snapshot)
        length = content.snapshot->size();
    for (const JournalEdit& edit : content.edits) {
        if (edit.position > length || (!edit.insert && edit.length > length - edit.position) ||
            (edit.insert && length + edit.bytes.size() > kLargestText)) {
            error = "an edit falls outside the text";
            return false;
        }
        length = edit.insert ? length + edit.bytes.size() : length - edit.length;
    }
    return true;
}

bool needsBase(const JournalContent& content) {
    return !content.snapshot && content.header.kind == JournalKind::EditsOfSavedFile;
}

std::optional<std::string> rebuildText(const JournalContent& content, std::string_view base,
                                       std::string& error) {
    std::string text;
    if (content.snapshot) {
        text = *content.snapshot;
    } else if (content.header.kind == JournalKind::EditsOfSavedFile) {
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
    if (!editsFit(content, text.size(), error))
        return std::nullopt;
    for (const JournalEdit& edit : content.edits) {
        if (edit.insert)
            text.insert(static_cast<std::size_t>(edit.position), edit.bytes);
        else
            text.erase(static_cast<std::size_t>(edit.position), static_cast<std::size_t>(edit.length));
    }
    return text;
}

} // namespace q32
