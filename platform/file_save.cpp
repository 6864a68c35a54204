#include "platform/file_save.h"

#include "platform/save_leftovers.h"
#include "platform/save_parts.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q32 {
namespace {

struct Fault {
    bool armed = false;
    int errnoValue = 0;
    size_t afterBytes = 0;
};

struct Faults {
    std::array<Fault, 7> at{};
    bool kill = false;
    size_t killAfter = 0;
    bool noUnnamedTempFiles = false;
} faults;

Fault& faultFor(FaultAt where) {
    return faults.at[static_cast<size_t>(where)];
}

// The file a save writes: symbolic links followed to their end. A loop, or
// a chain too long to follow, ends on a link.
std::string resolveLinks(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return target;
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0)
            return target;
        link.resize(static_cast<size_t>(n));
        if (!link.empty() && link[0] == '/') {
            target = link;
        } else {
            const auto slash = target.rfind('/');
            target =
                (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
        }
    }
    return target;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A hidden name for the new file in folder, tagged with this process, so
// that a later run can remove it should this one die before the rename.
std::string randomName(const std::string& folder) {
    static std::mt19937_64 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix;
    for (int i = 0; i < 12; ++i)
        suffix += letters[random() % (sizeof letters - 1)];
    return taggedSaveFileName(folder, suffix);
}

// A new file in folder for the new bytes: unnamed where the file system
// allows (nothing is left if the process dies), named, hidden and tagged
// otherwise. Locked while this process lives, so that no other run takes it
// for a dead one's. Returns the descriptor, or -1 with errno set; `named`
// gets the name when the file has one.
int createTempFile(const std::string& folder, mode_t mode, std::string& named) {
    named.clear();
    int err = 0;
    if (save_parts::faultArmed(FaultAt::TempFile, err)) {
        errno = err;
        return -1;
    }
    if (!faults.noUnnamedTempFiles) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        // The file system has no unnamed files: use a named one. Refusals
        // of the folder itself are the caller's to handle.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return -1;
    }
    std::string name = taggedSaveFileName(folder, "XXXXXX");
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
        named = name;
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        ::fchmod(fd, mode);
    }
    return fd;
}

// Gives the unnamed file behind fd a hidden name in folder.
bool linkUnnamed(int fd, const std::string& folder, std::string& named) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        named = randomName(folder);
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (::linkat(fd, "", AT_FDCWD, named.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    named.clear();
    return false;
}

enum class Replaced { Done, Failed, UseInPlace };

// The usual save: a new file beside the old one takes its place.
Replaced replaceFile(const std::string& target, bool exists, const struct stat& old,
                     std::string_view bytes, SaveResult& result) {
    const std::string folder = save_parts::folderOf(target);
    std::string named;
    const int fd = createTempFile(folder, exists ? (old.st_mode & 0777) : newFileMode(), named);
    if (fd < 0) {
        const int err = errno;
        // The folder takes no new file, but the file itself may be writable.
        if (exists && (err == EACCES || err == EPERM || err == EROFS))
            return Replaced::UseInPlace;
        result = save_parts::failure(err);
        return Replaced::Failed;
    }
    auto discard = [&] {
        ::close(fd);
        if (!named.empty())
            ::unlink(named.c_str());
    };
    if (exists && !save_parts::carryMetadata(fd, target, old)) {
        discard(); // replacing would change the file's owner, group, mode or attributes
        return Replaced::UseInPlace;
    }
    if (!save_parts::writeNewBytes(fd, bytes, 0) || ::fsync(fd) != 0) {
        const int err = errno;
        discard();
        result = save_parts::failure(err);
        return Replaced::Failed;
    }
    // Writing cleared the set-user-ID and set-group-ID bits that
    // carryMetadata gave the new file: set now, with the bytes on disk.
    const std::string warning = exists ? save_parts::putBackIdBits(fd, old.st_mode) : std::string();
    if (named.empty() && !linkUnnamed(fd, folder, named)) {
        const int err = errno;
        discard();
        result = save_parts::failure(err);
        return Replaced::Failed;
    }
    int err = 0;
    if (save_parts::faultArmed(FaultAt::Rename, err) ||
        ::rename(named.c_str(), target.c_str()) != 0) {
        err = err ? err : errno;
        discard();
        // A sticky folder lets only the owner replace a file; writing it may
        // still be allowed.
        if (exists && (err == EPERM || err == EACCES))
            return Replaced::UseInPlace;
        result = save_parts::failure(err);
        return Replaced::Failed;
    }
    result.stamp = stampOfDescriptor(fd);
    ::close(fd);
    if (const int synced = save_parts::syncFolder(folder)) {
        result = save_parts::failure(synced);
        return Replaced::Failed;
    }
    result.ok = true;
    result.warning = warning;
    return Replaced::Done;
}

} // namespace

