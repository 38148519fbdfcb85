#pragma once

#include <string>

namespace lanthorn {

// The per-user store of text values, addressed by application, section and key.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Empty text for a missing key.
  virtual std::string getSetting(const std::string& application, const std::string& section,
                                 const std::string& key) = 0;
  virtual void saveSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& value) = 0;
};

}  // namespace lanthorn
