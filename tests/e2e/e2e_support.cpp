#include "e2e_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "ui/status_window_dialog.h"

namespace lanthorn::testing {

ModalDriver::ModalDriver() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start(20);
}

void ModalDriver::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen.push_back({"message", box->windowTitle(), box->text(), box->grab().toImage()});
    box->accept();
    return;
  }
  if (modal->objectName() != QLatin1String("frmState")) return;
  auto* close = modal->findChild<QPushButton*>("cmdOK");
  if (close == nullptr || close->isHidden()) return;
  seen.push_back({"status", modal->windowTitle(), modal->findChild<QLabel*>("lblTxt")->text(),
                  modal->grab().toImage()});
  QTest::mouseClick(close, Qt::LeftButton);
}

RunningApp::RunningApp() : configurator_(settings_dir_.path()) {
  configurator_.start();
  if (!QTest::qWaitForWindowExposed(&view())) ADD_FAILURE() << "main window not exposed";
}

void RunningApp::click(const char* name) {
  auto* button = widget<QPushButton>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

QImage RunningApp::screenshot() { return view().grab().toImage(); }

void KeepScreenshot(const QImage& image, const QString& name) {
  QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
  image.save(QStringLiteral(SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

}  // namespace lanthorn::testing
