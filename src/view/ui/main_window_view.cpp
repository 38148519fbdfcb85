#include "ui/main_window_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>

#include "app/main_window.h"
#include "ui/bindings.h"
#include "ui/panels/ethernet_panel.h"
#include "ui/panels/help_panel.h"
#include "ui/panels/network_panel.h"
#include "ui/panels/panel_layout.h"
#include "ui/panels/serial_panel.h"
#include "ui/panels/wifi_panel.h"

namespace lanthorn::ui {

namespace {

constexpr int kTabBarHeight = 24;
constexpr QKeyCombination kUploadKeys(Qt::CTRL | Qt::Key_U);
constexpr QKeyCombination kModulesKeys(Qt::CTRL | Qt::Key_L);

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

  panels_[1] = new EthernetPanel(model.configuration, *this, this);
  panels_[2] = new WifiPanel(model.wifi_listener, this);
  panels_[3] = new HelpPanel(model.Label20, model.Text5, this);
  panels_[4] = new SerialPanel(model.com_port, model.tcp_relay, this);
  panels_[5] = new LabelPanel(model.Label21, this);
  panels_[6] = new LabelPanel(model.Label22, this);
  panels_[7] = new NetworkPanel(model.server_scan, model.address_lookup, this);
  for (int n = 1; n <= kPanelCount; ++n) {
    QWidget* panel = panels_[static_cast<std::size_t>(n)];
    panel->resize(kPanelWidth, kPanelHeight);
    BindControl(panel, model.Panel(n));
  }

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

  // Ctrl+U uploads firmware wherever the focus is in this window.
  auto* upload = new QShortcut(QKeySequence(kUploadKeys), this);
  upload->setObjectName("UploadShortcut");
  upload->setContext(Qt::WindowShortcut);
  connect(upload, &QShortcut::activated, this, [this] { UploadFirmware(); });
  // A window of its own that the main window only holds; Ctrl+L opens it from anywhere here.
  modules_window_ = new ModulesWindowView(model.modules, this);
  auto* modules = new QShortcut(QKeySequence(kModulesKeys), this);
  modules->setObjectName("ModulesShortcut");
  modules->setContext(Qt::WindowShortcut);
  connect(modules, &QShortcut::activated, this, [this] { ShowAllModules(); });
  qApp->installEventFilter(this);
}

void MainWindowView::UploadFirmware() { model_.Toolbar1_ButtonClick("Upload"); }

void MainWindowView::ShowAllModules() { model_.modules.Show(); }

bool MainWindowView::eventFilter(QObject* watched, QEvent* event) {
  // A text box would take Ctrl+U or Ctrl+L as an editing key and keep it from the shortcut.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (widget != nullptr && widget->window() == this &&
        (key->keyCombination() == kUploadKeys || key->keyCombination() == kModulesKeys)) {
      event->ignore();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindowView::closeEvent(QCloseEvent* event) {
  event->accept();
  model_.Unload();
}

}  // namespace lanthorn::ui
