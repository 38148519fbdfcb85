#include "qt/qt_settings_store.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <stdexcept>

namespace lanthorn {

namespace {

QString SettingPath(const std::string& section, const std::string& key) {
  return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

}  // namespace

QtSettingsStore::QtSettingsStore(QString directory)
    : directory_(directory.isEmpty()
                     ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                     : std::move(directory)) {}

QString QtSettingsStore::FilePath(const std::string& application) const {
  const QString name = QString::fromStdString(application);
  if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\\')) {
    throw std::invalid_argument("Not a settings application name: \"" + application + "\"");
  }
  return QDir(directory_).filePath(name + ".ini");
}

std::string QtSettingsStore::GetSetting(const std::string& application, const std::string& section,
                                        const std::string& key) {
  const QSettings settings(FilePath(application), QSettings::IniFormat);
  return settings.value(SettingPath(section, key)).toString().toStdString();
}

void QtSettingsStore::SaveSetting(const std::string& application, const std::string& section,
                                  const std::string& key, const std::string& value) {
  QSettings settings(FilePath(application), QSettings::IniFormat);
  settings.setValue(SettingPath(section, key), QString::fromStdString(value));
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    throw SettingsError("Could not write the setting " + section + "/" + key + " to " +
                        settings.fileName().toStdString());
  }
}

}  // namespace lanthorn
