/*
 * Keeps the recent list as a settings list of byte arrays under one key. Each change reads the
 * list back through recentFiles, which filters what it reads, then edits it and stores it whole.
 * Opening from the list goes through openFileOrSayWhy, so a file that opens moves to the front,
 * and one that fails is reported and dropped.
 */
#include "files/recent_files.h"

#include "files/file_messages.h"
#include "files/open_file.h"
#include "platform/user_settings.h"

#include <algorithm>

namespace q32 {
namespace {

const char* const kKey = "recentFiles";

void store(const std::vector<std::string>& paths) {
    QList<QByteArray> values;
    for (const std::string& path : paths)
        values.push_back(QByteArray::fromStdString(path));
    writeSettingsList(kKey, values);
}

} // namespace

std::vector<std::string> recentFiles() {
    std::vector<std::string> paths;
    for (const QByteArray& value : readSettingsList(kKey)) {
        std::string path = value.toStdString();
        // Only full paths, each once, at most ten: anything else in the file
        // was not written here.
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos ||
            std::find(paths.begin(), paths.end(), path) != paths.end())
            continue;
        paths.push_back(std::move(path));
        if (paths.size() == kRecentFiles)
            break;
    }
    return paths;
}

void rememberRecentFile(const std::string& path) {
    rememberRecentFiles({path});
}

void rememberRecentFiles(const std::vector<std::string>& opened) {
    std::vector<std::string> paths = recentFiles();
    bool changed = false;
    for (const std::string& path : opened) {
        if (path.empty() || path[0] != '/')
            continue;
        paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
        // Each path goes to the front in turn. Opening a then b on the list b, c gives a, b, c
        // after the first and b, a, c after the second.
        paths.insert(paths.begin(), path);
        changed = true;
    }
    // When every path was empty or relative, the settings are left untouched.
    if (!changed)
        return;
    if (paths.size() > kRecentFiles)
        paths.resize(kRecentFiles);
    store(paths);
}

void forgetRecentFile(const std::string& path) {
    std::vector<std::string> paths = recentFiles();
    const auto end = std::remove(paths.begin(), paths.end(), path);
    // remove returns end when the path was absent, so the settings are written only when something
    // was dropped.
    if (end == paths.end())
        return;
    paths.erase(end, paths.end());
    store(paths);
}

void openRecentFile(const std::string& path) {
    std::string reason;
    switch (openFileOrSayWhy(path, false, reason)) {
    case OpenOutcome::Opened:
        rememberRecentFile(path);
        break;
    case OpenOutcome::Failed:
        showFileProblem("Could not open", path, reason);
        forgetRecentFile(path);
        break;
    // Skipped, Declined and NoView leave the list as it is.
    default:
        break;
    }
}

} // namespace q32
