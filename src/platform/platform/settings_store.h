#pragma once

#include <stdexcept>
#include <string>

namespace lanthorn {

// A value that could not be kept; what() describes it.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The per-user store of text values, addressed by application, section and key.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Empty text for a missing key.
  virtual std::string GetSetting(const std::string& application, const std::string& section,
                                 const std::string& key) = 0;
  // Throws SettingsError when the value could not be kept.
  virtual void SaveSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& value) = 0;
};

}  // namespace lanthorn
