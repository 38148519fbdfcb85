#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include "e2e_support.h"

namespace lanthorn::testing {
namespace {

struct Ended {};

// The real event loop, except that ending the program returns to the test.
class EndObservingLoop : public QtEventLoop {
 public:
  [[noreturn]] void EndProgram() override { throw Ended{}; }
};

TEST(StartUpE2eTest, HeldPortShowsTheLoadErrorAndEndsTheProgram) {
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 5001, QAbstractSocket::DontShareAddress));

  QTemporaryDir settings_dir;
  EndObservingLoop loop;
  QtSocketFactory sockets;
  QtSettingsStore settings(settings_dir.path());
  QtDialogs dialogs;
  QtMousePointer pointer;
  QtShell shell;
  QtSerialPortFactory serial_ports;
  QtNetworkInterfaces interfaces;
  QtFiles files;
  QtDiagnostics diagnostics;
  WindowPlatform platform{
      {loop, sockets, settings, shell, serial_ports, interfaces, files, diagnostics},
      dialogs,
      pointer};
  frmNMCConf window(platform,
                    [](frmState&) -> std::unique_ptr<StatusWindowView> { return nullptr; });
  ModalDriver driver;

  EXPECT_THROW(window.Load(), Ended);
  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].title, "Lanthorn Configurator");
  EXPECT_EQ(driver.seen[0].text, "Error loading form. Make sure UDP port 5001 is open for use");
}

TEST(StartUpE2eTest, BroadcastAnswerReachesTheBoardListOnlyWhileSearching) {
  RunningApp app;
  QUdpSocket module;
  ASSERT_TRUE(module.bind(QHostAddress::AnyIPv4, 0));
  auto broadcast = [&module](const TestRecord& record) {
    const Bytes answer = record.answer("IMIN");
    module.writeDatagram(reinterpret_cast<const char*>(answer.data()),
                         static_cast<qint64>(answer.size()), QHostAddress::Broadcast, 5001);
  };
  const auto& rows = app.model().configuration.fields.ListBoards.rows();

  broadcast(TestRecord::WithMac(1));  // Idle: ignored
  QTest::qWait(200);
  EXPECT_TRUE(rows.empty());

  // An answer that arrives inside the search's wait is listed.
  QTimer::singleShot(200, [&broadcast] { broadcast(TestRecord::WithMac(2)); });
  app.model().configuration.SearchBoards();
  ASSERT_TRUE(WaitFor([&rows] { return rows.size() == 1; }, 3000));
  EXPECT_EQ(rows[0].key, TestRecord::WithMac(2).MacText());

  // Once the state has left Searching, a late answer is not.
  app.model().boards.ReturnToIdle();
  broadcast(TestRecord::WithMac(3));
  QTest::qWait(200);
  EXPECT_EQ(rows.size(), 1u);
}

TEST(StartUpE2eTest, StartUpScreenShowsTheFirstPanel) {
  RunningApp app;
  const QImage shot = app.screenshot();
  KeepScreenshot(shot, "start_up");
  EXPECT_EQ(app.view().windowTitle(), "ZANTE Network Utility   Ver 1.0");
  EXPECT_EQ(shot.width(), 9350 / 15);
  EXPECT_TRUE(app.widget<QWidget>("FrameTab_1")->isVisible());
  for (const char* hidden : {"FrameTab_2", "FrameTab_3", "FrameTab_7", "Label25"}) {
    EXPECT_FALSE(app.widget<QWidget>(hidden)->isVisible()) << hidden;
  }
}

}  // namespace
}  // namespace lanthorn::testing
