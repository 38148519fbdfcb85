#pragma once

#include <QString>
#include <memory>

#include "app/main_window.h"
#include "qt/qt_window_platform.h"
#include "ui/main_window_view.h"

namespace lanthorn::ui {

// The program as it runs: the Qt platform, the main window's logic and its view, with the
// status window shown as a dialog over the view. Needs the QApplication first.
class Configurator {
 public:
  // Settings go to `settings_directory`; by default the application's configuration
  // directory. `udp_receive_buffer` as for QtWindowPlatform.
  explicit Configurator(QString settings_directory = {},
                        int udp_receive_buffer = kDefaultUdpReceiveBuffer);
  Configurator(const Configurator&) = delete;
  Configurator& operator=(const Configurator&) = delete;

  // The Load event, then the window on screen. A failed load ends the program.
  void start();

  frmNMCConf& model() { return model_; }
  MainWindowView& view() { return *view_; }

 private:
  // In this order: the view mirrors the model's controls, so it goes first.
  QtWindowPlatform platform_;
  frmNMCConf model_;
  std::unique_ptr<MainWindowView> view_;
};

}  // namespace lanthorn::ui
