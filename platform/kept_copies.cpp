/*
 * Keeps, finds and restores copies of a file's old bytes around an in-place save. keepCopy picks a
 * private folder (the cache folder, else one among the temporary files), writes the old bytes to a
 * uniquely named copy under an exclusive lock, syncs it, then writes and syncs a ".about"
 * description with the target path and the sizes and ContentChecksum values of the old and new
 * bytes, and syncs the folder. findInterruptedSaves later walks both folders and looks only at
 * names whose process is gone. It removes copies never finished, and copies whose file already
 * holds its whole old or new bytes. It returns the rest, newest first, for restoreKeptCopy or
 * dropKeptCopy.
 */
#include "platform/kept_copies.h"

#include "platform/save_leftovers.h"
#include "platform/save_parts.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q32 {
namespace {

constexpr std::string_view kTagMark = ".q32-";
constexpr std::string_view kAboutSuffix = ".about";
constexpr std::string_view kAboutFirstLine = "quillet32 kept copy 1\n";
// parseCopyName requires exactly this many characters after the tag and its dash, the ones
// mkostemp put in place of the X's.
constexpr size_t kRandomPart = 6; // mkostemp's XXXXXX

// A folder of our own, created when missing; false when it cannot be had or
// is not safely ours (someone else's, or open to others).
bool ownFolder(const std::string& folder, bool create) {
    // An empty or relative path is refused at once, which also lets the loop below start its
    // search past the leading slash.
    if (folder.empty() || folder[0] != '/')
        return false;
    // Each ancestor is made in turn, e.g. "/a/b/c" tries "/a", then "/a/b", then "/a/b/c". mkdir's
    // own errors, EEXIST among them, are ignored: the lstat check below alone decides.
    if (create) {
        for (size_t slash = folder.find('/', 1); slash != std::string::npos;
             slash = folder.find('/', slash + 1))
            ::mkdir(folder.substr(0, slash).c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
    }
    // lstat rather than stat, so a symbolic link standing in the folder's place fails S_ISDIR. The
    // folder must also belong to the effective user and have no group or other permission bits.
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0077) == 0;
}

// The home folder, when it exists: nothing is made in its place.
std::string homeFolder() {
    // A candidate counts only if it is absolute and stat, following links, finds a directory
    // there.
    const auto folder = [](const char* path) {
        struct stat st {};
        return path && *path == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
    };
    // A set, non-empty HOME decides alone: when it is unusable the result is empty and the
    // password entry is not consulted.
    if (const char* home = std::getenv("HOME"); home && *home)
        return folder(home) ? std::string(home) : std::string();
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && folder(pw->pw_dir))
        return pw->pw_dir;
    return {};
}

// Where copies go when there is no cache folder to be had (a user without
// a home): a private folder among the temporary files.
std::string fallbackFolder() {
    // A TMPDIR that is not absolute is ignored for "/tmp". The effective user id ends the name, so
    // each user gets a folder of their own, which ownFolder then checks.
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quillet32-" +
           std::to_string(::geteuid());
}

// Always sixteen lowercase hex digits, zero-padded, so a checksum has a fixed width in a
// description; parseAbout reads it back in base 16.
std::string hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Reads up to `size` bytes at `at`, the whole of them unless the file ends
// first; the count read, or -1 with errno set.
ssize_t readFully(int fd, char* into, size_t size, off_t at) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, size - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // End of file: the short count is returned, and callers take a count below what they asked
        // for as the file's end.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// The size and checksum of the file at path; false when it cannot be read.
bool checksumOfFile(const std::string& path, off_t& size, uint64_t& checksum) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[1u << 20]);
    ContentChecksum sum;
    off_t at = 0;
    for (;;) {
        // A read shorter than the buffer means the file ended. A file of exactly 1 MiB takes a
        // second read that returns 0 and adds nothing to the sum.
        const ssize_t n = readFully(fd, buffer.get(), 1u << 20, at);
        if (n < 0) {
            ::close(fd);
            return false;
        }
        sum.add(std::string_view(buffer.get(), static_cast<size_t>(n)));
        at += n;
        if (n < (1 << 20))
            break;
    }
    ::close(fd);
    // The size is the count actually read, not st_size, so size and checksum describe the same
    // bytes.
    size = at;
    checksum = sum.value();
    return true;
}

