#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <stdexcept>

#include "app_fixture.h"
#include "common/show_info.h"
#include "controls/colors.h"
#include "platform/com_port_names.h"
#include "serial/com_port.h"
#include "serial/tcp_relay.h"

namespace lanthorn::testing {
namespace {

constexpr char kZante[] = "ZANTE";

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes EveryByteValue(int repeat = 1) {
  Bytes bytes;
  for (int r = 0; r < repeat; ++r) {
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<std::uint8_t>(b));
  }
  return bytes;
}

// The main window on fakes with COM numbers mapped to fake devices.
class SerialBridgeTest : public AppFixture {
 protected:
  FakeSerialDevice& plug(int com_number, const std::string& path) {
    fake.settings.SaveSetting(kZante, "ComPorts", "COM" + std::to_string(com_number), path);
    return fake.serial_ports.AddDevice(path);
  }
  std::string setting(const std::string& app, const std::string& key) {
    return fake.settings.GetSetting(app, "startup", key);
  }
  ComPort& com() { return app->com_port; }
  TcpRelay& relay() { return app->tcp_relay; }
  FakeSocket& winsock3() { return fake.sockets.socket("Winsock3"); }
  std::vector<std::string> listed() const {
    std::vector<std::string> texts;
    for (const ListRow& row : app->com_port.List23.rows()) texts.push_back(row.text);
    return texts;
  }
  // Port 3 picked and opened on a pseudo-terminal-like device.
  FakeSerialDevice& OpenOnPort3() {
    FakeSerialDevice& device = plug(3, "/dev/pts/3");
    device.has_modem_lines = false;
    com().SelectedComPort = 3;
    com().Command20_0.click();
    return device;
  }
  // A relay client connected on port 8080.
  void ConnectClient(long request = 1) {
    relay().Text24_0.SetText("8080");
    relay().Command25_0.click();
    ASSERT_TRUE(winsock3().RequestConnection(request, "127.0.0.1"));
  }
};

TEST(ComPortNamesTest, DefaultDevicesPerSystem) {
  struct Case {
    int com;
    const char* unix_path;
    const char* windows_name;
  };
  for (const Case& c : {Case{1, "/dev/ttyS0", "COM1"}, Case{2, "/dev/ttyS1", "COM2"},
                        Case{10, "/dev/ttyS9", "COM10"}, Case{64, "/dev/ttyS63", "COM64"}}) {
    EXPECT_EQ(UnixComDevicePath(c.com), c.unix_path);
    EXPECT_EQ(WindowsComDevicePath(c.com), c.windows_name);
  }
}

TEST_F(SerialBridgeTest, MappingInTheSettingsStoreWinsAndIsReadEveryTime) {
  EXPECT_EQ(ComDevicePath(fake.settings, fake.serial_ports, 5), "/dev/ttyS4");
  fake.settings.SaveSetting(kZante, "ComPorts", "COM5", "/dev/ttyUSB0");
  EXPECT_EQ(ComDevicePath(fake.settings, fake.serial_ports, 5), "/dev/ttyUSB0");
  EXPECT_EQ(ComDevicePath(fake.settings, fake.serial_ports, 6), "/dev/ttyS5");

  // Mapped while the program runs, a device is found by the next search.
  fake.serial_ports.AddDevice("/dev/pts/9");
  com().Command28.click();
  EXPECT_TRUE(listed().empty());
  fake.settings.SaveSetting(kZante, "ComPorts", "COM12", "/dev/pts/9");
  com().Command28.click();
  EXPECT_EQ(listed(), std::vector<std::string>{"12"});
}

TEST_F(SerialBridgeTest, SearchListsPortsThatOpenInAscendingOrder) {
  plug(7, "/dev/pts/7");
  plug(3, "/dev/pts/3");
  plug(9, "/dev/pts/9").held_elsewhere = true;
  plug(11, "/dev/pts/11").access_denied = true;
  com().Command28.click();
  EXPECT_EQ(listed(), (std::vector<std::string>{"3", "7"}));
  EXPECT_EQ(com().FoundPortCount, 2);
  EXPECT_EQ(com().FoundPorts[0], 3);
  EXPECT_EQ(com().FoundPorts[1], 7);
  EXPECT_TRUE(com().List24.visible());
  ASSERT_EQ(com().List24.rows().size(), 1u);
  EXPECT_EQ(com().List24.rows()[0].text, "Click the port number to select");
  EXPECT_EQ(com().Command28.caption(), "Click to Select");
  EXPECT_EQ(fake.mouse_pointer.shape, PointerShape::kDefault);
  EXPECT_TRUE(fake.dialogs.messages.empty());
  // Each probe opened and closed its device; nothing is left open.
  EXPECT_EQ(fake.serial_ports.device("/dev/pts/3").opens, 1);
  EXPECT_EQ(fake.serial_ports.OpenPort("/dev/pts/3"), nullptr);
}

TEST_F(SerialBridgeTest, SearchFindingNothingSaysSoAndNamesTheGroupWhenAccessWasRefused) {
  com().Command28.click();
  EXPECT_EQ(fake.dialogs.texts(), std::vector<std::string>{"No COM Port Found"});
  EXPECT_EQ(fake.dialogs.messages[0].title, kApplicationTitle);
  EXPECT_TRUE(listed().empty());
  EXPECT_FALSE(com().List24.visible());
  EXPECT_EQ(com().Command28.caption(), "Find COM Ports");

  fake.dialogs.messages.clear();
  plug(2, "/dev/ttyUSB0").access_denied = true;
  com().Command28.click();
  ASSERT_EQ(fake.dialogs.messages.size(), 1u);
  const std::string& text = fake.dialogs.messages[0].text;
  EXPECT_EQ(text.rfind("No COM Port Found", 0), 0u) << text;
  EXPECT_NE(text.find("/dev/ttyUSB0"), std::string::npos) << text;
  EXPECT_NE(text.find("\"dialout\" group"), std::string::npos) << text;
}

TEST_F(SerialBridgeTest, SearchGivesNewUsbAdaptersFreeComNumbers) {
  fake.serial_ports.AddDevice("/dev/ttyS0");  // COM1 is the system's own port
  plug(2, "/dev/ttyUSB0");                    // already mapped
  fake.serial_ports.AddDevice("/dev/ttyUSB1");
  fake.serial_ports.AddDevice("/dev/ttyACM0");
  com().Command28.click();
  EXPECT_EQ(fake.settings.GetSetting(kZante, "ComPorts", "COM3"), "/dev/ttyACM0");
  EXPECT_EQ(fake.settings.GetSetting(kZante, "ComPorts", "COM4"), "/dev/ttyUSB1");
  EXPECT_EQ(fake.settings.GetSetting(kZante, "ComPorts", "COM1"), "");
  EXPECT_EQ(listed(), (std::vector<std::string>{"1", "2", "3", "4"}));
  // A second search keeps the numbers.
  com().Command28.click();
  EXPECT_EQ(fake.settings.GetSetting(kZante, "ComPorts", "COM4"), "/dev/ttyUSB1");
  EXPECT_EQ(fake.settings.GetSetting(kZante, "ComPorts", "COM5"), "");
}

// A settings store that cannot be written keeps the search going: the ports with a COM
// number are listed, the adapters that would need a new one are not, and one message after
// the list says why, as the pick's own store failure does.
TEST_F(SerialBridgeTest, StoreThatCannotBeWrittenStillListsTheNumberedPorts) {
  plug(2, "/dev/ttyUSB0");
  fake.serial_ports.AddDevice("/dev/ttyS4");  // COM5, the system's own
  fake.serial_ports.AddDevice("/dev/ttyUSB1");
  fake.settings.save_failure = "Could not write the setting to /ro/ZANTE.ini";
  std::vector<std::string> listed_when_told;
  fake.dialogs.on_message = [&](const MessageBoxRequest&) { listed_when_told = listed(); };

  com().Command28.click();
  EXPECT_EQ(listed(), (std::vector<std::string>{"2", "5"}));
  EXPECT_EQ(listed_when_told, listed());
  ASSERT_EQ(fake.dialogs.messages.size(), 1u);
  EXPECT_EQ(fake.dialogs.messages[0].text,
            "Could not store the COM numbers of the USB adapters: Could not write the setting "
            "to /ro/ZANTE.ini");
  EXPECT_EQ(fake.dialogs.messages[0].title, kApplicationTitle);
  EXPECT_EQ(fake.dialogs.messages[0].icon, MessageIcon::kNone);
  EXPECT_EQ(fake.mouse_pointer.shape, PointerShape::kDefault);
  // A store that cannot be written is the user's to know of, not a fault of the program.
  EXPECT_TRUE(fake.diagnostics.warnings.empty());

  // With only the adapter present, nothing is listed and both messages come, in that order.
  fake.dialogs.messages.clear();
  fake.serial_ports.device("/dev/ttyUSB0").access_denied = true;
  fake.serial_ports.device("/dev/ttyS4").access_denied = true;
  com().Command28.click();
  EXPECT_TRUE(listed().empty());
  ASSERT_EQ(fake.dialogs.messages.size(), 2u);
  EXPECT_EQ(fake.dialogs.messages[0].text.rfind("No COM Port Found", 0), 0u);
  EXPECT_EQ(fake.dialogs.messages[1].text.rfind("Could not store the COM numbers", 0), 0u);

  // Once the store can be written the adapter gets its number.
  fake.settings.save_failure.reset();
  fake.dialogs.messages.clear();
  com().Command28.click();
  EXPECT_EQ(fake.settings.GetSetting(kZante, "ComPorts", "COM1"), "/dev/ttyUSB1");
  EXPECT_EQ(listed(), (std::vector<std::string>{"1"}));
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(SerialBridgeTest, PickingAPortStoresItAndSaysSo) {
  plug(3, "/dev/pts/3");
  plug(7, "/dev/pts/7");
  com().Command28.click();
  com().List23.ClickItem("7");
  EXPECT_EQ(com().SelectedComPort, 7);
  EXPECT_EQ(setting(kZante, "ComPort"), "7");
  EXPECT_EQ(com().Text23.text(), "7");
  EXPECT_EQ(fake.dialogs.texts(), std::vector<std::string>{"Set to COM 7"});
  EXPECT_FALSE(com().List24.visible());

  // The next run starts with it.
  load();
  EXPECT_EQ(app->com_port.SelectedComPort, 7);
  EXPECT_EQ(app->com_port.Text23.text(), "7");
}

TEST_F(SerialBridgeTest, OpenSetsTheLineAndLeavesDtrAndRtsOff) {
  FakeSerialDevice& device = plug(4, "/dev/ttyUSB0");
  com().SelectedComPort = 4;
  com().Command20_0.click();
  FakeSerialPort* port = fake.serial_ports.OpenPort("/dev/ttyUSB0");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(device.line_settings, (LineSettings{19200, 'N', 8, 2}));
  EXPECT_EQ(device.dtr, false);
  EXPECT_EQ(device.rts, false);
  EXPECT_EQ(port->ReceiveThreshold(), 1);
  EXPECT_EQ(port->ReceiveBufferSize(), 1024);
  EXPECT_EQ(com().Text23.BackColor(), kGreen);
  EXPECT_EQ(com().Text23.ForeColor(), kBlack);
  EXPECT_EQ(app->window.caption(), "COM Port # 4 is now open.");
  EXPECT_TRUE(fake.dialogs.messages.empty());

  // Opening again closes and reopens it.
  app->window.SetCaption("x");
  com().Command20_0.click();
  EXPECT_EQ(device.opens, 2);
  EXPECT_EQ(app->window.caption(), "COM Port # 4 is now open.");
}

TEST_F(SerialBridgeTest, DeviceWithoutModemLinesStillOpens) {
  OpenOnPort3();
  EXPECT_NE(fake.serial_ports.OpenPort("/dev/pts/3"), nullptr);
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(SerialBridgeTest, OpenWithoutAValidPortSaysHowToChooseOne) {
  for (int number : {0, 65, -1}) {
    fake.dialogs.messages.clear();
    com().SelectedComPort = static_cast<std::int16_t>(number);
    com().Command20_0.click();
    EXPECT_EQ(fake.dialogs.texts(),
              std::vector<std::string>{"No COM port selected. Try \"Find COM Port\" utility"})
        << number;
  }
}

TEST_F(SerialBridgeTest, PortThatWillNotOpenAsksToSearchThenReportsTheError) {
  plug(5, "/dev/pts/5").held_elsewhere = true;
  plug(6, "/dev/pts/6");
  for (MessageAnswer answer : {MessageAnswer::kNo, MessageAnswer::kYes}) {
    fake.dialogs.messages.clear();
    fake.dialogs.answers = {answer};
    com().SelectedComPort = 5;
    com().Command20_0.click();
    std::vector<std::string> expected = {
        "Invalid COM port. Would you like to search for available ports?"};
    if (answer == MessageAnswer::kYes) {
      EXPECT_EQ(listed(), std::vector<std::string>{"6"});
    }
    expected.push_back("Error opening COM port");
    EXPECT_EQ(fake.dialogs.texts(), expected);
    EXPECT_EQ(fake.dialogs.messages[0].buttons, MessageButtons::kYesNo);
    EXPECT_FALSE(com().Text23.BackColor().has_value());
    EXPECT_EQ(fake.serial_ports.OpenPort("/dev/pts/5"), nullptr);
  }
}

TEST_F(SerialBridgeTest, CloseTurnsTheBoxWhiteAndShowsThePort) {
  com().Command20_1.click();  // closed already: nothing changes
  EXPECT_FALSE(com().Text23.BackColor().has_value());
  OpenOnPort3();
  std::vector<Rgb> backgrounds;
  com().Text23.changed.connect([&] {
    if (com().Text23.BackColor()) backgrounds.push_back(*com().Text23.BackColor());
  });
  com().Text23.SetText("junk");
  com().Command20_1.click();
  EXPECT_EQ(fake.serial_ports.OpenPort("/dev/pts/3"), nullptr);
  EXPECT_EQ(com().Text23.text(), "3");
  ASSERT_FALSE(backgrounds.empty());
  EXPECT_EQ(backgrounds.back(), kWhite);
  EXPECT_NE(std::find(backgrounds.begin(), backgrounds.end(), kRed), backgrounds.end());
}

TEST_F(SerialBridgeTest, SearchWhileOpenClosesTheBridgePortAndSaysSoByColour) {
  OpenOnPort3();
  com().Command28.click();
  EXPECT_EQ(fake.serial_ports.OpenPort("/dev/pts/3"), nullptr);
  EXPECT_EQ(listed(), std::vector<std::string>{"3"});
  EXPECT_EQ(com().Text23.BackColor(), kWhite);
}

TEST_F(SerialBridgeTest, ReceivedBytesGoToTheClientInPiecesOfAtMost1024) {
  OpenOnPort3();
  fake.serial_ports.send("/dev/pts/3", BytesOf("lost"));  // no client yet: dropped
  ConnectClient();
  const Bytes data = EveryByteValue(10);  // 2560 bytes, NUL and 0xFF included
  fake.serial_ports.send("/dev/pts/3", data);
  Bytes relayed;
  for (const SentData& piece : winsock3().sent()) {
    EXPECT_LE(piece.data.size(), 1024u);
    relayed.insert(relayed.end(), piece.data.begin(), piece.data.end());
  }
  EXPECT_EQ(relayed, data);
}

TEST_F(SerialBridgeTest, ClientBytesReachTheOpenPortUnchangedAndAreDroppedWhenItIsClosed) {
  ConnectClient();
  winsock3().DeliverStream(BytesOf("before"));
  FakeSerialDevice& device = OpenOnPort3();
  const Bytes data = EveryByteValue(4);
  winsock3().DeliverStream(data);
  EXPECT_EQ(device.written, data);
}

TEST_F(SerialBridgeTest, VanishedDeviceClosesThePortSaysSoAndCanBeOpenedAgain) {
  OpenOnPort3();
  fake.serial_ports.unplug("/dev/pts/3");
  EXPECT_EQ(com().Text23.BackColor(), kWhite);
  EXPECT_EQ(fake.dialogs.texts(), std::vector<std::string>{"COM Port # 3 is no longer available."});
  EXPECT_FALSE(app->serial_relay.PortOpen());

  fake.serial_ports.AddDevice("/dev/pts/3").has_modem_lines = false;
  com().Command20_0.click();
  EXPECT_NE(fake.serial_ports.OpenPort("/dev/pts/3"), nullptr);
  EXPECT_EQ(com().Text23.BackColor(), kGreen);
}

TEST_F(SerialBridgeTest, ListenShowsTheStateAndStoresThePort) {
  relay().Command25_0.click();
  EXPECT_EQ(winsock3().state(), socket_state::kListening);
  EXPECT_EQ(winsock3().localPort(), 80);
  EXPECT_EQ(relay().Text24_0.BackColor(), kYellow);
  EXPECT_EQ(relay().Command25_1.caption(), "Stop Listening");
  EXPECT_EQ(setting("TCP Relay", "LocalPort2"), "80");
  EXPECT_TRUE(relay().RelayAutoListen);
}

TEST_F(SerialBridgeTest, PortBoxIsReadUpToItsFirstNonNumber) {
  struct Case {
    const char* text;
    int port;
  };
  for (const Case& c :
       {Case{"8080abc", 8080}, Case{" 80 81", 8081}, Case{"9000.4", 9000}, Case{"+8000", 8000}}) {
    relay().Text24_0.SetText(c.text);
    relay().Command25_0.click();
    EXPECT_EQ(winsock3().localPort(), c.port) << c.text;
    EXPECT_EQ(winsock3().state(), socket_state::kListening) << c.text;
  }
  EXPECT_EQ(LeadingNumber("abc"), 0);
  EXPECT_EQ(LeadingNumber("2.5"), 2);
  EXPECT_EQ(LeadingNumber("3.5"), 4);
  EXPECT_EQ(LeadingNumber("-7x"), -7);
}

TEST_F(SerialBridgeTest, ListenClickedByTheUserThatFailsSaysWhyOnce) {
  struct Case {
    const char* port_text;
    int hold_port;
    int error;
    std::vector<const char*> mentions;
  };
  const std::vector<Case> cases = {
      {"8080", 8080, 0, {"TCP port 8080", "in use"}},
      {"80", 0, socket_error::kAccessDenied, {"TCP port 80", "below 1024", "1024 or above"}},
      {"abc", 0, 0, {"TCP port abc", "no port number"}},
      {"70000", 0, 0, {"TCP port 70000", "no port number"}},
  };
  for (const Case& c : cases) {
    fake.dialogs.messages.clear();
    relay().Text24_0.SetBackColor(std::nullopt);
    if (c.hold_port != 0) fake.sockets.HoldTcpPort(c.hold_port);
    if (c.error != 0) winsock3().FailNext("listen", c.error);
    relay().Text24_0.SetText(c.port_text);
    relay().Command25_0.click();
    ASSERT_EQ(fake.dialogs.messages.size(), 1u) << c.port_text;
    for (const char* mention : c.mentions) {
      EXPECT_NE(fake.dialogs.messages[0].text.find(mention), std::string::npos)
          << c.port_text << ": " << fake.dialogs.messages[0].text;
    }
    EXPECT_NE(winsock3().state(), socket_state::kListening);
    EXPECT_FALSE(relay().Text24_0.BackColor().has_value());
    EXPECT_FALSE(relay().RelayAutoListen);
  }
  // Failures of the network are the user's to see, not faults of the program.
  EXPECT_TRUE(fake.diagnostics.warnings.empty());
}

TEST_F(SerialBridgeTest, ListenFailureOfTheProgramItselfIsReportedAsWellAsShown) {
  const struct {
    std::function<void()> fail;
    std::size_t warnings;
  } cases[] = {
      {[] { throw SettingsError("disk full"); }, 0},
      {[] { throw std::logic_error("no such key"); }, 1},
  };
  for (const auto& c : cases) {
    fake.dialogs.messages.clear();
    fake.diagnostics.warnings.clear();
    fake.settings.before_save = c.fail;
    relay().Text24_0.SetText("8080");
    relay().Command25_0.click();
    EXPECT_EQ(fake.dialogs.messages.size(), 1u);
    EXPECT_NE(winsock3().state(), socket_state::kListening);
    ASSERT_EQ(fake.diagnostics.warnings.size(), c.warnings);
  }
  EXPECT_EQ(fake.diagnostics.warnings[0], "Listen: unexpected failure: no such key");
}

TEST_F(SerialBridgeTest, ReListensEveryPeriodWithoutAClientAndRetriesSilently) {
  relay().Text24_0.SetText("8080");
  relay().Command25_0.click();
  const int saves = fake.settings.saves;
  fake.loop.RunFor(kRelistenMilliseconds);
  EXPECT_EQ(fake.settings.saves, saves + 1);
  EXPECT_EQ(winsock3().state(), socket_state::kListening);

  // Another program takes the port between two ticks: the retries say nothing and the box
  // keeps its colour.
  fake.sockets.HoldTcpPort(8080);
  fake.loop.RunFor(3 * kRelistenMilliseconds);
  EXPECT_TRUE(fake.dialogs.messages.empty());
  EXPECT_EQ(winsock3().state(), socket_state::kClosed);
  EXPECT_EQ(relay().Text24_0.BackColor(), kYellow);
}

TEST_F(SerialBridgeTest, OneClientAtATimeAndTheNextAfterItLeaves) {
  ConnectClient(1);
  EXPECT_EQ(winsock3().state(), socket_state::kConnected);
  EXPECT_EQ(relay().Text24_0.BackColor(), kGreen);
  EXPECT_EQ(fake.sockets.ListenerOn(8080), nullptr);  // a second client is refused
  fake.loop.RunFor(2 * kRelistenMilliseconds);        // no re-listen while connected
  EXPECT_EQ(winsock3().state(), socket_state::kConnected);

  ASSERT_TRUE(winsock3().PeerClose());
  fake.loop.RunFor(kRelistenMilliseconds);
  EXPECT_EQ(winsock3().state(), socket_state::kListening);
  EXPECT_EQ(relay().Text24_0.BackColor(), kYellow);
  ASSERT_TRUE(winsock3().RequestConnection(2, "127.0.0.1"));
  EXPECT_EQ(winsock3().AcceptedRequest(), 2);
}

TEST_F(SerialBridgeTest, CloseStopsTheRelayForGood) {
  ConnectClient();
  relay().Command25_1.click();
  EXPECT_EQ(winsock3().state(), socket_state::kClosed);
  EXPECT_EQ(relay().Text24_0.BackColor(), kRed);
  fake.loop.RunFor(3 * kRelistenMilliseconds);
  EXPECT_EQ(winsock3().state(), socket_state::kClosed);
  EXPECT_EQ(relay().Command25_1.caption(), "Stop Listening");
}

TEST_F(SerialBridgeTest, SocketErrorTurnsRedAndTheNextTickListensAgain) {
  ConnectClient();
  ASSERT_TRUE(winsock3().RaiseError(socket_error::kConnectionReset, "reset"));
  EXPECT_EQ(winsock3().state(), socket_state::kClosed);
  EXPECT_EQ(relay().Text24_0.BackColor(), kRed);
  EXPECT_TRUE(fake.dialogs.messages.empty());
  fake.loop.RunFor(kRelistenMilliseconds);
  EXPECT_EQ(winsock3().state(), socket_state::kListening);
}

TEST(WinsockStateDisplayTest, NamesAndColoursEveryState) {
  struct Case {
    int state;
    const char* name;
    Rgb fore;
    Rgb back;
  };
  const std::vector<Case> cases = {
      {0, "Socket Closed", kWhite, 0x020000},
      {1, "Socket Open", kBlack, kWhite},
      {2, "Listening", kBlack, kYellow},
      {3, "Connection Pending", kBlack, kBlue},
      {4, "Resolving Host", kBlack, kYellow},
      {5, "Host Resolved", kWhite, kBlue},
      {6, "Connecting", kBlack, kYellow},
      {7, "Connected", kBlack, kGreen},
      {8, "Peer is Closing Connection", kWhite, kRed},
      {9, "Socket Error", kYellow, kRed},
  };
  for (const Case& c : cases) {
    TextBox box{"box"};
    EXPECT_EQ(WinsockStateDisplay(c.state, box), c.name);
    EXPECT_EQ(box.ForeColor(), c.fore) << c.state;
    EXPECT_EQ(box.BackColor(), c.back) << c.state;
  }
  TextBox box{"box"};
  box.SetBackColor(kGreen);
  EXPECT_EQ(WinsockStateDisplay(12, box), "");
  EXPECT_EQ(box.BackColor(), kGreen);
  EXPECT_FALSE(box.ForeColor().has_value());
}

// The relay asks the browser service to open its own address.
TEST(TcpRelayBrowserTest, DoubleClickOpensTheRelayAddress) {
  struct RecordingBrowser : BrowserOpener {
    void OpenInBrowser(const std::string& address) override { opened.push_back(address); }
    std::vector<std::string> opened;
  } browser;
  struct Quiet : SerialPortEvents, RelayConnectionEvents {
    void RelayPortLost(const SerialPortError&) override {}
    void RelayClientConnected(const std::string&) override {}
    void RelayConnected() override {}
    void RelayClientGone() override {}
    void RelaySocketFailed(int, const std::string&) override {}
    void RelayCancelled() override {}
  } quiet;
  FakePlatform fake;
  SerialRelay engine(fake.serial_ports, fake.sockets, quiet, quiet);
  TcpRelay relay(fake.platform, engine, browser);
  relay.Label24.double_clicked.notify();
  relay.Text24_0.SetText("8080");
  relay.Label24.double_clicked.notify();
  EXPECT_EQ(browser.opened, (std::vector<std::string>{"127.0.0.1:80", "127.0.0.1:8080"}));
}

}  // namespace
}  // namespace lanthorn::testing
