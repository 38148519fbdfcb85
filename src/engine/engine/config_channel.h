#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/network_interfaces.h"
#include "platform/socket.h"
#include "protocol/board_config.h"
#include "protocol/config_messages.h"

namespace lanthorn {

inline constexpr char kBroadcastHost[] = "255.255.255.255";
inline constexpr int kModulePort = 1460;
inline constexpr int kConfigLocalPort = 5001;

// One accepted answer as it arrived: what the module said and where it came from.
struct ConfigArrival {
  AnswerKind kind = AnswerKind::kOther;
  RecordBuffer record{};
  // The module's address as the socket named the sender; empty when unknown.
  std::string sender;
  // The PC interface it came in on; unknown (index 0) where the socket cannot tell.
  InterfaceId interface;

  MacBytes mac() const;
};

// Where a message for one board goes: out of the interface its answers came in on. Without
// one (or when that interface is gone) the message goes to every network.
struct BoardRoute {
  int interface_index = 0;
};

// A second settings write or firmware send to a module that has one under way. A SETC
// names only the MAC, so two could not be told apart.
class ModuleBusy : public std::runtime_error {
 public:
  explicit ModuleBusy(const std::string& mac_text);
};

// The process's one configuration socket: UDP port 5001, bound once. Requests go out as
// broadcasts to port 1460; each IMIN and SETC that passes the receive rules is handed to
// every operation waiting for that kind of answer (and, where it asks, that MAC).
class ConfigChannel {
 public:
  using Handler = std::function<void(const ConfigArrival&)>;

  // A registration for answers; it ends with the object.
  class Waiter {
   public:
    ~Waiter();
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

   private:
    friend class ConfigChannel;
    struct Entry;
    explicit Waiter(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    std::shared_ptr<Entry> entry_;
  };

  // The one pending write or firmware send of a module; released with the object.
  class MacClaim {
   public:
    ~MacClaim();
    MacClaim(const MacClaim&) = delete;
    MacClaim& operator=(const MacClaim&) = delete;
    const MacBytes& mac() const { return mac_; }

   private:
    friend class ConfigChannel;
    MacClaim(ConfigChannel& channel, const MacBytes& mac) : channel_(channel), mac_(mac) {}
    ConfigChannel& channel_;
    MacBytes mac_;
  };

  // `diagnostics` hears of failures no operation expects; the channel swallows them.
  ConfigChannel(SocketFactory& sockets, NetworkInterfaces& interfaces, Diagnostics& diagnostics);
  ~ConfigChannel();
  ConfigChannel(const ConfigChannel&) = delete;
  ConfigChannel& operator=(const ConfigChannel&) = delete;

  // Binds local port 5001 with the broadcast address as remote. Throws SocketError when
  // the port cannot be had; a second call does nothing once bound.
  void Bind();
  bool bound() const { return bound_; }

  // Sends the message to 255.255.255.255 port 1460. With one network (or none that can
  // broadcast) that is one datagram, sent where the system routes it; with several, one out
  // of each up IPv4 interface that can broadcast, from its address. A route narrows it to
  // that board's interface while that interface can broadcast; should that send fail, the
  // message goes to every network. Throws SocketError when not one datagram went out.
  void Send(const Bytes& message, const std::optional<BoardRoute>& route = std::nullopt);

  // Registers `handler` for every accepted answer of `kind` (from `mac` alone when given).
  // The handler may end any waiter, its own included.
  std::unique_ptr<Waiter> Wait(AnswerKind kind, std::optional<MacBytes> mac, Handler handler);

  // Answers lost before they were read since the port was bound (0 where nothing tells).
  std::uint64_t AnswersLost() const { return WinsockUDP->DatagramsLost(); }

  // Takes the module for one settings write or firmware send. Throws ModuleBusy.
  std::unique_ptr<MacClaim> Claim(const MacBytes& mac);

  // Hands an answer read elsewhere (the direct-search relay) to the waiters. Unlike the
  // datagrams' own path, a waiter's failure reaches the caller.
  void Deliver(const ConfigArrival& arrival);

 private:
  void WinsockUDP_DataArrival(long bytes_total);
  void Dispatch(const ConfigArrival& arrival, bool pass_failures);
  void Broadcast(const Bytes& message, const std::vector<InterfaceAddress>& networks);

  NetworkInterfaces& interfaces_;
  Diagnostics& diagnostics_;
  std::unique_ptr<Socket> WinsockUDP;
  bool bound_ = false;
  std::vector<std::shared_ptr<Waiter::Entry>> waiters_;
  std::set<MacBytes> claimed_;
};

}  // namespace lanthorn
