#include "platform/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q32 {
namespace {

struct WriteFault {
    bool armed = false;
    int errnoValue = 0;
    size_t afterBytes = 0;
} fault;

FileResult failure(int err) {
    return FileResult{false, std::strerror(err)};
}

// Writes everything or fails with errno set; honours the injected fault.
bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        size_t chunk = bytes.size() - done;
        if (fault.armed) {
            if (done >= fault.afterBytes) {
                errno = fault.errnoValue;
                return false;
            }
            chunk = std::min(chunk, fault.afterBytes - done);
        }
        const ssize_t n = ::write(fd, bytes.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (fault.armed && bytes.empty() && fault.afterBytes == 0) {
        errno = fault.errnoValue;
        return false;
    }
    return true;
}

// The file a save really writes: a symbolic link is followed to its target.
std::string resolveTarget(const std::string& path) {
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

FileResult writeInPlace(const std::string& target, std::string_view bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return failure(errno);
    if (!writeAll(fd, bytes)) {
        const int err = errno;
        ::close(fd);
        return failure(err);
    }
    if (::close(fd) != 0)
        return failure(errno);
    return {true, {}};
}

} // namespace

ReadResult readWholeFile(const std::string& path) {
    ReadResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = std::strerror(errno);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.error = std::strerror(errno);
        ::close(fd);
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.error = std::strerror(EISDIR);
        ::close(fd);
        return result;
    }
    size_t capacity = static_cast<size_t>(st.st_size);
    auto data = std::unique_ptr<char[]>(new char[capacity + 1]);
    size_t done = 0;
    for (;;) {
        if (done == capacity) {
            // The file grew while being read, or has no size (a pipe): more room.
            const size_t larger = capacity + 65536 + capacity / 2;
            auto bigger = std::unique_ptr<char[]>(new char[larger + 1]);
            std::memcpy(bigger.get(), data.get(), done);
            data = std::move(bigger);
            capacity = larger;
        }
        const ssize_t n = ::read(fd, data.get() + done, capacity - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.error = std::strerror(errno);
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    data[done] = '\0';
    result.ok = true;
    result.data = std::move(data);
    result.size = done;
    return result;
}

FileResult writeWholeFile(const std::string& path, std::string_view bytes) {
    const std::string target = resolveTarget(path);
    if (fault.armed && fault.afterBytes == 0)
        return failure(fault.errnoValue);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return failure(EISDIR);
    // A file the user may not write is not replaced behind its back.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return failure(errno);

    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : target.substr(0, slash);
    std::string tmp = folder + "/.quillet32-save-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        const int err = errno;
        // The folder takes no new file, but the (writable) file itself may be
        // written in place. Any other failure, a full disk above all, leaves
        // the old file alone.
        if (exists && (err == EACCES || err == EPERM || err == EROFS))
            return writeInPlace(target, bytes);
        return failure(err);
    }
    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~[] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }());
    ::fchmod(fd, mode);
    if (exists)
        (void)::fchown(fd, old.st_uid, old.st_gid); // best effort; only root may give files away

    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return failure(err);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return failure(err);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return failure(err);
    }
    return {true, {}};
}

void injectWriteFault(int errnoValue, size_t afterBytes) {
    fault = WriteFault{true, errnoValue, afterBytes};
}

void clearWriteFault() {
    fault = WriteFault{};
}

} // namespace q32
