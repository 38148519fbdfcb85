#include "fake_event_loop.h"
#include "fake_files.h"
#include "fake_network_interfaces.h"
#include "fake_platform.h"
#include "platform_driver.h"

namespace lanthorn::testing {

namespace {

class FakeSettingsDriver : public SettingsDriver {
 public:
  SettingsStore& store() override { return store_; }
  // The fake keeps its values in itself; a fresh run of the program sees the same store.
  void reopen() override {}

 private:
  FakeSettingsStore store_;
};

class FakeFilesDriver : public FilesDriver {
 public:
  FakeFilesDriver() { files_.PutFolder("/scratch"); }
  Files& files() override { return files_; }
  std::string path(const std::string& name) override { return "/scratch/" + name; }
  void MakeFolder(const std::string& name) override { files_.PutFolder(path(name)); }

 private:
  FakeFiles files_;
};

}  // namespace

std::unique_ptr<EventLoop> MakeFakeEventLoop() { return std::make_unique<FakeEventLoop>(); }

std::unique_ptr<SettingsDriver> MakeFakeSettingsDriver() {
  return std::make_unique<FakeSettingsDriver>();
}

std::unique_ptr<FilesDriver> MakeFakeFilesDriver() { return std::make_unique<FakeFilesDriver>(); }

std::unique_ptr<NetworkInterfaces> MakeFakeNetworkInterfaces() {
  return std::make_unique<FakeNetworkInterfaces>(
      std::vector<InterfaceAddress>{Loopback(), Lan("lan0", 2, "10.77.0.1/24")});
}

}  // namespace lanthorn::testing
