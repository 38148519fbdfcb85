// Firmware to several modules at once through the Modules window of the running program,
// each module on its own address behind the far side of the private LAN.
#include <gtest/gtest.h>

#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "boardsim_fleet.h"
#include "e2e_support.h"

namespace lanthorn::testing {
namespace {

constexpr int kStatusColumn = static_cast<int>(kModuleColumnCount);

QByteArray Firmware(qsizetype size) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 17 + 3) % 251);
  return bytes;
}

TEST(ModulesFleetE2eTest, UploadsGoToTheSelectedModulesAtOnce_TheRefusingOneFailsAlone) {
  ASSERT_EQ(qgetenv("LANTHORN_PRIVATE_LAN"), "ready")
      << "run through scripts/private-lan.sh --fleet: this test broadcasts";
  const TestRecord a = FleetRecord(40), b = FleetRecord(41), c = FleetRecord(42);
  const QByteArray image = Firmware(3 * 1024 + 200);
  BoardsimFleet fleet({{a, image}, {b, image, {"refuse-firmware"}}, {c, image}});
  ASSERT_TRUE(fleet.ready()) << fleet.boardsim().Output();
  QTemporaryDir dir;
  QFile file(dir.filePath("fw.bin"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(image);
  file.close();

  RunningApp app;
  app.click("Command1");
  app.model().modules.Show();
  auto* table = app.view().ModulesWindow().findChild<QTableView*>("tblModules");
  ASSERT_TRUE(WaitFor([table] { return table->model()->rowCount() == 3; }, 3000))
      << fleet.boardsim().Output();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.view().ModulesWindow()));
  app.view().ModulesWindow().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&app.view().ModulesWindow()));
  table->setFocus();
  QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);

  ModalDriver driver;
  driver.yes = true;
  FileDialogDriver files;
  files.path = file.fileName();
  // Ctrl+U in this window: the file, the preview, then the batch.
  QTest::keyClick(table, Qt::Key_U, Qt::ControlModifier);
  ASSERT_EQ(files.dialogs, 1);
  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_TRUE(driver.seen[0].text.startsWith("Send " + file.fileName() +
                                             " (3272 bytes) to 3 "
                                             "modules, 16 at a time."))
      << driver.seen[0].text.toStdString();
  ModulesWindow& modules = app.model().modules;
  ASSERT_TRUE(WaitFor([&modules] { return !modules.batches.busy(); }, 30000))
      << fleet.boardsim().Output();
  KeepScreenshot(app.view().ModulesWindow().grab().toImage(), "modules_upload");

  for (const TestRecord& module : {a, c}) {
    SCOPED_TRACE(module.MacText());
    EXPECT_EQ(modules.batches.StatusText(module.MacText()), "Complete uploading");
    EXPECT_TRUE(fleet.WaitForResult(module).startsWith("firmware ok"));
    EXPECT_EQ(fleet.Received(module), image);
  }
  EXPECT_TRUE(QString::fromStdString(modules.batches.StatusText(b.MacText()))
                  .startsWith("Fail to upload ("))
      << modules.batches.StatusText(b.MacText());
  EXPECT_EQ(fleet.WaitForResult(b).toStdString(),
            "firmware refused for " + b.MacText() + " (fault)");
  // The rows show it too.
  QStringList shown;
  for (int row = 0; row < 3; ++row) {
    shown << table->model()->index(row, kStatusColumn).data().toString().section(" (", 0, 0);
  }
  shown.sort();
  EXPECT_EQ(shown.join('|').toStdString(), "Complete uploading|Complete uploading|Fail to upload");
}

}  // namespace
}  // namespace lanthorn::testing
