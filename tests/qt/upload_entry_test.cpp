#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "app/main_window.h"
#include "config/status_window.h"
#include "fake_platform.h"
#include "fake_status_window.h"
#include "fake_window_services.h"
#include "qt/qt_dialogs.h"
#include "ui/main_window_view.h"
#include "ui/status_window_dialog.h"

namespace lanthorn::ui {
namespace {

using testing::FakePlatform;
using testing::FakeStatusWindows;
using testing::NoFirmware;

// The ways a user starts a firmware upload, on the real view over fakes. The upload shows
// itself by its file dialog, which the fake cancels.
class UploadEntryTest : public ::testing::Test {
 protected:
  UploadEntryTest() {
    model.Load();
    model.boards.BoardSelected = kTrue;
    model.configuration.fields.txtIP.SetText("10.77.0.20");
    view.show();
    view.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
  }

  FakePlatform fake;
  FakeStatusWindows status_windows{fake.loop};
  frmNMCConf model{fake.platform, status_windows.factory()};
  MainWindowView view{model};
};

TEST_F(UploadEntryTest, CtrlUInATextBoxStartsTheUploadAndLeavesTheText) {
  for (const char* name : {"txtIP", "txtPort", "ListBoards"}) {
    SCOPED_TRACE(name);
    QWidget* focus = view.findChild<QWidget*>(name);
    ASSERT_NE(focus, nullptr);
    focus->setFocus();
    const std::size_t before = fake.dialogs.file_requests.size();
    QTest::keyClick(focus, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(fake.dialogs.file_requests.size(), before + 1);
  }
  EXPECT_EQ(view.findChild<QLineEdit*>("txtIP")->text(), "10.77.0.20");
  EXPECT_EQ(fake.dialogs.file_requests.back().title, "File Select");
}

TEST_F(UploadEntryTest, BoardListContextMenuOffersTheUpload) {
  auto* list = view.findChild<QTreeWidget*>("ListBoards");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
  auto* upload = list->findChild<QAction*>("UploadFirmware");
  ASSERT_NE(upload, nullptr);
  EXPECT_TRUE(list->actions().contains(upload));
  EXPECT_EQ(upload->text(), "Upload Firmware...");
  upload->trigger();
  ASSERT_EQ(fake.dialogs.file_requests.size(), 1u);
  EXPECT_EQ(fake.dialogs.file_requests[0].filter, "Bin File (*.bin)|*.bin|All File (*.*)|*.*");
}

// The upload with Qt's own file dialog in place of the fake one; everything else on fakes.
class UploadFileDialogTest : public ::testing::Test {
 protected:
  UploadFileDialogTest() {
    model.Load();
    model.boards.BoardSelected = kTrue;
    model.configuration.fields.txtIP.SetText("10.77.0.20");
    view.show();
    view.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
  }

  // Acts on the modal dialogs in turn as each opens, as the user would; a step says
  // whether the dialog open now was its own.
  void script(std::vector<std::function<bool(QWidget&)>> in_order) {
    steps = std::move(in_order);
    done = 0;
    auto* poll = new QTimer(&view);
    QObject::connect(poll, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (done < steps.size() && modal != nullptr && modal->isVisible() && steps[done](*modal)) {
        ++done;
      }
    });
    poll->start(10);
  }

  FakePlatform fake;
  QtDialogs dialogs;
  WindowPlatform platform{{fake.loop, fake.sockets, fake.settings, fake.shell, fake.serial_ports,
                           fake.interfaces, fake.files, fake.diagnostics},
                          dialogs,
                          fake.mouse_pointer};
  FakeStatusWindows status_windows{fake.loop};
  frmNMCConf model{platform, status_windows.factory()};
  MainWindowView view{model};
  std::vector<std::function<bool(QWidget&)>> steps;
  std::size_t done = 0;
};

// A typed name that names no file comes back from the dialog, and the upload's own check
// answers it; the dialog then opens again, and a cancel there ends the command quietly.
TEST_F(UploadFileDialogTest, TypedNameOfNoFileIsAnsweredByTheUploadAndTheDialogReopens) {
  QTemporaryDir directory;
  ASSERT_TRUE(directory.isValid());
  const QString missing = directory.filePath("no-such-firmware.bin");
  bool native = true;
  QString told, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  script({
      [&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) return false;
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (name == nullptr) return false;
        dialog->setDirectory(directory.path());
        QTest::keyClicks(name, "no-such-firmware.bin");
        QTest::keyClick(name, Qt::Key_Return);
        return true;
      },
      [&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr) return false;
        told = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
        return true;
      },
      [&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) return false;
        dialog->reject();
        return true;
      },
  });
  QTest::keyClick(view.findChild<QWidget*>("txtIP"), Qt::Key_U, Qt::ControlModifier);

  EXPECT_EQ(done, 3u);
  EXPECT_FALSE(native);
  EXPECT_EQ(told, "No existing " + missing);
  EXPECT_EQ(title, "VORuvo NMC Information");
  EXPECT_EQ(icon, QMessageBox::Information);
  EXPECT_EQ(model.boards.OperationState, operation_state::kIdle);
  EXPECT_FALSE(QFile::exists(missing));
}

TEST(UploadProgressViewTest, BarShowsTheModelsTextAndScale) {
  FakePlatform fake;
  BoardState state;
  NoFirmware transfer;
  frmState window(fake.platform, state, transfer);
  StatusWindowDialog dialog(window, nullptr);
  auto* bar = dialog.findChild<QProgressBar*>("ProgressFile");
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isTextVisible());
  window.ProgressFile.SetMaximum(3000);
  window.ProgressFile.SetValue(1024);
  window.ProgressFile.SetText("34% - 0:01 left");
  EXPECT_TRUE(bar->isTextVisible());
  EXPECT_EQ(bar->text(), "34% - 0:01 left");
  EXPECT_EQ(bar->value(), 1024);
  EXPECT_EQ(bar->maximum(), 3000);
  // A file past what the widget counts in keeps its proportion.
  window.ProgressFile.SetMaximum(4e9);
  window.ProgressFile.SetValue(2e9);
  EXPECT_NEAR(static_cast<double>(bar->value()) / bar->maximum(), 0.5, 1e-6);
}

}  // namespace
}  // namespace lanthorn::ui
