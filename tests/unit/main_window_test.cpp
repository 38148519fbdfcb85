#include <gtest/gtest.h>

#include "app_fixture.h"

namespace lanthorn::testing {
namespace {

class MainWindowTest : public AppFixture {};

TEST_F(MainWindowTest, StartUpLeavesTheWindowReady) {
  EXPECT_EQ(app->window.caption(), "ZANTE Network Utility   Ver 1.0");
  EXPECT_EQ(app->configuration.fields.ListBoards.columns(),
            std::vector<std::string>{"MAC Address"});

  FakeSocket& socket = udp();
  EXPECT_EQ(socket.state(), socket_state::kOpen);
  EXPECT_EQ(socket.localPort(), 5001);
  EXPECT_EQ(socket.remoteHost(), "255.255.255.255");
  EXPECT_EQ(socket.remotePort(), 1460);

  const auto& speeds = app->configuration.fields.cboSpeed2.entries();
  ASSERT_EQ(speeds.size(), 9u);
  EXPECT_EQ(speeds.back().text, "230400");
  EXPECT_EQ(speeds.back().data, 187);
  EXPECT_EQ(app->configuration.fields.cboSpeed2.ListIndex(), -1);
  EXPECT_EQ(app->configuration.fields.cboFlow.entries().size(), 3u);

  EXPECT_EQ(app->boards.OperationState, 0);
  EXPECT_EQ(app->boards.BoardSelected, 0);
  EXPECT_EQ(app->boards.NextBoardIndex, 0);
  EXPECT_EQ(app->CurrentPanel, 1);
  for (int n = 1; n <= kPanelCount; ++n) {
    EXPECT_EQ(app->Panel(n).visible(), n == 1) << "panel " << n;
    EXPECT_EQ(app->Panel(n).geometry().left, 8 + 8);
    EXPECT_EQ(app->Panel(n).geometry().top, 48 + 24);
  }
  EXPECT_TRUE(app->configuration.fields.txtDirectIP.visible());
  EXPECT_EQ(app->server_scan.Check1[0]->value(), 1);
  EXPECT_EQ(app->window.geometry().width, 9350 / 15);
  EXPECT_EQ(app->com_port.Text23.text(), "0");
  EXPECT_EQ(app->com_port.SelectedComPort, 0);
  EXPECT_EQ(app->server_scan.ScanAddress, "");
  EXPECT_TRUE(fake.dialogs.messages.empty());
  EXPECT_FALSE(fake.loop.program_ended());
}

TEST_F(MainWindowTest, HelpTextIsExact) {
  EXPECT_EQ(app->Text5.text(),
            "This step assumes that you have already completed Step1 and that the ZANTE is now "
            "connected to your network. If you have not done so, then refer to the manual for "
            "instructions.\r\n\r\nIf the ZANTE is now connected to the network, you may search "
            "for its IP address by following these steps:\r\n\r\n1) Select the \"Network\" tab "
            "and enter any address from your local network.\r\n\r\n2) Check \"Port 8000\" "
            "only.\r\n\r\n3) Click \"Search\" \r\n\r\n4) Once the ZANTE IP has been dicovered, "
            "double click the IP address (blue text) to open the ZANTE setup in a "
            "browser.\r\n\r\n");
}

TEST(MainWindowStartUp, StoredComPortIsReadAsA16BitWholeNumber) {
  const struct {
    const char* stored;
    int expected;
  } cases[] = {{"", 0},          {"3", 3},     {"64", 64}, {" 7 ", 7}, {"-1", -1},
               {"32767", 32767}, {"32768", 0}, {"abc", 0}, {"3.5", 0}, {"4x", 0}};
  for (const auto& c : cases) {
    FakePlatform fake;
    FakeStatusWindows windows{fake.loop};
    if (*c.stored != '\0') fake.settings.SaveSetting("ZANTE", "startup", "ComPort", c.stored);
    frmNMCConf app(fake.platform, windows.factory());
    app.Load();
    EXPECT_EQ(app.com_port.SelectedComPort, c.expected) << '"' << c.stored << '"';
    EXPECT_EQ(app.com_port.Text23.text(), std::to_string(c.expected));
    EXPECT_FALSE(fake.loop.program_ended());
  }
}

TEST(MainWindowStartUp, HeldPortShowsTheLoadErrorAndEndsTheProgram) {
  FakePlatform fake;
  FakeStatusWindows windows{fake.loop};
  fake.sockets.HoldPort("WinsockUDP");
  frmNMCConf app(fake.platform, windows.factory());

  EXPECT_THROW(app.Load(), ProgramEnded);

  ASSERT_EQ(fake.dialogs.messages.size(), 1u);
  const MessageBoxRequest& box = fake.dialogs.messages[0];
  EXPECT_EQ(box.text, "Error loading form. Make sure UDP port 5001 is open for use");
  EXPECT_EQ(box.title, "Lanthorn Configurator");
  EXPECT_EQ(box.icon, MessageIcon::kNone);
  EXPECT_EQ(box.buttons, MessageButtons::kOk);
  EXPECT_TRUE(fake.loop.program_ended());
  // The steps after the bind were not carried out.
  EXPECT_TRUE(app.configuration.fields.cboSpeed2.entries().empty());
  EXPECT_FALSE(app.Panel(1).visible());
  EXPECT_EQ(app.Text5.text(), "");
}

TEST_F(MainWindowTest, PanelSwitchShowsExactlyTheClickedPanel) {
  const struct {
    int click;
    int shown;
  } steps[] = {{1, 1}, {5, 5}, {5, 5}, {3, 3}, {7, 7}, {1, 1}};
  for (const auto& step : steps) {
    app->TabStrip1.ClickTab(step.click);
    EXPECT_EQ(app->CurrentPanel, step.shown);
    for (int n = 1; n <= kPanelCount; ++n) {
      EXPECT_EQ(app->Panel(n).visible(), n == step.shown) << "after tab " << step.click;
    }
  }
}

TEST_F(MainWindowTest, DlyWaitsOnVirtualTimeAndANestedDlyEndsBoth) {
  fake.loop.RunUntil(100);
  app->Dly(500);
  EXPECT_EQ(fake.loop.now(), 600);

  std::int64_t inner_end = -1;
  fake.loop.ScheduleAt(1000, [&] {
    app->Dly(5);
    inner_end = fake.loop.now();
  });
  app->Dly(2000);  // from 600: would end at 2600 alone
  EXPECT_EQ(inner_end, 1005);
  EXPECT_EQ(fake.loop.now(), 1005);
}

TEST_F(MainWindowTest, ExitEndsTheProgramFromInsideAWait) {
  fake.loop.ScheduleAt(300, [&] { app->Command3.click(); });
  EXPECT_THROW(app->Dly(2000), ProgramEnded);
  EXPECT_EQ(fake.loop.now(), 300);
  EXPECT_EQ(fake.sockets.socket("Winsock1").CloseCalls(), 1);
  EXPECT_EQ(fake.sockets.socket("Winsock2").CloseCalls(), 1);
}

TEST_F(MainWindowTest, ToolbarDispatchesByKeyAndSwallowsFailures) {
  // A failure inside the action (here the message box itself) ends it quietly.
  udp().FailNext("sendData", socket_error::kNetworkUnreachable);
  fake.dialogs.on_message = [](const MessageBoxRequest&) {
    throw std::runtime_error("fails inside");
  };
  EXPECT_NO_THROW(app->Toolbar1_ButtonClick("SearchBoard"));
  EXPECT_EQ(fake.dialogs.messages.size(), 1u);
  fake.dialogs.on_message = nullptr;

  app->Toolbar1_ButtonClick("Nothing");
  EXPECT_EQ(fake.dialogs.messages.size(), 1u);

  app->Toolbar1_ButtonClick("SearchBoard");
  ASSERT_EQ(udp().sent().size(), 1u);
  EXPECT_EQ(udp().sent()[0].data, (Bytes{'F', 'I', 'N', 'D'}));

  // "Upload" reaches the upload: nothing without a board, the file dialog with one.
  app->boards.BoardSelected = kFalse;
  app->Toolbar1_ButtonClick("Upload");
  EXPECT_TRUE(fake.dialogs.file_requests.empty());
  AnswerAt(fake.loop.now() + 10, TestRecord{});
  app->Toolbar1_ButtonClick("SearchBoard");
  ASSERT_EQ(app->boards.BoardSelected, kTrue);
  app->Toolbar1_ButtonClick("Upload");
  ASSERT_EQ(fake.dialogs.file_requests.size(), 1u);
  EXPECT_EQ(fake.dialogs.file_requests[0].title, "File Select");
  EXPECT_EQ(app->boards.OperationState, operation_state::kSearching);  // cancelled: unchanged

  EXPECT_THROW(app->Toolbar1_ButtonClick("Exit"), ProgramEnded);
}

}  // namespace
}  // namespace lanthorn::testing
