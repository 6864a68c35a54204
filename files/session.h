// Session files: one path per view, in table order, each followed by CR LF.
#pragma once

#include "files/session_names.h"

#include <string>

namespace q32 {

// The session file loaded or saved last; it pre-fills the Save Session dialog.
extern std::string lastSessionPath;

// Asks for a name and writes the session; 1 when written, 0 when cancelled or failed.
int saveSession();
// Asks for a session file and opens every file it names (quietly: a file
// open already is skipped). A name that cannot be opened is reported with
// the name; after a few such names each report offers to stop loading; a
// full view table ends the load with one message.
void loadSession();

// Session files larger than this are refused: a session names at most a
// few hundred files.
constexpr size_t kLargestSessionFile = size_t{16} << 20;
// From this failed name on, each report of one offers to stop loading.
constexpr int kOfferToStopFromFailure = 3;

// The bytes of a session for the views now open.
std::string sessionText();
} // namespace q32
