#pragma once

#include <QWidget>

namespace lanthorn {
class AddressLookup;
class ServerScan;
}  // namespace lanthorn

namespace lanthorn::ui {

// Panel 7, "Network": the server scan with its results, port boxes and "Search" on the
// left; the address to scan from and "Lookup IP My IP" on the right.
class NetworkPanel : public QWidget {
  Q_OBJECT

 public:
  NetworkPanel(ServerScan& scan, AddressLookup& lookup, QWidget* parent);
};

}  // namespace lanthorn::ui
