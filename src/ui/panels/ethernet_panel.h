#pragma once

#include <QWidget>

namespace lanthorn {
class ModuleConfiguration;
}

namespace lanthorn::ui {

// Panel 1, "Ethernet Only": the board list with "Search" and the settings editor.
class EthernetPanel : public QWidget {
  Q_OBJECT

 public:
  EthernetPanel(ModuleConfiguration& configuration, QWidget* parent);
};

}  // namespace lanthorn::ui
