// The user's settings file, kept between runs: the recent files and the
// frame's place on the screen, nothing else.
#pragma once

#include <QByteArray>
#include <QList>

#include <memory>
#include <string>

class QSettings;

namespace q32 {

// The folder an XDG variable names when it holds a full path, else the one
// under the home folder (".config", ".local/state"); empty without either.
// A home folder that does not exist is no home: nothing is made under it
// (folders are made below an XDG variable's, and below the home, never the
// home itself).
std::string xdgFolder(const char* variable, const char* underHome);

// Why xdgFolder gives nothing for this variable: "XDG_CONFIG_HOME and HOME
// are not set", "HOME (/gone) is not a folder"; empty when it gives one.
std::string whyNoXdgFolder(const char* variable);

// $XDG_CONFIG_HOME/quillet32/quillet32.conf, else
// ~/.config/quillet32/quillet32.conf; empty without either.
std::string userSettingsPath();

// The settings, or nothing when the file cannot serve: no path, or something
// there that is not a plain file of a sensible size (a pipe would block the
// read). Nothing is said either way; a file that cannot be parsed reads as
// empty.
std::unique_ptr<QSettings> openUserSettings();

// One list of byte strings under `key` (file names are bytes, kept exactly).
QList<QByteArray> readSettingsList(const char* key);
void writeSettingsList(const char* key, const QList<QByteArray>& values);
QByteArray readSetting(const char* key);
void writeSetting(const char* key, const QByteArray& value);

} // namespace q32
