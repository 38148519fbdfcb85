#include "ui/panels/serial_panel.h"

#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "serial/com_port.h"
#include "serial/tcp_relay.h"
#include "ui/bindings.h"
#include "ui/panels/panel_layout.h"

namespace lanthorn::ui {

namespace {

constexpr char kPortListName[] = "COM ports found";
// As designed; the width grows where the numbers would not show in it.
constexpr int kPortListWidth = 31;
constexpr int kPortListHeight = 64;

// Wide enough for the widest COM number beside the scroll bar that many ports bring.
int WidthForNumbers(const QTreeWidget* list) {
  const QStyle* style = list->style();
  // Item views keep this margin on each side of a row's text.
  const int text_margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
  // The row lays its text out in fractional pixels and rounds the width up, so measure it so.
  const int number_width = static_cast<int>(
      std::ceil(QFontMetricsF(list->font()).horizontalAdvance(QString::number(kComPortCount))));
  return number_width + 2 * text_margin +
         style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) + 2 * list->frameWidth();
}

}  // namespace

SerialPanel::SerialPanel(ComPort& com_port, TcpRelay& relay, QWidget* parent) : QWidget(parent) {
  resize(kPanelWidth, kPanelHeight);
  BindLabel(Place(new QLabel(this), 8, 4, 120, 18), com_port.Label9);

  // Positions inside the frames follow the design (twips / 15).
  auto* bridge = Place(new QGroupBox(this), 8, 26, 400, 150);
  BindFrame(bridge, com_port.Frame27);
  BindButton(Place(new QPushButton(bridge), 48, 32, 100, 28), com_port.Command20_0);
  BindButton(Place(new QPushButton(bridge), 48, 72, 100, 28), com_port.Command20_1);
  auto* port = Place(new QLineEdit(bridge), 168, 48, 60, 24);
  BindTextBox(port, com_port.Text23);
  port->setAlignment(Qt::AlignCenter);
  BindLabel(Place(new QLabel(bridge), 168, 29, 60, 18), com_port.Text23Label, port);
  BindButton(Place(new QPushButton(bridge), 208, 96, 130, 28), com_port.Command28);
  auto* found = Place(new QTreeWidget(bridge), 264, 16, kPortListWidth, kPortListHeight);
  BindListView(found, com_port.List23, {.pick = RowPick::kClickOrKey, .row_icons = false});
  found->setHeaderHidden(true);
  found->header()->setStretchLastSection(true);
  found->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  found->setAccessibleName(kPortListName);
  found->resize(std::max(kPortListWidth, WidthForNumbers(found)), kPortListHeight);

  auto* server = Place(new QGroupBox(this), 8, 186, 400, 150);
  BindFrame(server, relay.Frame28);
  BindButton(Place(new QPushButton(server), 64, 32, 120, 28), relay.Command25_0);
  BindButton(Place(new QPushButton(server), 64, 64, 120, 28), relay.Command25_1);
  auto* relay_port = Place(new QLineEdit(server), 224, 48, 70, 24);
  BindTextBox(relay_port, relay.Text24_0);
  relay_port->setAlignment(Qt::AlignCenter);
  BindLabel(Place(new QLabel(server), 224, 29, 70, 18), relay.Text24Label, relay_port);
  auto* browse = Place(new QLabel(server), 80, 96, 300, 28);
  BindActionLabel(browse, relay.Label24);
  QFont calibri("Calibri");
  calibri.setPointSizeF(12);
  calibri.setBold(true);
  browse->setFont(calibri);
  browse->setCursor(Qt::PointingHandCursor);
}

}  // namespace lanthorn::ui
