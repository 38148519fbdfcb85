#pragma once

#include <QString>
#include <string>

#include "platform/settings_store.h"

namespace lanthorn {

// Settings in INI files of the user's configuration directory: one file per application
// ("ZANTE.ini"), sections as groups, keys as keys.
class QtSettingsStore : public SettingsStore {
 public:
  // Files go to `directory`; by default the application's configuration directory.
  explicit QtSettingsStore(QString directory = {});

  std::string GetSetting(const std::string& application, const std::string& section,
                         const std::string& key) override;
  // Throws SettingsError when the value could not be written.
  void SaveSetting(const std::string& application, const std::string& section,
                   const std::string& key, const std::string& value) override;

  // The file that holds the settings of `application`; throws std::invalid_argument for a
  // name that is no plain file name.
  QString FilePath(const std::string& application) const;

 private:
  QString directory_;
};

}  // namespace lanthorn
