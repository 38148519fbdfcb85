#pragma once

#include <QWidget>

namespace lanthorn {
class ModuleConfiguration;
}

namespace lanthorn::ui {

inline constexpr char kUploadFirmwareAction[] = "Upload Firmware...";
inline constexpr char kShowAllModulesAction[] = "Show All Modules...";

// What the board list's context menu asks of the main window.
class BoardListCommands {
 public:
  virtual ~BoardListCommands() = default;
  virtual void UploadFirmware() = 0;
  virtual void ShowAllModules() = 0;
};

// Panel 1, "Ethernet Only": the board list with "Search" and the settings editor.
class EthernetPanel : public QWidget {
  Q_OBJECT

 public:
  EthernetPanel(ModuleConfiguration& configuration, BoardListCommands& commands, QWidget* parent);
};

}  // namespace lanthorn::ui
