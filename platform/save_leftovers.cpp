#include "platform/save_leftovers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q32 {
namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::string readBootId() {
    std::FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "re");
    if (!f)
        return "0";
    char text[64] = "";
    const bool read = std::fgets(text, sizeof text, f) != nullptr;
    std::fclose(f);
    std::string id;
    for (const char* c = text; read && *c; ++c)
        if (isHex(*c))
            id += *c;
    return id.size() == 32 ? id : std::string("0");
}

// When each folder was last swept: its modification time then, which
// changes with every name added to it or taken away.
struct Swept {
    std::mutex lock;
    std::map<std::string, timespec> folders;
} swept;

} // namespace

const std::string& currentBootId() {
    static const std::string id = readBootId();
    return id;
}

std::string processTagText() {
    return std::to_string(::getpid()) + "-" + currentBootId();
}

std::optional<ProcessTag> parseProcessTag(std::string_view text, size_t& used) {
    size_t at = 0;
    long long pid = 0;
    while (at < text.size() && at < 10 && text[at] >= '0' && text[at] <= '9')
        pid = pid * 10 + (text[at++] - '0');
    if (at == 0 || pid <= 0 || pid > 0x7fffffff || at >= text.size() || text[at] != '-')
        return std::nullopt;
    ++at;
    size_t hex = 0;
    while (at + hex < text.size() && isHex(text[at + hex]))
        ++hex;
    if (hex != 32 && !(hex == 1 && text[at] == '0'))
        return std::nullopt;
    used = at + hex;
    return ProcessTag{static_cast<pid_t>(pid), std::string(text.substr(at, hex))};
}

bool processGone(const ProcessTag& tag) {
    if (tag.bootId != currentBootId())
        return true;
    if (tag.pid == ::getpid())
        return false;
    return ::kill(tag.pid, 0) != 0 && errno == ESRCH;
}

bool lockedByLiveSave(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // lets go of our own lock, if we got it
    return locked;
}

std::string taggedSaveFileName(const std::string& folder, const std::string& suffix) {
    return folder + "/" + std::string(kSaveFilePrefix) + processTagText() + "-" + suffix;
}

int sweepSaveLeftovers(const std::string& folder) {
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) != 0)
        return 0;
    {
        std::lock_guard<std::mutex> hold(swept.lock);
        const auto seen = swept.folders.find(folder);
        if (seen != swept.folders.end() && seen->second.tv_sec == folderStat.st_mtim.tv_sec &&
            seen->second.tv_nsec == folderStat.st_mtim.tv_nsec)
            return 0;
    }
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return 0;
    int removed = 0;
    bool liveOnes = false; // to be looked at again once their process is gone
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, kSaveFilePrefix.size()) != kSaveFilePrefix)
            continue;
        size_t used = 0;
        const std::string_view rest = name.substr(kSaveFilePrefix.size());
        const auto tag = parseProcessTag(rest, used);
        if (!tag || used + 1 >= rest.size() || rest[used] != '-')
            continue;
        const std::string path = folder + "/" + std::string(name);
        struct stat st {};
        // Only this user's own files: in a shared folder (the system's
        // temporary one) another user may name a file like ours.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (!processGone(*tag) || lockedByLiveSave(path)) {
            liveOnes = true;
            continue;
        }
        if (::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(listing);
    // What the folder looks like now, removals included: unchanged, it
    // holds nothing more to sweep.
    if (!liveOnes && ::stat(folder.c_str(), &folderStat) == 0) {
        std::lock_guard<std::mutex> hold(swept.lock);
        swept.folders[folder] = folderStat.st_mtim;
    }
    return removed;
}

} // namespace q32
