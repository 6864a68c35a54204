// Reading the names out of a session file's bytes: the one parser of outside
// bytes in sessions, kept apart from the windows so that it can be fuzzed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace q32 {

// The names in a session file's bytes: runs up to CR, LF or NUL; line breaks
// between them are skipped and a NUL ends the list. Empty names are dropped.
std::vector<std::string> sessionNames(std::string_view bytes);

} // namespace q32
