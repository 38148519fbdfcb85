#include "ui/main_window_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>

#include "app/main_window.h"
#include "ui/bindings.h"

namespace lanthorn::ui {

namespace {

constexpr int kPanelWidth = 585;
constexpr int kPanelHeight = 385;
constexpr int kTabBarHeight = 24;

// Places a widget in pixels: the window is laid out as designed, not by layouts.
template <typename W>
W* Place(W* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
  return widget;
}

}  // namespace

MainWindowView::MainWindowView(frmNMCConf& model, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      model_(model) {
  setObjectName("frmNMCConf");
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSizeF(9);
  setFont(font);

  auto* banner = new QLabel(this);
  BindLabel(banner, model.Picture1);
  banner->setText("  ZANTE");
  banner->setAutoFillBackground(true);
  banner->setStyleSheet(
      "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #12355b, stop:1 #4f86c6);"
      "color: white; font: bold 18pt 'Arial';");

  auto* tabs = new QTabBar(this);
  // Seven captions fit the strip's width only in a proportional face.
  QFont tab_font("Arial");
  tab_font.setPointSizeF(8.5);
  tabs->setFont(tab_font);
  tabs->setExpanding(false);
  BindTabStrip(tabs, model.TabStrip1);
  const Geometry strip = model.TabStrip1.geometry();
  tabs->setGeometry(strip.left, strip.top, strip.width, kTabBarHeight);
  // The page area under the tabs, framed like the tab strip's body.
  auto* body = new QFrame(this);
  body->setFrameShape(QFrame::StyledPanel);
  body->setGeometry(strip.left, strip.top + kTabBarHeight - 1, strip.width,
                    strip.height - kTabBarHeight + 1);
  body->lower();

  for (int n = 1; n <= kPanelCount; ++n) {
    auto* panel = new QWidget(this);
    panel->resize(kPanelWidth, kPanelHeight);
    BindControl(panel, model.Panel(n));
  }
  BuildEthernetPanel(findChild<QWidget*>("FrameTab_1"));

  QWidget* help_panel = findChild<QWidget*>("FrameTab_3");
  auto* heading = Place(new QLabel(help_panel), 8, 8, 560, 20);
  BindLabel(heading, model.Label20);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  auto* help = Place(new QPlainTextEdit(help_panel), 8, 36, 565, 330);
  BindTextBox(help, model.Text5);
  help->setReadOnly(true);

  BindLabel(Place(new QLabel(findChild<QWidget*>("FrameTab_5")), 8, 8, 200, 20), model.Label21);
  BindLabel(Place(new QLabel(findChild<QWidget*>("FrameTab_6")), 8, 8, 200, 20), model.Label22);

  auto* exit = new QPushButton(this);
  BindButton(exit, model.Command3);

  // Start-up sets the outer width; the client height stays as designed.
  auto fit_window = [this, &model] {
    const Geometry& g = model.window.geometry();
    setFixedSize(g.width, g.height);
    setWindowTitle(QString::fromStdString(model.window.caption()));
    setEnabled(model.window.enabled());
  };
  fit_window();
  model.window.changed.connect(fit_window);
}

void MainWindowView::BuildEthernetPanel(QWidget* panel) {
  SettingsFields& f = model_.configuration.fields;

  auto* list = Place(new QTreeWidget(panel), 4, 4, 190, 330);
  BindListView(list, f.ListBoards);
  list->setAccessibleName("Boards");
  BindButton(Place(new QPushButton(panel), 4, 342, 190, 30), f.Command1);

  constexpr int kX = 204;
  auto* method = Place(new QGroupBox(panel), kX, 0, 372, 44);
  BindControl(method, f.Frame3);
  method->setTitle(QString::fromStdString(f.Frame3.caption()));
  auto* is_static = Place(new QRadioButton(method), 12, 18, 120, 20);
  auto* is_dhcp = Place(new QRadioButton(method), 140, 18, 120, 20);
  BindOptionGroup({is_static, is_dhcp}, f.OptionDHCP);

  const int kLabelWidth = 120;
  const int kBoxWidth = 130;
  auto add_row = [&](Label& label, TextBox& box, int left, int top, int label_width,
                     int box_width) {
    BindLabel(Place(new QLabel(panel), left, top + 3, label_width, 20), label);
    BindTextBox(Place(new QLineEdit(panel), left + label_width, top, box_width, 24), box);
  };
  add_row(f.Label3, f.txtIP, kX, 52, kLabelWidth, kBoxWidth);
  add_row(f.Label5, f.txtPort, kX + 256, 52, 44, 72);
  add_row(f.Label6, f.txtSubnet, kX, 80, kLabelWidth, kBoxWidth);
  add_row(f.Label4, f.txtGW, kX, 108, kLabelWidth, kBoxWidth);
  add_row(f.Label10, f.txtServerIP, kX, 136, kLabelWidth, kBoxWidth);
  add_row(f.Label11, f.txtServerPort, kX + 256, 136, 44, 72);
  auto* local_ip = panel->findChild<QLabel*>("Label3");
  QFont bold = local_ip->font();
  bold.setBold(true);
  local_ip->setFont(bold);

  BindCheckBox(Place(new QCheckBox(panel), kX, 166, 80, 22), f.ChkDNS);
  add_row(f.Label15, f.txt_DNS_ServerIP, kX + 20, 192, 140, 130);
  add_row(f.Label18, f.txtServer_Domain, kX + 20, 220, 140, 212);

  auto* mode = Place(new QGroupBox(panel), kX, 250, 372, 44);
  BindControl(mode, f.Frame2);
  mode->setTitle(QString::fromStdString(f.Frame2.caption()));
  BindOptionGroup({Place(new QRadioButton(mode), 8, 18, 116, 20),
                   Place(new QRadioButton(mode), 126, 18, 116, 20),
                   Place(new QRadioButton(mode), 246, 18, 120, 20)},
                  f.optClientMode);

  add_row(f.Label13, f.txtVersion, kX, 302, 80, 70);
  panel->findChild<QLineEdit*>("txtVersion")->setAlignment(Qt::AlignCenter);
  add_row(f.Label14, f.txtITime, kX + 164, 302, 100, 60);
  panel->findChild<QLineEdit*>("txtITime")->setAlignment(Qt::AlignRight);

  BindButton(Place(new QPushButton(panel), kX + 236, 338, 136, 30), f.Command2);
  auto* hint = Place(new QLabel(panel), kX, 344, 232, 20);
  BindLabel(hint, f.Label25);
  hint->setWordWrap(true);
  QFont small = hint->font();
  small.setPointSizeF(7);
  hint->setFont(small);
}

void MainWindowView::closeEvent(QCloseEvent* event) {
  event->accept();
  model_.Unload();
}

}  // namespace lanthorn::ui
