// Bringing files from disk into new views.
#pragma once

#include <string>

namespace q32 {

// The Open dialog: every chosen file is opened, in the dialog's order.
void showOpenDialog();

// Reads one file into a new view. With `quiet` a file that some view shows
// already is skipped without a word; otherwise the user is asked. A file
// that cannot be read leaves an empty view and a "Could not open" box.
void openFile(const std::string& path, bool quiet);

enum class OpenOutcome {
    Opened,
    Skipped,  // shown already, and quiet or the user said No
    Declined, // a very large file the user chose not to open
    NoView,   // no view could be made (the view table is full)
    Failed,   // the file could not be read; its empty view stays
};
// openFile, but a failure to read the file is handed back with its reason
// instead of being shown, for callers that report failures their own way.
OpenOutcome openFileOrSayWhy(const std::string& path, bool quiet, std::string& reason);

// Whether some view shows the file already.
bool isFileShown(const std::string& path);

// A path made absolute with "." and ".." resolved by text alone (symbolic
// links are not followed), as the command line's files are opened.
std::string fullPathLexically(const std::string& path, const std::string& workingFolder);

} // namespace q32
