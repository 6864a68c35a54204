// Bringing files from disk into new views.
#pragma once

#include <string>

namespace q32 {

// The Open dialog: every chosen file is opened, in the dialog's order.
void showOpenDialog();

// Reads one file into a new view. With `quiet` a file that some view shows
// already is skipped without a word; otherwise the user is asked.
void openFile(const std::string& path, bool quiet);

// A path made absolute with "." and ".." resolved by text alone (symbolic
// links are not followed), as the command line's files are opened.
std::string fullPathLexically(const std::string& path, const std::string& workingFolder);

} // namespace q32
