#include "engine/config_channel.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/failures.h"
#include "protocol/module_reachability.h"

namespace lanthorn {

struct ConfigChannel::Waiter::Entry {
  AnswerKind kind;
  std::optional<MacBytes> mac;
  Handler handler;
  bool active = true;
};

MacBytes ConfigArrival::mac() const {
  MacBytes mac{};
  std::copy_n(record.begin(), mac.size(), mac.begin());
  return mac;
}

ModuleBusy::ModuleBusy(const std::string& mac_text)
    : std::runtime_error("The module " + mac_text +
                         " is busy with another settings write or firmware send") {}

ConfigChannel::Waiter::~Waiter() { entry_->active = false; }

ConfigChannel::MacClaim::~MacClaim() { channel_.claimed_.erase(mac_); }

ConfigChannel::ConfigChannel(SocketFactory& sockets, NetworkInterfaces& interfaces,
                             Diagnostics& diagnostics)
    : interfaces_(interfaces),
      diagnostics_(diagnostics),
      WinsockUDP(sockets.CreateSocket(SocketProtocol::kUdp, "WinsockUDP")) {
  SocketHandlers handlers;
  handlers.data_arrival = [this](long n) { WinsockUDP_DataArrival(n); };
  WinsockUDP->SetHandlers(std::move(handlers));
}

ConfigChannel::~ConfigChannel() { WinsockUDP->close(); }

void ConfigChannel::Bind() {
  if (bound_) return;
  WinsockUDP->setRemoteHost(kBroadcastHost);
  WinsockUDP->setRemotePort(kModulePort);
  WinsockUDP->setLocalPort(kConfigLocalPort);
  WinsockUDP->bind();
  bound_ = true;
}

void ConfigChannel::Send(const Bytes& message, const std::optional<BoardRoute>& route) {
  WinsockUDP->setRemoteHost(kBroadcastHost);
  WinsockUDP->setRemotePort(kModulePort);
  // The system sends 255.255.255.255 out of one interface only.
  const std::vector<InterfaceAddress> networks = BroadcastInterfaces(interfaces_.list());
  if (route && route->interface_index != 0 && networks.size() > 1) {
    const auto own = std::find_if(networks.begin(), networks.end(), [&](const auto& network) {
      return network.index == route->interface_index;
    });
    if (own != networks.end()) {
      try {
        WinsockUDP->sendDataVia(*own, message);
        return;
      } catch (const SocketError&) {
        // The board may have moved; every network hears it then.
      }
    }
  }
  Broadcast(message, networks);
}

void ConfigChannel::Broadcast(const Bytes& message, const std::vector<InterfaceAddress>& networks) {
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

std::unique_ptr<ConfigChannel::Waiter> ConfigChannel::Wait(AnswerKind kind,
                                                           std::optional<MacBytes> mac,
                                                           Handler handler) {
  auto entry = std::make_shared<Waiter::Entry>(Waiter::Entry{kind, mac, std::move(handler)});
  // Ended waiters are dropped here rather than in a handler's own call.
  std::erase_if(waiters_, [](const auto& waiter) { return !waiter->active; });
  waiters_.push_back(entry);
  return std::unique_ptr<Waiter>(new Waiter(std::move(entry)));
}

std::unique_ptr<ConfigChannel::MacClaim> ConfigChannel::Claim(const MacBytes& mac) {
  if (!claimed_.insert(mac).second) throw ModuleBusy(MacKeyText(mac));
  return std::unique_ptr<MacClaim>(new MacClaim(*this, mac));
}

void ConfigChannel::Deliver(const ConfigArrival& arrival) { Dispatch(arrival, true); }

void ConfigChannel::WinsockUDP_DataArrival(long bytes_total) {
  // Every step ignores its own failure: the datagram is then simply lost.
  if (bytes_total <= kDroppedArrivalSize) {
    try {
      WinsockUDP->getData(bytes_total);
    } catch (const std::exception& failure) {
      ReportUnexpected<SocketError>(diagnostics_, "WinsockUDP_DataArrival", failure);
    }
    return;
  }
  Bytes scratch;
  try {
    scratch = WinsockUDP->getData(kAnswerReadSize);
  } catch (const std::exception& failure) {
    ReportUnexpected<SocketError>(diagnostics_, "WinsockUDP_DataArrival", failure);
  }
  const Answer answer = ParseAnswer(scratch);
  ConfigArrival arrival;
  arrival.kind = answer.kind;
  arrival.record = answer.record;
  arrival.sender = WinsockUDP->remoteHostIP();
  arrival.interface = WinsockUDP->ArrivalInterface();
  Dispatch(arrival, false);
}

void ConfigChannel::Dispatch(const ConfigArrival& arrival, bool pass_failures) {
  if (arrival.kind == AnswerKind::kOther) return;
  const MacBytes mac = arrival.mac();
  // A handler may add or end waiters; those added now wait for the next answer.
  const std::vector<std::shared_ptr<Waiter::Entry>> waiting = waiters_;
  for (const auto& waiter : waiting) {
    if (!waiter->active || waiter->kind != arrival.kind) continue;
    if (waiter->mac && *waiter->mac != mac) continue;
    if (pass_failures) {
      waiter->handler(arrival);
      continue;
    }
    try {
      waiter->handler(arrival);
    } catch (const std::exception& failure) {
      // One operation's failure does not keep the answer from the others.
      ReportUnexpected<SocketError>(diagnostics_, "WinsockUDP_DataArrival", failure);
    }
  }
}

}  // namespace lanthorn
