#include "platform/save_parts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q32 {
namespace {

// A folder of our own, created when missing; false when it cannot be had or
// is not safely ours (someone else's, or open to others).
bool ownFolder(const std::string& folder) {
    if (folder.empty() || folder[0] != '/')
        return false;
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0077) == 0;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// A copy of the first `size` bytes of fd in the kept-copy folder; its name
// in `copyPath`. -1 with errno set when it cannot be made.
int keepCopy(int fd, off_t size, const std::string& target, std::string& copyPath) {
    std::string folder = keptCopyFolder();
    if (!ownFolder(folder)) {
        // No cache folder to be had (a user without a home): a private
        // folder among the temporary files instead.
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quillet32-" +
                 std::to_string(::geteuid());
        if (!ownFolder(folder)) {
            errno = EACCES;
            return -1;
        }
    }
    char when[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    copyPath = folder + "/" + target.substr(target.rfind('/') + 1, 200) + "." + when + "-XXXXXX";
    const int copy = ::mkostemp(copyPath.data(), O_CLOEXEC);
    if (copy < 0)
        return -1;
    auto fail = [&] {
        const int err = errno;
        ::close(copy);
        ::unlink(copyPath.c_str());
        errno = err;
        return -1;
    };
    std::unique_ptr<char[]> buffer(new char[1u << 20]);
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
        if (!save_parts::writeAllAt(copy, std::string_view(buffer.get(), static_cast<size_t>(n)),
                                    at))
            return fail();
        at += n;
    }
    if (::fsync(copy) != 0)
        return fail();
    return copy;
}

// Puts the kept copy's bytes back into fd; false with errno set.
bool restoreFrom(int copy, int fd, off_t size) {
    int err = 0;
    if (save_parts::faultArmed(FaultAt::Restore, err)) {
        errno = err;
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[1u << 20]);
    for (off_t at = 0; at < size;) {
        const ssize_t n = ::pread(copy, buffer.get(),
                                  static_cast<size_t>(std::min<off_t>(size - at, 1 << 20)), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (!save_parts::writeAllAt(fd, std::string_view(buffer.get(), static_cast<size_t>(n)), at))
            return false;
        at += n;
    }
    return ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
}

} // namespace

std::string keptCopyFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return std::string(cache) + "/quillet32";
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.cache/quillet32";
}

namespace save_parts {

SaveResult saveInPlace(const std::string& target, std::string_view bytes) {
    const auto failure = [](int err) {
        SaveResult r = save_parts::failure(err);
        r.inPlace = true;
        return r;
    };
    const int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failure(errno);
    struct stat old {};
    if (::fstat(fd, &old) != 0 || !S_ISREG(old.st_mode)) {
        const int err = S_ISREG(old.st_mode) ? errno : EINVAL;
        ::close(fd);
        return failure(err);
    }
    SaveResult result;
    result.inPlace = true;

    // 1. The old bytes, kept where the user can find them.
    std::string copyPath;
    int copy = -1;
    if (old.st_size > 0) {
        copy = keepCopy(fd, old.st_size, target, copyPath);
        if (copy < 0) {
            const int err = errno;
            ::close(fd);
            result.error = "The old contents could not be kept in " + keptCopyFolder() + ": " +
                           std::strerror(err) + ". The file was left as it was.";
            return result;
        }
    }
    auto dropCopy = [&] {
        if (copy >= 0) {
            ::close(copy);
            ::unlink(copyPath.c_str());
        }
    };

    // 2. Room for the new bytes: a full disk fails here, before any byte
    //    of the file changes.
    const off_t newSize = static_cast<off_t>(bytes.size());
    if (newSize > old.st_size) {
        int err = 0;
        if (!faultArmed(FaultAt::Reserve, err)) {
            // Reserved without growing the file, where the file system can.
            err = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, old.st_size, newSize - old.st_size) == 0
                      ? 0
                      : errno;
            if (err == EOPNOTSUPP)
                err = ::posix_fallocate(fd, old.st_size, newSize - old.st_size);
        }
        if (err != 0 && err != EOPNOTSUPP && err != ENOSYS) {
            (void)::ftruncate(fd, old.st_size); // a partial reservation may have grown it
            ::close(fd);
            dropCopy();
            return failure(err);
        }
    }

    // 3. The new bytes, then the old ones back if that fails.
    if (!writeNewBytes(fd, bytes, 0) || ::ftruncate(fd, newSize) != 0 || ::fsync(fd) != 0) {
        const int err = errno;
        result.error = std::strerror(err);
        if (copy < 0 ? (::ftruncate(fd, 0) == 0 && ::fsync(fd) == 0)
                     : restoreFrom(copy, fd, old.st_size)) {
            dropCopy();
            result.error += ". The file was left as it was.";
        } else {
            ::close(copy);
            result.keptCopy = copyPath;
            result.error +=
                ". The file could not be put back as it was; its old contents are kept in " +
                copyPath + ".";
        }
        ::close(fd);
        return result;
    }

    // Writing drops the set-user-ID and set-group-ID bits of a file the
    // writer does not own; its owner may set them again.
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_mode & 07777) != (old.st_mode & 07777))
        (void)::fchmod(fd, old.st_mode & 07777);
    result.stamp = stampOfDescriptor(fd);
    ::close(fd);
    // 4. Only now, with the new bytes on disk, the copy goes.
    dropCopy();
    result.ok = true;
    return result;
}

} // namespace save_parts
} // namespace q32
