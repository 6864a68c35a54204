// Files on disk, write side: saves that never lose the old bytes.
//
// The usual way is to write a new file beside the old one (unnamed where the
// file system allows, so that a crash leaves nothing behind) carrying the old
// file's owner, group, mode and extended attributes (ACLs among them), sync
// it, put it in the old one's place with one rename, and sync the folder.
// Where that would change what the file is (another owner or group, split
// hard links, attributes that cannot be carried) or where the folder refuses
// the new file or the rename, the file is rewritten in place instead, safely:
// its old bytes are first copied to the user's cache folder (and described
// there, so that a later run can put them back if this one dies midway:
// kept_copies.h), the room for the
// new bytes is reserved so that a full disk fails before anything changes,
// the old bytes are put back if writing fails, and the copy goes only once
// the new bytes are on disk.
#pragma once

#include "platform/file_io.h"

#include <string>
#include <string_view>

namespace q32 {

// What a save would write to, looked at before anything is written.
struct SaveTarget {
    std::string path;  // the file a save writes: symbolic links followed
    std::string error; // why nothing may be written there; empty when it may
    bool exists = false;
    bool readOnly = false; // the mode grants nobody write permission
    FileStamp stamp;       // of the existing file
};
SaveTarget inspectSaveTarget(const std::string& path);

struct SaveOptions {
    // Root may write a file whose mode forbids writing; it does so only
    // when this says the user agreed.
    bool overwriteReadOnly = false;
};

struct SaveResult : FileResult {
    FileStamp stamp;      // of the file as written
    bool inPlace = false; // written in place rather than replaced
    std::string keptCopy; // where the old bytes were left after a failure, if anywhere
    // Saved, but with something the user should know: the system dropped
    // the file's set-user-ID or set-group-ID bit.
    std::string warning;
};

// Writes bytes to path (through symbolic links) as described above.
SaveResult writeWholeFile(const std::string& path, std::string_view bytes,
                          const SaveOptions& options = {});

// The folder that holds the copies of old bytes made by in-place saves:
// $XDG_CACHE_HOME/quillet32, else ~/.cache/quillet32.
std::string keptCopyFolder();

// Test hooks. A fault makes the file layer fail as a full disk or a dying
// process would; clearFileFaults() removes every fault.
enum class FaultAt {
    Write,          // writing the new bytes: fails after `afterBytes` (0: when the file is opened)
    Reserve,        // reserving room for the new bytes of an in-place save
    Restore,        // putting the old bytes back after an in-place write failed
    Rename,         // putting the new file in the old one's place
    TempFile,       // creating the new file beside the old one
    FolderSync,     // syncing the folder after the rename
    CopyFolderSync, // syncing the cache folder after keeping a copy of the old bytes
};
void injectFault(FaultAt where, int errnoValue, size_t afterBytes = 0);
// The process kills itself (SIGKILL) once `afterBytes` new bytes are written.
void injectKillDuringWrite(size_t afterBytes);
// Disables unnamed temporary files, as on a file system without them.
void disableUnnamedTempFiles(bool disabled);
void clearFileFaults();

// Shorthands kept for the tests that fail writes.
inline void injectWriteFault(int errnoValue, size_t afterBytes) {
    injectFault(FaultAt::Write, errnoValue, afterBytes);
}
inline void clearWriteFault() {
    clearFileFaults();
}

} // namespace q32
