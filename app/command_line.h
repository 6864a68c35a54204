// What the program makes of its arguments: file paths to open, --help, and
// the definition lookup of lookup_command.h.
#pragma once

#include <string>
#include <vector>

namespace q32 {

// An argument as a path to open: made absolute against the current folder,
// with "." and ".." resolved by text alone; as given when there is no
// current folder.
std::string commandLinePath(const std::string& arg);

// Whether the arguments (without the program's name) ask for the help text.
bool isHelpRequest(const std::vector<std::string>& args);
// The usage text --help prints.
std::string helpText();

} // namespace q32