// What a description records: the target path, and the size and ContentChecksum value of the old
// bytes (those in the copy) and of the new bytes the save meant to write.
struct About {
    std::string target;
    off_t oldSize = 0;
    uint64_t oldChecksum = 0;
    off_t newSize = 0;
    uint64_t newChecksum = 0;
};

// The path's byte length comes before the path, so a path holding a newline still parses, e.g.
// "/a" is written as "path 2\n/a\n" followed by the old and new lines and "end".
std::string aboutText(const About& a) {
    return std::string(kAboutFirstLine) + "path " + std::to_string(a.target.size()) + "\n" +
           a.target + "\nold " + std::to_string(a.oldSize) + " " + hex(a.oldChecksum) + "\nnew " +
           std::to_string(a.newSize) + " " + hex(a.newChecksum) + "\nend\n";
}

// Reads a description; false when it is not one, or not a whole one.
bool parseAbout(std::string_view text, About& a) {
    // Any other first line, another version number included, rejects the whole text.
    if (text.substr(0, kAboutFirstLine.size()) != kAboutFirstLine)
        return false;
    text.remove_prefix(kAboutFirstLine.size());
    // At most 24 characters are read, more than any 64-bit value needs in decimal (20) or hex
    // (16). strtoull would skip leading whitespace and take a sign; the first-character test
    // rejects both.
    auto number = [&](unsigned long long& v, int base) {
        char* end = nullptr;
        const std::string digits(text.substr(0, std::min<size_t>(text.size(), 24)));
        errno = 0;
        v = std::strtoull(digits.c_str(), &end, base);
        const size_t used = static_cast<size_t>(end - digits.c_str());
        if (used == 0 || errno != 0 || !std::isxdigit(static_cast<unsigned char>(digits[0])))
            return false;
        text.remove_prefix(used);
        return true;
    };
    auto literal = [&](std::string_view word) {
        if (text.substr(0, word.size()) != word)
            return false;
        text.remove_prefix(word.size());
        return true;
    };
    unsigned long long length = 0, oldSize = 0, oldSum = 0, newSize = 0, newSum = 0;
    // The stated length must fit in what remains, or substr below would take a shorter path than
    // recorded.
    if (!literal("path ") || !number(length, 10) || !literal("\n") || length > text.size())
        return false;
    a.target = std::string(text.substr(0, length));
    text.remove_prefix(length);
    // The text must then end exactly with "\nend\n", so a truncated description, or one with bytes
    // after it, fails.
    if (!literal("\nold ") || !number(oldSize, 10) || !literal(" ") || !number(oldSum, 16) ||
        !literal("\nnew ") || !number(newSize, 10) || !literal(" ") || !number(newSum, 16) ||
        text != "\nend\n")
        return false;
    // A value above INT64_MAX would not fit off_t, and a relative target could not be checked
    // later.
    if (a.target.empty() || a.target[0] != '/' || oldSize > INT64_MAX || newSize > INT64_MAX)
        return false;
    a.oldSize = static_cast<off_t>(oldSize);
    a.oldChecksum = oldSum;
    a.newSize = static_cast<off_t>(newSize);
    a.newChecksum = newSum;
    return true;
}

// Reads at most 64 KiB and refuses a symbolic link. A file that fills the whole buffer is refused
// as possibly longer, so a description of exactly 65536 bytes is rejected.
bool readSmallFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    text.assign(64u << 10, '\0');
    const ssize_t n = readFully(fd, text.data(), text.size(), 0);
    ::close(fd);
    if (n < 0 || static_cast<size_t>(n) == text.size())
        return false;
    text.resize(static_cast<size_t>(n));
    return true;
}

