#include "ui/panels/network_panel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

#include "tools/address_lookup.h"
#include "tools/server_scan.h"
#include "ui/bindings.h"
#include "ui/panels/panel_layout.h"

namespace lanthorn::ui {

NetworkPanel::NetworkPanel(ServerScan& scan, AddressLookup& lookup, QWidget* parent)
    : QWidget(parent) {
  resize(kPanelWidth, kPanelHeight);
  auto* results = Place(new QGroupBox(this), 4, 0, 400, 380);
  BindFrame(results, scan.Frame4);

  auto* heading = Place(new QLabel(results), 8, 20, 384, 20);
  BindLabel(heading, scan.Label2);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);

  auto* list = Place(new QTextEdit(results), 8, 46, 250, 326);
  BindResultBox(list, scan.Text1);
  list->setAccessibleName("Servers found");
  list->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
  list->setFont(QFont("Calibri", 12, QFont::Bold));

  auto* ports = Place(new QGroupBox(results), 266, 46, 126, 156);
  BindFrame(ports, scan.Frame6);
  for (std::size_t i = 0; i < scan.Check1.size(); ++i) {
    BindCheckBox(Place(new QCheckBox(ports), 12, 22 + static_cast<int>(i) * 26, 104, 22),
                 *scan.Check1[i]);
  }
  auto* other_port = Place(new QLineEdit(results), 266, 210, 126, 24);
  BindTextBox(other_port, scan.Text4);
  other_port->setAlignment(Qt::AlignCenter);
  auto* other_label = Place(new QLabel(results), 266, 236, 126, 18);
  BindLabel(other_label, scan.Label8, other_port);
  other_label->setAlignment(Qt::AlignCenter);
  BindButton(Place(new QPushButton(results), 266, 336, 126, 32), scan.Command6);

  // Two pictures of a PC and a network, side by side.
  const std::pair<const char*, QStyle::StandardPixmap> pictures[] = {
      {"Image1", QStyle::SP_ComputerIcon}, {"Image2", QStyle::SP_DriveNetIcon}};
  int left = 420;
  for (const auto& [name, pixmap] : pictures) {
    auto* picture = Place(new QLabel(this), left, 8, 72, 64);
    picture->setObjectName(name);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(style()->standardIcon(pixmap).pixmap(48, 48));
    left += 80;
  }

  auto* address = new QLineEdit(this);
  auto* address_label = Place(new QLabel(this), 414, 80, 166, 40);
  BindLabel(address_label, scan.Label26, address);
  address_label->setWordWrap(true);
  BindTextBox(address, scan.Text3_0);
  address->setAlignment(Qt::AlignCenter);
  QFont calibri("Calibri");
  calibri.setPointSizeF(11.25);
  calibri.setBold(true);
  address->setFont(calibri);
  auto* lookup_button = new QPushButton(this);
  BindButton(lookup_button, lookup.Command7);
}

}  // namespace lanthorn::ui
