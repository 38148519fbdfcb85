#include <QDir>
#include <QTemporaryDir>

#include "platform_driver.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_files.h"
#include "qt/qt_network_interfaces.h"
#include "qt/qt_settings_store.h"

namespace lanthorn::testing {

namespace {

class QtSettingsDriver : public SettingsDriver {
 public:
  SettingsStore& store() override { return *store_; }
  void reopen() override { store_ = std::make_unique<QtSettingsStore>(directory_.path()); }

 private:
  QTemporaryDir directory_;
  std::unique_ptr<QtSettingsStore> store_ = std::make_unique<QtSettingsStore>(directory_.path());
};

class QtFilesDriver : public FilesDriver {
 public:
  Files& files() override { return files_; }
  std::string path(const std::string& name) override {
    return QDir(directory_.path()).filePath(QString::fromStdString(name)).toStdString();
  }
  void MakeFolder(const std::string& name) override {
    QDir(directory_.path()).mkpath(QString::fromStdString(name));
  }

 private:
  QTemporaryDir directory_;
  QtFiles files_;
};

}  // namespace

std::unique_ptr<EventLoop> MakeQtEventLoop() { return std::make_unique<QtEventLoop>(); }

std::unique_ptr<SettingsDriver> MakeQtSettingsDriver() {
  return std::make_unique<QtSettingsDriver>();
}

std::unique_ptr<FilesDriver> MakeQtFilesDriver() { return std::make_unique<QtFilesDriver>(); }

std::unique_ptr<NetworkInterfaces> MakeQtNetworkInterfaces() {
  return std::make_unique<QtNetworkInterfaces>();
}

}  // namespace lanthorn::testing