// Whether name is a copy's ("<file>.<time>.q32-<tag>-XXXXXX") or a
// description's (the same + ".about"); the tag in `tag`.
bool parseCopyName(std::string_view name, ProcessTag& tag, bool& isAbout) {
    // rfind takes the last ".q32-", so a file name that holds the mark itself still parses. After
    // the tag exactly one '-' and the six random characters must follow, nothing more.
    isAbout = name.size() > kAboutSuffix.size() &&
              name.substr(name.size() - kAboutSuffix.size()) == kAboutSuffix;
    if (isAbout)
        name.remove_suffix(kAboutSuffix.size());
    const size_t mark = name.rfind(kTagMark);
    if (mark == std::string_view::npos)
        return false;
    const std::string_view rest = name.substr(mark + kTagMark.size());
    size_t used = 0;
    const auto parsed = parseProcessTag(rest, used);
    if (!parsed || rest.size() != used + 1 + kRandomPart || rest[used] != '-')
        return false;
    tag = *parsed;
    return true;
}

// The description goes before the copy, the order dropKeptFiles relies on; unlink errors are
// ignored.
void removeBoth(const std::string& copy, const std::string& about) {
    ::unlink(about.c_str());
    ::unlink(copy.c_str());
}

} // namespace

// Mixes one 64-bit word into the state by an xor, a multiply and a shift-xor.
void ContentChecksum::word(uint64_t w) {
    state_ = (state_ ^ w) * 0x9E3779B97F4A7C15ull;
    state_ ^= state_ >> 29;
}

// Bytes first top up a tail left by an earlier call until it has 8. Then whole 8-byte words are
// taken directly, and fewer than 8 leftovers become the new tail. So "abc" then "defghij" gives
// the same words as "abcdefghij" at once: "abcdefgh" is one word in both cases, and "ij" waits in
// the tail.
void ContentChecksum::add(std::string_view bytes) {
    length_ += bytes.size();
    size_t at = 0;
    while (tailSize_ > 0 && at < bytes.size()) {
        tail_[tailSize_++] = static_cast<unsigned char>(bytes[at++]);
        if (tailSize_ == 8) {
            uint64_t w;
            std::memcpy(&w, tail_, 8);
            word(w);
            tailSize_ = 0;
        }
    }
    for (; at + 8 <= bytes.size(); at += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + at, 8);
        word(w);
    }
    for (; at < bytes.size(); ++at)
        tail_[tailSize_++] = static_cast<unsigned char>(bytes[at]);
}

// Works on a copy, so add may go on afterwards. A partial tail is zero-padded to a word, then the
// total length is mixed in: "a" and "a\0" pad to the same word, but their lengths 1 and 2 differ.
uint64_t ContentChecksum::value() const {
    ContentChecksum end = *this;
    if (end.tailSize_ > 0) {
        unsigned char last[8] = {};
        std::memcpy(last, end.tail_, end.tailSize_);
        uint64_t w;
        std::memcpy(&w, last, 8);
        end.word(w);
    }
    end.word(length_);
    uint64_t v = end.state_;
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    return v;
}

// XDG_CACHE_HOME counts only when absolute. With neither it nor a home folder the result is empty,
// which ownFolder refuses, so keepCopy falls back.
std::string keptCopyFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return std::string(cache) + "/quillet32";
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.cache/quillet32";
}

