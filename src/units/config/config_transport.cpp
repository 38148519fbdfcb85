#include "config/config_transport.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "common/show_info.h"
#include "platform/failures.h"

namespace lanthorn {

namespace {

constexpr int kRelayPort = 1461;

constexpr char kSettingsApplication[] = "ZANTE";
constexpr char kSettingsSection[] = "startup";
constexpr char kRelayHostKey[] = "DirectRelayHost";
constexpr char kDefaultRelayHost[] = "127.0.0.1";

constexpr char kRetryMessage[] = "Retry, please";

}  // namespace

ConfigTransport::ConfigTransport(WindowPlatform& platform, ConfigChannel& channel)
    : platform_(platform),
      channel_(channel),
      WinsockDirect(platform.sockets.CreateSocket(SocketProtocol::kTcp, "WinsockDirect(0)")) {
  SocketHandlers direct_handlers;
  direct_handlers.data_arrival = [this](long n) { WinsockDirect_DataArrival(n); };
  direct_handlers.error = [this](int, const std::string&) { WinsockDirect_Error(); };
  WinsockDirect->SetHandlers(std::move(direct_handlers));
}

void ConfigTransport::OpenDirect() {
  WinsockDirect->setRemoteHost(DirectRelayHost());
  WinsockDirect->setRemotePort(kRelayPort);
  WinsockDirect->connect();
}

void ConfigTransport::CloseDirect() { WinsockDirect->close(); }

std::string ConfigTransport::DirectRelayHost() const {
  std::string host =
      platform_.settings.GetSetting(kSettingsApplication, kSettingsSection, kRelayHostKey);
  return host.empty() ? kDefaultRelayHost : host;
}

void ConfigTransport::WinsockDirect_DataArrival(long bytes_total) {
  try {
    // Short pieces are thrown away, not joined to the next ones.
    if (bytes_total <= kDroppedArrivalSize) {
      WinsockDirect->getData(bytes_total);
      return;
    }
    const Answer answer = ParseAnswer(WinsockDirect->getData(kAnswerReadSize));
    ConfigArrival arrival;
    arrival.kind = answer.kind;
    arrival.record = answer.record;
    arrival.sender = WinsockDirect->remoteHost();
    channel_.Deliver(arrival);
    // The relay connection yields one record at most.
    WinsockDirect->close();
  } catch (const std::exception& failure) {
    ReportUnexpected<SocketError>(platform_.diagnostics, "WinsockDirect_DataArrival", failure);
    ShowPlainMessage(platform_.dialogs, kRetryMessage);
  }
}

void ConfigTransport::WinsockDirect_Error() { WinsockDirect->close(); }

}  // namespace lanthorn
