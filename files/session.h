// Session files: one path per view, in table order, each followed by CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace q32 {

// The session file loaded or saved last; it pre-fills the Save Session dialog.
extern std::string lastSessionPath;

// Asks for a name and writes the session; 1 when written, 0 when cancelled or failed.
int saveSession();
// Asks for a session file and opens every file it names (quietly: a file
// open already is skipped).
void loadSession();

// The bytes of a session for the views now open.
std::string sessionText();
// The names in a session file's bytes: runs up to CR, LF or NUL; line breaks
// between them are skipped and a NUL ends the list. Empty names are dropped.
std::vector<std::string> sessionNames(std::string_view bytes);

} // namespace q32
