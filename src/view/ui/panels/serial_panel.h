#pragma once

#include <QWidget>

namespace lanthorn {
class ComPort;
class TcpRelay;
}  // namespace lanthorn

namespace lanthorn::ui {

// Panel 4, "Serial": the COM port of the serial bridge and the TCP relay beside it.
class SerialPanel : public QWidget {
  Q_OBJECT

 public:
  SerialPanel(ComPort& com_port, TcpRelay& relay, QWidget* parent);
};

}  // namespace lanthorn::ui