namespace save_parts {

SaveResult failure(int err) {
    SaveResult r;
    r.error = std::strerror(err);
    return r;
}

bool faultArmed(FaultAt where, int& err) {
    const Fault& f = faultFor(where);
    if (!f.armed || (where == FaultAt::Write && f.afterBytes > 0))
        return false;
    err = f.errnoValue;
    return true;
}

bool writeAllAt(int fd, std::string_view bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool writeNewBytes(int fd, std::string_view bytes, off_t offset) {
    const Fault& f = faultFor(FaultAt::Write);
    if (f.armed && f.afterBytes == 0) {
        errno = f.errnoValue;
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        size_t chunk = std::min<size_t>(bytes.size() - done, 1u << 20);
        if (faults.kill) {
            if (done >= faults.killAfter)
                ::raise(SIGKILL);
            chunk = std::min(chunk, faults.killAfter - done);
        }
        if (f.armed) {
            if (done >= f.afterBytes) {
                errno = f.errnoValue;
                return false;
            }
            chunk = std::min(chunk, f.afterBytes - done);
        }
        if (!writeAllAt(fd, bytes.substr(done, chunk), offset + static_cast<off_t>(done)))
            return false;
        done += chunk;
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string putBackIdBits(int fd, mode_t oldMode) {
    const mode_t wanted = oldMode & 07777;
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return {};
    if ((now.st_mode & 07777) != wanted) {
        if (::fchmod(fd, wanted) == 0)
            (void)::fsync(fd);
        if (::fstat(fd, &now) != 0)
            return {};
    }
    // Check what the file really is now: the kernel refuses the bits to
    // anyone but the file's owner (and the set-group-ID bit to an owner
    // outside its group).
    const mode_t lost = wanted & ~now.st_mode & 06000;
    if (lost == 0)
        return {};
    const bool both = lost == 06000;
    const std::string bits = both                  ? "set-user-ID and set-group-ID bits"
                             : (lost & 04000) != 0 ? "set-user-ID bit"
                                                   : "set-group-ID bit";
    const char* them = both ? "them" : "it";
    return "The file was saved, but the system cleared its " + bits +
           ": it does so when "
           "someone other than the file's owner writes the file, and only the owner (or root) "
           "can set " +
           them + " again.";
}

int syncFolder(const std::string& folder, FaultAt fault) {
    if (int err = 0; faultArmed(fault, err))
        return err;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? 0 : errno; // a folder we may not read: nothing to do about it
    int err = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        err = errno;
    ::close(fd);
    return err;
}

} // namespace save_parts

SaveTarget inspectSaveTarget(const std::string& path) {
    SaveTarget t;
    t.path = resolveLinks(path);
    struct stat st {};
    if (::lstat(t.path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            t.error = std::strerror(errno);
        return t;
    }
    if (S_ISLNK(st.st_mode)) { // the links go round in a loop, or too far
        t.error = std::strerror(ELOOP);
        return t;
    }
    t.exists = true;
    t.error = notRegularReason(st.st_mode);
    t.readOnly = (st.st_mode & 0222) == 0;
    t.stamp = stampOf(t.path);
    return t;
}

SaveResult writeWholeFile(const std::string& path, std::string_view bytes,
                          const SaveOptions& options) {
    const SaveTarget target = inspectSaveTarget(path);
    if (!target.error.empty()) {
        SaveResult r;
        r.error = target.error;
        return r;
    }
    int err = 0;
    if (save_parts::faultArmed(FaultAt::Write, err))
        return save_parts::failure(err);

    // What dead processes' saves left beside the file goes first.
    sweepSaveLeftovers(save_parts::folderOf(target.path));

    struct stat old {};
    const bool exists = target.exists && ::stat(target.path.c_str(), &old) == 0;
    if (exists) {
        // A file the user may not write is not replaced behind their back;
        // root, who may write anything, only when the user said so.
        if (::access(target.path.c_str(), W_OK) != 0)
            return save_parts::failure(errno);
        if (target.readOnly && !options.overwriteReadOnly)
            return save_parts::failure(EACCES);
    }
    // Replacing a file with several names would split them.
    if (exists && old.st_nlink > 1)
        return save_parts::saveInPlace(target.path, bytes);

    SaveResult result;
    switch (replaceFile(target.path, exists, old, bytes, result)) {
    case Replaced::Done:
    case Replaced::Failed:
        return result;
    case Replaced::UseInPlace:
        break;
    }
    return save_parts::saveInPlace(target.path, bytes);
}

void injectFault(FaultAt where, int errnoValue, size_t afterBytes) {
    faultFor(where) = Fault{true, errnoValue, afterBytes};
}

void injectKillDuringWrite(size_t afterBytes) {
    faults.kill = true;
    faults.killAfter = afterBytes;
}

void disableUnnamedTempFiles(bool disabled) {
    faults.noUnnamedTempFiles = disabled;
}

void clearFileFaults() {
    faults = Faults{};
}

} // namespace q32
