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
int syncFolder(const std::string& folder);
// Gives the new file behind fd the owner and group, the extended attributes
// (ACLs among them) and the mode, set-user-ID and set-group-ID bits included,
// of the old file at `from`. False when any of it could not be carried, so
// that replacing the old file would change what it is.
bool carryMetadata(int fd, const std::string& from, const struct stat& old);
// Rewrites the regular file at target in place without ever losing its old
// bytes (see file_save.h).
SaveResult saveInPlace(const std::string& target, std::string_view bytes);

} // namespace q32::save_parts