namespace save_parts {

// False with errno set on failure; kept.folder then names the last folder tried, for the caller's
// message. The copy is whole and synced before the description exists, and both names are synced
// into the folder before true.
bool keepCopy(int fd, off_t size, const std::string& target, std::string_view newBytes,
              KeptFiles& kept) {
    std::string folder = keptCopyFolder();
    kept.folder = folder;
    if (!ownFolder(folder, true)) {
        folder = fallbackFolder();
        kept.folder = folder;
        if (!ownFolder(folder, true)) {
            // ownFolder leaves no errno of its own, so one is set for the caller's message.
            errno = EACCES;
            return false;
        }
    }
    char when[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    // Within the 255 bytes a name may have: the file's name is cut short.
    kept.copy = folder + "/" + target.substr(target.rfind('/') + 1, 150) + "." + when +
                std::string(kTagMark) + processTagText() + "-XXXXXX";
    // mkostemp replaces the X's in kept.copy's own buffer, so kept.copy holds the real name
    // afterwards. The new file is created with mode 0600, and kept.fd holds it until
    // dropKeptFiles.
    kept.fd = ::mkostemp(kept.copy.data(), O_CLOEXEC);
    if (kept.fd < 0)
        return false;
    // Set only once the copy exists, so a failure before this point has no description name to
    // remove.
    kept.about = kept.copy + std::string(kAboutSuffix);
    // Held while this process lives: the copy is a live save's.
    (void)::flock(kept.fd, LOCK_EX | LOCK_NB);
    // dropKeptFiles's unlink and close may change errno; the failing step's own error is put back
    // for the caller.
    auto fail = [&] {
        const int err = errno;
        dropKeptFiles(kept);
        errno = err;
        return false;
    };
    About about;
    about.target = target;
    about.oldSize = size;
    ContentChecksum oldSum;
    std::unique_ptr<char[]> buffer(new char[1u << 20]);
    // 1 MiB pieces are copied to the same offsets and summed as written, so oldChecksum covers
    // exactly the bytes in the copy.
    for (off_t at = 0; at < size;) {
        const ssize_t n =
            ::pread(fd, buffer.get(), static_cast<size_t>(std::min<off_t>(size - at, 1 << 20)), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // shrank under us: the copy would not be whole
            return fail();
        }
        const std::string_view piece(buffer.get(), static_cast<size_t>(n));
        if (!writeAllAt(kept.fd, piece, at))
            return fail();
        oldSum.add(piece);
        at += n;
    }
    // The copy must be on disk before a description can claim it whole.
    if (::fsync(kept.fd) != 0)
        return fail();
    about.oldChecksum = oldSum.value();
    // The new bytes' checksum lets a later run see that the save ended.
    ContentChecksum newSum;
    newSum.add(newBytes);
    about.newSize = static_cast<off_t>(newBytes.size());
    about.newChecksum = newSum.value();

    // The description, only now that the copy is whole and on disk.
    const int aboutFd =
        ::open(kept.about.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // O_EXCL and O_NOFOLLOW: an existing name or link at this path fails rather than being reused
    // or followed.
    if (aboutFd < 0)
        return fail();
    const std::string text = aboutText(about);
    if (!writeAllAt(aboutFd, text, 0) || ::fsync(aboutFd) != 0) {
        const int err = errno;
        ::close(aboutFd);
        errno = err;
        return fail();
    }
    ::close(aboutFd);
    // Both names on disk before the file is touched.
    if (const int err = syncFolder(folder, FaultAt::CopyFolderSync)) {
        // syncFolder returns an error number, zero when it succeeds.
        errno = err;
        return fail();
    }
    return true;
}

// A negative kept.fd means mkostemp failed or the files were dropped already, so a second call
// does nothing.
void dropKeptFiles(KeptFiles& kept) {
    if (kept.fd < 0)
        return;
    // The description first: a copy found without one is taken for one
    // never finished, and goes.
    removeBoth(kept.copy, kept.about);
    ::close(kept.fd);
    // Marks the files as dropped for later calls.
    kept.fd = -1;
}

} // namespace save_parts

// Both folders are searched, created by no one here: ownFolder is called without create, and an
// empty or unusable folder is skipped.
std::vector<KeptCopy> findInterruptedSaves(const std::vector<std::string>& onlyOf) {
    std::vector<KeptCopy> found;
    for (const std::string& folder : {keptCopyFolder(), fallbackFolder()}) {
        if (!ownFolder(folder, false))
            continue;
        DIR* listing = ::opendir(folder.c_str());
        if (!listing)
            continue;
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(listing))
            names.emplace_back(entry->d_name);
        ::closedir(listing);
        // Sorting puts each copy just before its description. When a copy is removed below, the
        // description reached next finds no copy and is unlinked again, harmlessly.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            ProcessTag tag;
            bool isAbout = false;
            // Only names whose process processGone reports ended are looked at.
            if (!parseCopyName(name, tag, isAbout) || !processGone(tag))
                continue;
            const std::string copyPath =
                folder + "/" + (isAbout ? name.substr(0, name.size() - kAboutSuffix.size()) : name);
            const std::string aboutPath = copyPath + std::string(kAboutSuffix);
            struct stat copyStat {};
            const bool copyThere = ::lstat(copyPath.c_str(), &copyStat) == 0;
            // A description is only cleaned up here when its copy is gone; otherwise its copy's
            // entry does the work.
            if (isAbout) {
                if (!copyThere) // the copy went and its description stayed
                    ::unlink(aboutPath.c_str());
                continue;
            }
            // A non-regular entry, or one lockedByLiveSave reports, is left alone.
            if (!S_ISREG(copyStat.st_mode) || lockedByLiveSave(copyPath))
                continue;
            std::string text;
            About about;
            struct stat aboutStat {};
            // A missing, oversized or unparsable description, or one whose old size differs from
            // the copy's, marks a copy never finished. The description's modification time is
            // later taken as when the copy was finished.
            if (!readSmallFile(aboutPath, text) || !parseAbout(text, about) ||
                about.oldSize != copyStat.st_size || ::lstat(aboutPath.c_str(), &aboutStat) != 0) {
                removeBoth(copyPath, aboutPath); // never finished
                continue;
            }
            // Unfinished copies of any file are removed first; only then does onlyOf narrow which
            // files are read.
            if (!onlyOf.empty() &&
                std::find(onlyOf.begin(), onlyOf.end(), about.target) == onlyOf.end())
                continue;
            off_t size = 0;
            uint64_t sum = 0;
            // A target holding its old bytes means the save never began; its new bytes, that it
            // ended. A target that cannot be read keeps its copy, to be offered.
            if (checksumOfFile(about.target, size, sum) &&
                ((size == about.oldSize && sum == about.oldChecksum) ||
                 (size == about.newSize && sum == about.newChecksum))) {
                removeBoth(copyPath, aboutPath); // the file is whole: old or new
                continue;
            }
            found.push_back({copyPath, aboutPath, about.target, about.oldSize, about.oldChecksum,
                             aboutStat.st_mtim});
        }
    }
    // Newest first by the description's time; stable_sort keeps name order among equal times.
    std::stable_sort(found.begin(), found.end(), [](const KeptCopy& a, const KeptCopy& b) {
        return a.made.tv_sec != b.made.tv_sec ? a.made.tv_sec > b.made.tv_sec
                                              : a.made.tv_nsec > b.made.tv_nsec;
    });
    return found;
}

// The copy is reread and checked against the recorded size and checksum before the target is
// written; on either failure the copy stays.
SaveResult restoreKeptCopy(const KeptCopy& copy) {
    const ReadResult old = readWholeFile(copy.copyPath);
    if (!old.ok) {
        SaveResult r;
        r.error = old.error;
        return r;
    }
    ContentChecksum sum;
    sum.add(old.bytes());
    if (static_cast<off_t>(old.size) != copy.size || sum.value() != copy.checksum) {
        SaveResult r;
        r.error = "The copy no longer holds the bytes it was made with.";
        return r;
    }
    // The user asked for these bytes back: a file whose mode forbids
    // writing is no reason for root to refuse.
    SaveResult written = writeWholeFile(copy.target, old.bytes(), {.overwriteReadOnly = true});
    // Removed only after the write succeeded, so a failed restore can be tried again.
    if (written.ok)
        dropKeptCopy(copy);
    return written;
}

void dropKeptCopy(const KeptCopy& copy) {
    removeBoth(copy.copyPath, copy.aboutPath);
}

} // namespace q32
