#include "platform/save_parts.h"

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace q32::save_parts {
namespace {

// The names of the extended attributes of path, each NUL-terminated; false
// when they cannot be listed (an unsupported file system lists none).
bool attributeNames(const std::string& path, std::string& names) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        names.assign(static_cast<size_t>(size), '\0');
        if (size == 0)
            return true;
        const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) // grown meanwhile: ask again
            return false;
    }
    return false;
}

bool copyAttribute(const std::string& from, const char* name, int fd) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::getxattr(from.c_str(), name, nullptr, 0);
        if (size < 0)
            return false;
        std::string value(static_cast<size_t>(size), '\0');
        const ssize_t got = ::getxattr(from.c_str(), name, value.data(), value.size());
        if (got < 0) {
            if (errno == ERANGE)
                continue;
            return false;
        }
        return ::fsetxattr(fd, name, value.data(), static_cast<size_t>(got), 0) == 0;
    }
    return false;
}

} // namespace

bool carryMetadata(int fd, const std::string& from, const struct stat& old) {
    // Owner first: giving a file away clears its set-user-ID and
    // set-group-ID bits, so the mode comes last.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    std::string names;
    if (!attributeNames(from, names))
        return false;
    for (size_t at = 0; at < names.size();) {
        const char* name = names.c_str() + at;
        const size_t length = names.find('\0', at) - at;
        if (length > 0 && !copyAttribute(from, name, fd))
            return false;
        at += length + 1;
    }
    // After the access ACL: setting the mode then leaves the ACL's mask as
    // the old file had it (the group bits are the mask).
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return false;
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    // The kernel drops a set-group-ID bit silently for a group the user is
    // not in: check what the file really is now.
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

} // namespace q32::save_parts
