// The pieces the two ways of saving share (file_save.cpp replaces the file,
// in_place_save.cpp rewrites it); not for use outside the platform layer.
#pragma once

#include "platform/file_save.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace q32::save_parts {

SaveResult failure(int err);
// The system's text for err, or nothing when no fault is armed there.
bool faultArmed(FaultAt where, int& err);
// Writes the new bytes at offset, honouring the injected Write faults and
// the kill; false with errno set on failure.
bool writeNewBytes(int fd, std::string_view bytes, off_t offset);
// Writes everything at offset; false with errno set.
bool writeAllAt(int fd, std::string_view bytes, off_t offset);
// The folder of a path ("." for a bare name, "/" for the root's files).
std::string folderOf(const std::string& path);
// Syncs the folder so that a rename in it survives a power cut; 0 or errno.
// `fault` names the test hook that fails it.
int syncFolder(const std::string& folder, FaultAt fault = FaultAt::FolderSync);
// Gives the new file behind fd the owner and group, the extended attributes
// (ACLs among them) and the mode, set-user-ID and set-group-ID bits included,
// of the old file at `from`. False when any of it could not be carried, so
// that replacing the old file would change what it is.
bool carryMetadata(int fd, const std::string& from, const struct stat& old);
// The copy of a file's old bytes that an in-place save keeps, and its
// description (kept_copies.h); the copy stays open, and locked, while the
// save runs.
struct KeptFiles {
    int fd = -1;
    std::string copy;
    std::string about;
    std::string folder; // where the copy was made, or last tried
};
// Copies the first `size` bytes of fd, the file at target that is about to
// get newBytes, to the cache folder, syncs the copy, describes it beside it
// and syncs the folder. False with errno set, and nothing left, when any of
// it fails.
bool keepCopy(int fd, off_t size, const std::string& target, std::string_view newBytes,
              KeptFiles& kept);
// Removes the copy and its description, and closes the copy.
void dropKeptFiles(KeptFiles& kept);
// Sets the set-user-ID and set-group-ID bits of the old mode again after
// writing, which clears them (the kernel does so on every write by a
// process without the privilege to set them), and syncs the change. Returns
// a sentence for the user when the file still lacks one of them.
std::string putBackIdBits(int fd, mode_t oldMode);
// Rewrites the regular file at target in place without ever losing its old
// bytes (see file_save.h).
SaveResult saveInPlace(const std::string& target, std::string_view bytes);

} // namespace q32::save_parts
