#include "e2e_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "ui/status_window_dialog.h"

namespace lanthorn::testing {

FileDialogDriver::FileDialogDriver() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start(20);
}

void FileDialogDriver::poll() {
  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (dialog == nullptr || dialog == last_) return;
  last_ = dialog;
  ++dialogs;
  if (path.isEmpty()) {
    QTest::keyClick(dialog, Qt::Key_Escape);
    return;
  }
  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  if (name == nullptr) {
    ADD_FAILURE() << "the file dialog has no file name box";
    dialog->reject();
    return;
  }
  // The user goes to the folder, then types the file's name: a whole path handed to the
  // dialog at once is taken only once its folder model has caught up.
  const QFileInfo file(path);
  dialog->setDirectory(file.absolutePath());
  QTest::qWait(100);
  name->setFocus();
  QTest::keyClicks(name, file.fileName());
  QTest::keyClick(name, Qt::Key_Return);
  if (!QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 2000)) {
    ADD_FAILURE() << "the file dialog did not take " << path.toStdString()
                  << " (box: " << name->text().toStdString() << ")";
    dialog->reject();
    return;
  }
  // From when the dialog is gone (its folder model may look into files until then).
  QObject::connect(dialog, &QObject::destroyed, [this] {
    QTimer::singleShot(0, [this] {
      if (accepted) accepted();
    });
  });
}

ModalDriver::ModalDriver() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start(20);
}

void ModalDriver::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen.push_back({"message", box->windowTitle(), box->text(), box->grab().toImage()});
    if (QAbstractButton* yes_button = box->button(QMessageBox::Yes); yes && yes_button) {
      yes_button->click();
    } else {
      box->accept();
    }
    return;
  }
  if (modal->objectName() != QLatin1String("frmState")) return;
  auto* close = modal->findChild<QPushButton*>("cmdOK");
  if (close == nullptr || close->isHidden()) return;
  seen.push_back({"status", modal->windowTitle(), modal->findChild<QLabel*>("lblTxt")->text(),
                  modal->grab().toImage()});
  QTest::mouseClick(close, Qt::LeftButton);
}

TextsDialogDriver::TextsDialogDriver() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start(20);
}

void TextsDialogDriver::poll() {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (dialog == nullptr || dialog == last_ ||
      dialog->objectName() != QLatin1String("TextsDialog")) {
    return;
  }
  last_ = dialog;
  ++dialogs;
  if (texts.isEmpty()) {
    dialog->reject();
    return;
  }
  const QList<QLineEdit*> boxes = dialog->findChildren<QLineEdit*>();
  for (qsizetype i = 0; i < boxes.size() && i < texts.size(); ++i) {
    boxes[i]->setFocus();
    boxes[i]->selectAll();
    QTest::keyClicks(boxes[i], texts[i]);
  }
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  if (buttons == nullptr || buttons->button(QDialogButtonBox::Ok) == nullptr) {
    ADD_FAILURE() << "the form has no OK button";
    dialog->reject();
    return;
  }
  QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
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
