// Values read back from the per-user settings store: the COM port number and the direct
// search's relay host. Input: the COM port text, a NUL byte, the relay host text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config_transport.h"
#include "fake_platform.h"
#include "fake_window_services.h"
#include "serial/com_port.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\0');
  const std::string com_port = input.substr(0, split);
  const std::string relay_host = split == std::string::npos ? "" : input.substr(split + 1);

  lanthorn::testing::FakePlatform fake;
  fake.settings.SaveSetting("ZANTE", "startup", "ComPort", com_port);
  fake.settings.SaveSetting("ZANTE", "startup", "DirectRelayHost", relay_host);

  // Start-up reads the port before anything is connected.
  struct NoDelay : lanthorn::Delay {
    void Dly(int) override {}
  } delay;
  // Nothing is opened or connected here, so the relay has nothing to report.
  struct Quiet : lanthorn::SerialPortEvents, lanthorn::RelayConnectionEvents {
    void RelayPortLost(const lanthorn::SerialPortError&) override {}
    void RelayClientConnected(const std::string&) override {}
    void RelayConnected() override {}
    void RelayClientGone() override {}
    void RelaySocketFailed(int, const std::string&) override {}
    void RelayCancelled() override {}
  } quiet;
  lanthorn::WindowState window{"frmNMCConf"};
  lanthorn::SerialRelay relay(fake.serial_ports, fake.sockets, quiet, quiet);
  lanthorn::ComPort port(fake.platform, delay, relay, window);
  port.ReadStoredComPort();
  if (port.Text23.text() != std::to_string(port.SelectedComPort)) __builtin_trap();

  lanthorn::ConfigChannel channel(fake.sockets, fake.interfaces, fake.diagnostics);
  lanthorn::ConfigTransport transport(fake.platform, channel);
  try {
    transport.OpenDirect();
  } catch (const lanthorn::SocketError&) {
    // A host the socket refuses is reported to the search, which says so.
  }
  return 0;
}
