#pragma once

#include <QWidget>
#include <array>

#include "ui/modules_window_view.h"
#include "ui/panels/ethernet_panel.h"

namespace lanthorn {
class frmNMCConf;
}

namespace lanthorn::ui {

// The main window on screen: the banner, the tab strip with its seven panels and "Exit",
// each widget mirroring its control in the main window's model.
class MainWindowView : public QWidget, private BoardListCommands {
  Q_OBJECT

 public:
  explicit MainWindowView(frmNMCConf& model, QWidget* parent = nullptr);

  ModulesWindowView& ModulesWindow() { return *modules_window_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UploadFirmware() override;
  void ShowAllModules() override;
  frmNMCConf& model_;
  ModulesWindowView* modules_window_;
  // FrameTab(1..7); 0 unused.
  std::array<QWidget*, 8> panels_{};
};

}  // namespace lanthorn::ui
