#include "platform/user_settings.h"

#include <QSettings>
#include <QString>

#include <cstdlib>
#include <sys/stat.h>

namespace q32 {
namespace {

// Far more than ten names and a geometry need: a larger file is not ours.
constexpr off_t kLargestSettingsFile = 1 << 20;

} // namespace

std::string xdgFolder(const char* variable, const char* underHome) {
    if (const char* named = std::getenv(variable); named && *named == '/')
        return named;
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/" + underHome;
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
    settings->remove(QString::fromLatin1(key));
    settings->beginWriteArray(QString::fromLatin1(key), static_cast<int>(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        settings->setArrayIndex(static_cast<int>(i));
        settings->setValue(QStringLiteral("value"), values[i]);
    }
    settings->endArray();
    settings->sync();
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
    settings->setValue(QString::fromLatin1(key), value);
    settings->sync();
}

} // namespace q32
