#include "platform/save_parts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace q32 {
namespace {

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

    // 1. The old bytes, kept where the user (or a later run, should this
    //    one die midway) can find them; an empty file too, so that a later
    //    run knows what it was.
    KeptFiles kept;
    if (!keepCopy(fd, old.st_size, target, bytes, kept)) {
        const int err = errno;
        ::close(fd);
        result.error = "The old contents could not be kept in " + kept.folder + ": " +
                       std::strerror(err) + ". The file was left as it was.";
        return result;
    }
    auto dropCopy = [&] { dropKeptFiles(kept); };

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
        if (restoreFrom(kept.fd, fd, old.st_size)) {
            dropCopy();
            result.error += ". The file was left as it was.";
        } else {
            // Left for the user, and for a later run to offer back.
            ::close(kept.fd);
            result.keptCopy = kept.copy;
            result.error +=
                ". The file could not be put back as it was; its old contents are kept in " +
                kept.copy + ".";
        }
        ::close(fd);
        return result;
    }

    // Writing cleared the set-user-ID and set-group-ID bits; the owner may
    // set them again, anyone else is told they are gone.
    result.warning = putBackIdBits(fd, old.st_mode);
    result.stamp = stampOfDescriptor(fd);
    ::close(fd);
    // 4. Only now, with the new bytes on disk, the copy goes.
    dropCopy();
    result.ok = true;
    return result;
}

} // namespace save_parts
} // namespace q32
