// What a save leaves on disk while it runs (the copy of a file's old bytes
// made before writing it in place, the named temporary file beside it on a
// file system without unnamed ones) carries the saving process's tag in its
// name: the process id and the machine's boot id. A later run tells a dead
// process's leftovers from a live one's by it (a process id means nothing
// after a reboot), and the saving process also holds a lock on the file, so
// that a live save is never taken for a dead one whatever the process ids
// say (another pid namespace sharing the folder, for instance).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace q32 {

// The machine's boot id without its hyphens (32 hex digits), read once;
// "0" when the kernel does not tell it.
const std::string& currentBootId();

struct ProcessTag {
    pid_t pid = 0;
    std::string bootId;
};

// "<pid>-<boot id>" for this process.
std::string processTagText();
// The tag at the start of text, and how many characters it takes; nothing
// when text does not start with one.
std::optional<ProcessTag> parseProcessTag(std::string_view text, size_t& used);
// Whether the tagged process has ended: the machine was started since, or
// no process has that id. A live process with a reused id counts as alive.
bool processGone(const ProcessTag& tag);
// Whether a live process holds the lock on the file at path (a save still
// running); false when nobody does or the file cannot be opened to see.
bool lockedByLiveSave(const std::string& path);

// The start of the names of named temporary files that saves leave beside
// the file they save while they write it.
inline constexpr std::string_view kSaveFilePrefix = ".quillet32-save-";
// A name for such a file in folder, tagged with this process, ending in
// `suffix` ("XXXXXX" for mkostemp).
std::string taggedSaveFileName(const std::string& folder, const std::string& suffix);

// Removes the named temporary files that saves of dead processes left in
// folder; another live process's are never touched, nor anything whose
// name does not carry a tag. Returns how many were removed. A folder not
// changed since it was last swept is not read again.
int sweepSaveLeftovers(const std::string& folder);

} // namespace q32
