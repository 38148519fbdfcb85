#include "config/config_transport.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "common/show_info.h"
#include "config/module_reachability.h"

namespace lanthorn {

namespace {

constexpr char kBroadcastHost[] = "255.255.255.255";
constexpr int kModulePort = 1460;
constexpr int kConfigLocalPort = 5001;
constexpr int kRelayPort = 1461;

constexpr char kSettingsApplication[] = "ZANTE";
constexpr char kSettingsSection[] = "startup";
constexpr char kRelayHostKey[] = "DirectRelayHost";
constexpr char kDefaultRelayHost[] = "127.0.0.1";

constexpr char kRetryMessage[] = "Retry, please";

}  // namespace

ConfigTransport::ConfigTransport(Platform& platform, BoardState& state, ConfigAnswers& answers)
    : platform_(platform),
      state_(state),
      answers_(answers),
      WinsockUDP(platform.sockets.createSocket(SocketProtocol::Udp, "WinsockUDP")),
      WinsockDirect(platform.sockets.createSocket(SocketProtocol::Tcp, "WinsockDirect(0)")) {
  SocketHandlers udp_handlers;
  udp_handlers.dataArrival = [this](long n) { WinsockUDP_DataArrival(n); };
  WinsockUDP->setHandlers(std::move(udp_handlers));
  SocketHandlers direct_handlers;
  direct_handlers.dataArrival = [this](long n) { WinsockDirect_DataArrival(n); };
  direct_handlers.error = [this](int, const std::string&) { WinsockDirect_Error(); };
  WinsockDirect->setHandlers(std::move(direct_handlers));
}

void ConfigTransport::Bind() {
  WinsockUDP->setRemoteHost(kBroadcastHost);
  WinsockUDP->setRemotePort(kModulePort);
  WinsockUDP->setLocalPort(kConfigLocalPort);
  WinsockUDP->bind();
}

void ConfigTransport::Broadcast(const Bytes& message) {
  WinsockUDP->setRemoteHost(kBroadcastHost);
  WinsockUDP->setRemotePort(kModulePort);
  // The system sends 255.255.255.255 out of one interface only.
  const std::vector<InterfaceAddress> networks = BroadcastInterfaces(platform_.interfaces.list());
  if (networks.size() <= 1) {
    WinsockUDP->sendData(message);
    return;
  }
  // A network whose interface cannot send (a VPN going down) must not cost the others.
  std::optional<SocketError> failure;
  bool sent = false;
  for (const InterfaceAddress& network : networks) {
    try {
      WinsockUDP->sendDataVia(network, message);
      sent = true;
    } catch (const SocketError& error) {
      if (!failure) failure = error;
    }
  }
  if (!sent) throw *failure;
}

void ConfigTransport::OpenDirect() {
  WinsockDirect->setRemoteHost(DirectRelayHost());
  WinsockDirect->setRemotePort(kRelayPort);
  WinsockDirect->connect();
}

void ConfigTransport::CloseDirect() { WinsockDirect->close(); }

std::string ConfigTransport::DirectRelayHost() const {
  std::string host =
      platform_.settings.getSetting(kSettingsApplication, kSettingsSection, kRelayHostKey);
  return host.empty() ? kDefaultRelayHost : host;
}

void ConfigTransport::WinsockUDP_DataArrival(long bytes_total) {
  // Every step ignores its own failure: the datagram is then simply lost.
  if (bytes_total <= kDroppedArrivalSize) {
    try {
      WinsockUDP->getData(bytes_total);
    } catch (const std::exception&) {
    }
    return;
  }
  Bytes scratch;
  try {
    scratch = WinsockUDP->getData(kAnswerReadSize);
  } catch (const std::exception&) {
  }
  try {
    Dispatch(ParseAnswer(scratch));
  } catch (const std::exception&) {
  }
}

void ConfigTransport::WinsockDirect_DataArrival(long bytes_total) {
  try {
    // Short pieces are thrown away, not joined to the next ones.
    if (bytes_total <= kDroppedArrivalSize) {
      WinsockDirect->getData(bytes_total);
      return;
    }
    Dispatch(ParseAnswer(WinsockDirect->getData(kAnswerReadSize)));
    // The relay connection yields one record at most.
    WinsockDirect->close();
  } catch (const std::exception&) {
    ShowPlainMessage(platform_.dialogs, kRetryMessage);
  }
}

void ConfigTransport::WinsockDirect_Error() { WinsockDirect->close(); }

void ConfigTransport::Dispatch(const Answer& answer) {
  switch (answer.kind) {
    case AnswerKind::kImin:
      if (state_.OperationState == operation_state::kSearching) {
        answers_.BoardAdd(answer.record);
      }
      break;
    case AnswerKind::kSetc:
      if (state_.OperationState == operation_state::kSaving) {
        answers_.BoardUpdate(answer.record);
      }
      break;
    case AnswerKind::kOther:
      break;
  }
}

}  // namespace lanthorn
