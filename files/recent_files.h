// The files last opened or saved, newest first, kept in the user's settings
// so that File > Recent Files lists them in the next run too.
#pragma once

#include <string>
#include <vector>

namespace q32 {

constexpr std::size_t kRecentFiles = 10;

std::vector<std::string> recentFiles();
// Puts `path` first, dropping an older entry of it and any past the tenth.
void rememberRecentFile(const std::string& path);
// The same for several files at once, the last of them first.
void rememberRecentFiles(const std::vector<std::string>& paths);
// Drops `path`, for a file that could not be opened.
void forgetRecentFile(const std::string& path);
// Opens a file from the list; one that cannot be opened leaves the list.
void openRecentFile(const std::string& path);

} // namespace q32
