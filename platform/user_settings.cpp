/*
 * Finds the user's settings file, an INI file under the XDG config folder, and reads or writes
 * lists and single values in it. Every read and write opens the file anew through
 * openUserSettings. That function refuses a path that cannot be worked out, or one holding
 * anything but a regular file of at most 1 MiB. A refused or unreadable file makes reads return
 * empty and writes do nothing. Writes create the file with mode 0600 before QSettings touches it,
 * then set 0600 again after syncing.
 */
#include "platform/user_settings.h"

#include <QSettings>
#include <QString>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q32 {
namespace {

// Far more than ten names and a geometry need: a larger file is not ours.
constexpr off_t kLargestSettingsFile = 1 << 20;

// The settings name files the user opened: readable by the user alone,
// whatever the umask. The file is made so before the first write (a
// rewrite keeps the mode of the file it replaces) and made so again after.
void makePrivate(const std::string& path) {
    if (path.empty())
        return;
    // O_EXCL makes this a create only: an existing file is left as it is, and keepPrivate sets its
    // mode after the write.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

void keepPrivate(const std::string& path) {
    if (!path.empty())
        ::chmod(path.c_str(), 0600);
}

} // namespace

namespace {

bool isFolder(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string xdgFolder(const char* variable, const char* underHome) {
    // Only a value starting with '/' counts; a relative XDG_CONFIG_HOME such as "cfg" falls
    // through to HOME.
    if (const char* named = std::getenv(variable); named && *named == '/')
        return named;
    if (const char* home = std::getenv("HOME"); home && *home == '/' && isFolder(home))
        return std::string(home) + "/" + underHome;
    return {};
}

std::string whyNoXdgFolder(const char* variable) {
    // Makes the same checks as xdgFolder, in the same order, so an empty answer here goes with a
    // non-empty folder there.
    if (const char* named = std::getenv(variable); named && *named == '/')
        return {};
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return std::string(variable) + " and HOME are not set";
    if (*home != '/')
        return "HOME (" + std::string(home) + ") is not a full path";
    if (!isFolder(home))
        return "HOME (" + std::string(home) + ") is not a folder";
    return {};
}

std::string userSettingsPath() {
    const std::string folder = xdgFolder("XDG_CONFIG_HOME", ".config");
    return folder.empty() ? folder : folder + "/quillet32/quillet32.conf";
}

std::unique_ptr<QSettings> openUserSettings() {
    const std::string path = userSettingsPath();
    if (path.empty())
        return nullptr;
    struct stat st {};
    // A missing file passes, since stat fails, so that the first write can create it; a FIFO or a
    // 2 MiB file is refused.
    if (::stat(path.c_str(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || st.st_size > kLargestSettingsFile))
        return nullptr;
    auto settings = std::make_unique<QSettings>(QString::fromLocal8Bit(path.c_str()),
                                                QSettings::IniFormat);
    return settings;
}

QList<QByteArray> readSettingsList(const char* key) {
    QList<QByteArray> values;
    const auto settings = openUserSettings();
    if (!settings || settings->status() != QSettings::NoError)
        return values;
    // beginReadArray returns the stored size entry; a key never written gives 0, and the loop
    // reads nothing.
    const int n = settings->beginReadArray(QString::fromLatin1(key));
    for (int i = 0; i < n; ++i) {
        settings->setArrayIndex(i);
        const QVariant value = settings->value(QStringLiteral("value"));
        if (value.canConvert<QByteArray>())
            values.push_back(value.toByteArray());
    }
    settings->endArray();
    return values;
}

void writeSettingsList(const char* key, const QList<QByteArray>& values) {
    const auto settings = openUserSettings();
    if (!settings || settings->status() != QSettings::NoError)
        return;
    makePrivate(userSettingsPath());
    // Removing the key first drops the entries of an older, longer list; writing three values over
    // five would otherwise leave entries 4 and 5 in the file.
    settings->remove(QString::fromLatin1(key));
    settings->beginWriteArray(QString::fromLatin1(key), static_cast<int>(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        settings->setArrayIndex(static_cast<int>(i));
        settings->setValue(QStringLiteral("value"), values[i]);
    }
    settings->endArray();
    settings->sync();
    keepPrivate(userSettingsPath());
}

QByteArray readSetting(const char* key) {
    const auto settings = openUserSettings();
    if (!settings || settings->status() != QSettings::NoError)
        return {};
    return settings->value(QString::fromLatin1(key)).toByteArray();
}

void writeSetting(const char* key, const QByteArray& value) {
    const auto settings = openUserSettings();
    if (!settings || settings->status() != QSettings::NoError)
        return;
    makePrivate(userSettingsPath());
    settings->setValue(QString::fromLatin1(key), value);
    settings->sync();
    keepPrivate(userSettingsPath());
}

} // namespace q32
