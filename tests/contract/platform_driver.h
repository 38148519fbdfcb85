#pragma once

#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/network_interfaces.h"
#include "platform/settings_store.h"

namespace lanthorn::testing {

// A settings store and what stands behind it, so that a value can be read back from a
// store made afresh, as the next run of the program would.
class SettingsDriver {
 public:
  virtual ~SettingsDriver() = default;
  virtual SettingsStore& store() = 0;
  // The store made again over the same storage.
  virtual void reopen() = 0;
};

// Files and a scratch folder of their own.
class FilesDriver {
 public:
  virtual ~FilesDriver() = default;
  virtual Files& files() = 0;
  // A path inside the scratch folder; nothing is there yet.
  virtual std::string path(const std::string& name) = 0;
  // Makes a folder at path(name).
  virtual void MakeFolder(const std::string& name) = 0;
};

std::unique_ptr<EventLoop> MakeFakeEventLoop();
std::unique_ptr<EventLoop> MakeQtEventLoop();
std::unique_ptr<SettingsDriver> MakeFakeSettingsDriver();
std::unique_ptr<SettingsDriver> MakeQtSettingsDriver();
std::unique_ptr<FilesDriver> MakeFakeFilesDriver();
std::unique_ptr<FilesDriver> MakeQtFilesDriver();
// The fake as most tests set it up: loopback and one LAN.
std::unique_ptr<NetworkInterfaces> MakeFakeNetworkInterfaces();
// This machine's own interfaces.
std::unique_ptr<NetworkInterfaces> MakeQtNetworkInterfaces();

}  // namespace lanthorn::testing
