#pragma once

#include <QWidget>

namespace lanthorn {
class WifiListener;
}

namespace lanthorn::ui {

// Panel 2, "Wifi Only": the listener's frame with its heading, the list of modules heard
// and "Search".
class WifiPanel : public QWidget {
  Q_OBJECT

 public:
  WifiPanel(WifiListener& listener, QWidget* parent);
};

}  // namespace lanthorn::ui
