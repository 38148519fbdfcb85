#include "ui/panels/serial_panel.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "serial/com_port.h"
#include "serial/tcp_relay.h"
#include "ui/bindings.h"
#include "ui/panels/panel_layout.h"

namespace lanthorn::ui {

namespace {

constexpr char kPortListName[] = "COM ports found";

}  // namespace

SerialPanel::SerialPanel(ComPort& comPort, TcpRelay& relay, QWidget* parent) : QWidget(parent) {
  resize(kPanelWidth, kPanelHeight);
  BindLabel(Place(new QLabel(this), 8, 4, 120, 18), comPort.Label9);

  // Positions inside the frames follow the design (twips / 15).
  auto* bridge = Place(new QGroupBox(this), 8, 26, 400, 150);
  BindFrame(bridge, comPort.Frame27);
  BindButton(Place(new QPushButton(bridge), 48, 32, 100, 28), comPort.Command20_0);
  BindButton(Place(new QPushButton(bridge), 48, 72, 100, 28), comPort.Command20_1);
  auto* port = Place(new QLineEdit(bridge), 168, 50, 60, 24);
  BindTextBox(port, comPort.Text23);
  port->setAlignment(Qt::AlignCenter);
  BindLabel(Place(new QLabel(bridge), 168, 30, 60, 18), comPort.Text23Label, port);
  BindButton(Place(new QPushButton(bridge), 168, 108, 130, 28), comPort.Command28);
  auto* found = Place(new QTreeWidget(bridge), 310, 16, 48, 84);
  BindListView(found, comPort.List23);
  found->setHeaderHidden(true);
  found->header()->setStretchLastSection(true);
  found->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  found->setAccessibleName(kPortListName);

  auto* server = Place(new QGroupBox(this), 8, 186, 400, 150);
  BindFrame(server, relay.Frame28);
  BindButton(Place(new QPushButton(server), 64, 32, 120, 28), relay.Command25_0);
  BindButton(Place(new QPushButton(server), 64, 64, 120, 28), relay.Command25_1);
  auto* relay_port = Place(new QLineEdit(server), 224, 50, 70, 24);
  BindTextBox(relay_port, relay.Text24_0);
  relay_port->setAlignment(Qt::AlignCenter);
  BindLabel(Place(new QLabel(server), 224, 30, 70, 18), relay.Text24Label, relay_port);
  auto* browse = Place(new QLabel(server), 40, 104, 300, 28);
  BindActionLabel(browse, relay.Label24);
  QFont calibri("Calibri");
  calibri.setPointSizeF(12);
  calibri.setBold(true);
  browse->setFont(calibri);
  browse->setCursor(Qt::PointingHandCursor);
}

}  // namespace lanthorn::ui
