// The boxes that tell the user a file could not be opened or saved: every one
// names the file, then says why, so that a run of them (a session of missing
// files) says which file each is about.
#pragma once

#include "platform/prompter.h"

#include <string>

namespace q32 {

// The file's name on its own line, then the reason. A name too long to read
// in a box (a line of garbage in a session file) is shown by its two ends.
std::string fileProblemText(const std::string& path, const std::string& reason);

// A box without owner, warning icon, the given caption ("Could not open",
// "Could not save", ...) and fileProblemText; returns the answer.
BoxAnswer showFileProblem(const char* caption, const std::string& path, const std::string& reason,
                          BoxButtons buttons = BoxButtons::Ok, const std::string& question = {});

// A question about a file, owned by the frame, caption "Quillet32".
BoxAnswer askAboutFile(const std::string& text);

} // namespace q32
