// The copies of old bytes that in-place saves keep in the cache folder (see
// file_save.h), as a later run finds them. Each copy is named after the file
// it keeps, the time and the saving process's tag (save_leftovers.h); once
// the copy is whole and on disk, a description is written beside it (name
// + ".about") with the file's path and the size and checksum of the old and
// of the new bytes. A copy without its description was never finished.
#pragma once

#include "platform/file_save.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace q32 {

struct KeptCopy {
    std::string copyPath;  // the old bytes, exactly as they were
    std::string aboutPath; // its description
    std::string target;    // the file the save was writing (links followed)
    off_t size = 0;        // of the old bytes
    uint64_t checksum = 0; // of the old bytes
    timespec made{};       // when the copy was finished
};

// The copies that in-place saves of processes now gone left behind, whose
// file may be damaged, newest first. On the way, whatever such processes
// left that is of no use goes: copies never finished, and copies of files
// that hold either their whole old bytes or their whole new ones (the save
// never began, or it ended). A live process's copies are never touched.
// With `onlyOf`, only the copies of the files it names are looked at beyond
// their names and descriptions.
std::vector<KeptCopy> findInterruptedSaves(const std::vector<std::string>& onlyOf = {});

// Puts the copy's bytes back into its file by a save as safe as any other,
// then removes the copy. A copy that no longer has the bytes it was made
// with is not used; it stays, and so does a copy whose file could not be
// written.
SaveResult restoreKeptCopy(const KeptCopy& copy);

// Removes the copy and its description.
void dropKeptCopy(const KeptCopy& copy);

// The checksum of the descriptions: the same bytes give the same number,
// however they are cut into pieces.
class ContentChecksum {
public:
    void add(std::string_view bytes);
    uint64_t value() const;

private:
    void word(uint64_t w);
    uint64_t state_ = 0x243F6A8885A308D3ull;
    uint64_t length_ = 0;
    unsigned char tail_[8] = {};
    size_t tailSize_ = 0;
};

} // namespace q32
