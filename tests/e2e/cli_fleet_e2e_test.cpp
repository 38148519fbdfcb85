// lanthorn-cli's upload to modules on their own addresses, behind the far side of the
// private LAN: several streams at once, each byte-exact, one result line per module.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "boardsim_fleet.h"
#include "scenario.h"
#include "test_records.h"
#include "wait.h"

namespace lanthorn::testing {
namespace {

QByteArray Firmware(qsizetype size) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 29 + 7) % 251);
  return bytes;
}

TEST(CliFleetE2eTest, UploadSendsTheFileToEveryModuleNamedAndReportsEachRow) {
  ASSERT_EQ(qgetenv("LANTHORN_PRIVATE_LAN"), "ready")
      << "run through scripts/private-lan.sh --fleet: this test broadcasts";
  const TestRecord a = FleetRecord(10);
  const TestRecord b = FleetRecord(11);
  const TestRecord refusing = FleetRecord(12);
  // Not whole chunks, so that a short or padded stream shows.
  const QByteArray firmware = Firmware(3 * 1024 + 100);
  BoardsimFleet fleet({{a, firmware}, {b, firmware}, {refusing, firmware, {"refuse-firmware"}}});
  ASSERT_TRUE(fleet.ready()) << fleet.boardsim().Output();

  QTemporaryDir dir;
  const QString path = dir.filePath("fw.bin");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(firmware);
  file.close();

  QProcess cli;
  cli.setStandardInputFile(QProcess::nullDevice());
  cli.start(QStringLiteral(LANTHORN_CLI), {"upload", path, MacOf(b), MacOf(a), MacOf(refusing),
                                           "02:00:00:00:00:77", "--yes", "--parallel", "2"});
  ASSERT_TRUE(WaitFor([&] { return cli.state() == QProcess::NotRunning; }, 60000))
      << fleet.boardsim().Output();
  const QString out = QString::fromUtf8(cli.readAllStandardOutput());
  const QString err = QString::fromUtf8(cli.readAllStandardError());
  EXPECT_EQ(cli.exitCode(), 1) << err.toStdString();
  const QStringList results = out.split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(results.size(), 4) << out.toStdString();
  EXPECT_TRUE(results.contains(MacOf(a) + " Complete uploading")) << out.toStdString();
  EXPECT_TRUE(results.contains(MacOf(b) + " Complete uploading")) << out.toStdString();
  EXPECT_TRUE(results.contains("02:00:00:00:00:77 Not found")) << out.toStdString();
  const QStringList failed = results.filter(MacOf(refusing) + " Fail to upload (");
  EXPECT_EQ(failed.size(), 1) << out.toStdString();
  // No terminal: plain progress lines, with the percentage.
  EXPECT_TRUE(err.contains(MacOf(a) + " 0%")) << err.toStdString();
  EXPECT_FALSE(err.contains("\x1b[")) << err.toStdString();

  for (const TestRecord& module : {a, b}) {
    SCOPED_TRACE(module.MacText());
    EXPECT_TRUE(fleet.WaitForResult(module).startsWith("firmware ok")) << fleet.boardsim().Output();
    EXPECT_EQ(fleet.Received(module), firmware);
  }
}

}  // namespace
}  // namespace lanthorn::testing

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
