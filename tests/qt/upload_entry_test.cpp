#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>

#include "app/main_window.h"
#include "config/status_window.h"
#include "fake_platform.h"
#include "fake_status_window.h"
#include "fake_window_services.h"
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
    model.configuration.fields.txtIP.setText("10.77.0.20");
    view.show();
    view.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
  }

  FakePlatform fake;
  FakeStatusWindows statusWindows{fake.loop};
  frmNMCConf model{fake.platform, statusWindows.factory()};
  MainWindowView view{model};
};

TEST_F(UploadEntryTest, CtrlUInATextBoxStartsTheUploadAndLeavesTheText) {
  for (const char* name : {"txtIP", "txtPort", "ListBoards"}) {
    SCOPED_TRACE(name);
    QWidget* focus = view.findChild<QWidget*>(name);
    ASSERT_NE(focus, nullptr);
    focus->setFocus();
    const std::size_t before = fake.dialogs.fileRequests.size();
    QTest::keyClick(focus, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(fake.dialogs.fileRequests.size(), before + 1);
  }
  EXPECT_EQ(view.findChild<QLineEdit*>("txtIP")->text(), "10.77.0.20");
  EXPECT_EQ(fake.dialogs.fileRequests.back().title, "File Select");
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
  ASSERT_EQ(fake.dialogs.fileRequests.size(), 1u);
  EXPECT_EQ(fake.dialogs.fileRequests[0].filter, "Bin File (*.bin)|*.bin|All File (*.*)|*.*");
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
  window.ProgressFile.setMaximum(3000);
  window.ProgressFile.setValue(1024);
  window.ProgressFile.setText("34% - 0:01 left");
  EXPECT_TRUE(bar->isTextVisible());
  EXPECT_EQ(bar->text(), "34% - 0:01 left");
  EXPECT_EQ(bar->value(), 1024);
  EXPECT_EQ(bar->maximum(), 3000);
  // A file past what the widget counts in keeps its proportion.
  window.ProgressFile.setMaximum(4e9);
  window.ProgressFile.setValue(2e9);
  EXPECT_NEAR(static_cast<double>(bar->value()) / bar->maximum(), 0.5, 1e-6);
}

}  // namespace
}  // namespace lanthorn::ui
