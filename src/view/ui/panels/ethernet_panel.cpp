#include "ui/panels/ethernet_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "config/module_configuration.h"
#include "ui/bindings.h"
#include "ui/panels/panel_layout.h"

namespace lanthorn::ui {

EthernetPanel::EthernetPanel(ModuleConfiguration& configuration, BoardListCommands& commands,
                             QWidget* parent)
    : QWidget(parent) {
  resize(kPanelWidth, kPanelHeight);
  QWidget* panel = this;
  SettingsFields& f = configuration.fields;

  auto* list = Place(new QTreeWidget(panel), 4, 4, 190, 330);
  BindListView(list, f.ListBoards);
  list->setAccessibleName("Boards");
  // The list's context menu (also the Menu key and Shift+F10) starts a firmware upload or
  // opens the Modules window.
  auto* upload = new QAction(kUploadFirmwareAction, list);
  upload->setObjectName("UploadFirmware");
  QObject::connect(upload, &QAction::triggered, list, [&commands] { commands.UploadFirmware(); });
  list->addAction(upload);
  auto* all_modules = new QAction(kShowAllModulesAction, list);
  all_modules->setObjectName("ShowAllModules");
  QObject::connect(all_modules, &QAction::triggered, list,
                   [&commands] { commands.ShowAllModules(); });
  list->addAction(all_modules);
  list->setContextMenuPolicy(Qt::ActionsContextMenu);
  BindButton(Place(new QPushButton(panel), 4, 342, 190, 30), f.Command1);

  constexpr int kX = 204;
  auto* method = Place(new QGroupBox(panel), kX, 0, 372, 44);
  BindFrame(method, f.Frame3);
  auto* is_static = Place(new QRadioButton(method), 12, 18, 120, 20);
  auto* is_dhcp = Place(new QRadioButton(method), 140, 18, 120, 20);
  BindOptionGroup({is_static, is_dhcp}, f.OptionDHCP);

  const int kLabelWidth = 120;
  const int kBoxWidth = 130;
  // A caption and the box it names, which a screen reader announces by that caption.
  struct Row {
    QLabel* label;
    QLineEdit* box;
  };
  auto add_row = [&](Label& label, TextBox& box, int left, int top, int label_width,
                     int box_width) {
    auto* edit = Place(new QLineEdit(panel), left + label_width, top, box_width, 24);
    auto* caption = Place(new QLabel(panel), left, top + 3, label_width, 20);
    BindTextBox(edit, box);
    BindLabel(caption, label, edit);
    return Row{caption, edit};
  };
  const Row local_ip = add_row(f.Label3, f.txtIP, kX, 52, kLabelWidth, kBoxWidth);
  add_row(f.Label5, f.txtPort, kX + 256, 52, 44, 72);
  add_row(f.Label6, f.txtSubnet, kX, 80, kLabelWidth, kBoxWidth);
  add_row(f.Label4, f.txtGW, kX, 108, kLabelWidth, kBoxWidth);
  add_row(f.Label10, f.txtServerIP, kX, 136, kLabelWidth, kBoxWidth);
  add_row(f.Label11, f.txtServerPort, kX + 256, 136, 44, 72);
  QFont bold = local_ip.label->font();
  bold.setBold(true);
  local_ip.label->setFont(bold);

  BindCheckBox(Place(new QCheckBox(panel), kX, 166, 80, 22), f.ChkDNS);
  add_row(f.Label15, f.txt_DNS_ServerIP, kX + 20, 192, 140, 130);
  add_row(f.Label18, f.txtServer_Domain, kX + 20, 220, 140, 212);

  auto* mode = Place(new QGroupBox(panel), kX, 250, 372, 44);
  BindFrame(mode, f.Frame2);

  BindOptionGroup({Place(new QRadioButton(mode), 8, 18, 116, 20),
                   Place(new QRadioButton(mode), 126, 18, 116, 20),
                   Place(new QRadioButton(mode), 246, 18, 120, 20)},
                  f.optClientMode);

  add_row(f.Label13, f.txtVersion, kX, 302, 80, 70).box->setAlignment(Qt::AlignCenter);
  add_row(f.Label14, f.txtITime, kX + 164, 302, 100, 60).box->setAlignment(Qt::AlignRight);

  BindButton(Place(new QPushButton(panel), kX + 236, 338, 136, 30), f.Command2);
  auto* hint = Place(new QLabel(panel), kX, 344, 232, 20);
  BindActionLabel(hint, f.Label25);
  hint->setWordWrap(true);
  QFont small = hint->font();
  small.setPointSizeF(7);
  hint->setFont(small);
}

}  // namespace lanthorn::ui
