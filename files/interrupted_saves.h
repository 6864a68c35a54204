// Saves in place that a process now gone left unfinished (killed, crashed,
// the machine stopped): the file may hold a mix of old and new bytes, and
// the copy of its old bytes is in the cache folder. Each such file is
// offered back as it was, by a safe save of the copy.
#pragma once

#include <string>

namespace q32 {

// Asks about every interrupted save found, newest first: Yes puts the old
// bytes back and removes the copy, No removes the copy, Cancel keeps it
// for another time (not asked again in this run). At start.
void repairInterruptedSaves();

// The same for the saves of one file (symbolic links followed), before it
// is read into a view.
void repairInterruptedSavesOf(const std::string& path);

// Off where nobody can answer (a command with no window): nothing is asked
// and nothing is removed.
void allowRepairQuestions(bool allowed);

} // namespace q32
