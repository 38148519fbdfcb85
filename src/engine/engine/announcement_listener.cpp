#include "engine/announcement_listener.h"

#include <algorithm>

namespace lanthorn {

namespace {

constexpr std::size_t kShortest = 12;
// Datagrams of this exact size come from something else on the same port.
constexpr std::size_t kForeignSize = 163;
constexpr std::size_t kPortOffset = 8;
// More than any UDP datagram holds.
constexpr long kLargestDatagram = 65536;

}  // namespace

std::optional<int> AnnouncedPort(const Bytes& datagram) {
  if (datagram.size() < kShortest || datagram.size() == kForeignSize) return std::nullopt;
  return datagram[kPortOffset] * 256 + datagram[kPortOffset + 1];
}

std::optional<std::string> AnnouncementEntry(const Bytes& datagram, const std::string& sender) {
  const auto port = AnnouncedPort(datagram);
  if (!port) return std::nullopt;
  return sender + ":" + std::to_string(*port);
}

AnnouncementListener::AnnouncementListener(SocketFactory& sockets, AnnouncementEvents& events,
                                           const std::string& socket_name, int port)
    : events_(events),
      port_(port),
      Winsock1(sockets.CreateSocket(SocketProtocol::kUdp, socket_name)) {
  SocketHandlers handlers;
  handlers.data_arrival = [this](long bytes) { DataArrival(bytes); };
  Winsock1->SetHandlers(std::move(handlers));
}

AnnouncementListener::~AnnouncementListener() { Winsock1->SetHandlers({}); }

void AnnouncementListener::Start() {
  heard_.clear();
  if (Winsock1->state() != socket_state::kClosed) Winsock1->close();
  try {
    Winsock1->setLocalPort(port_);
    Winsock1->bind();
  } catch (const SocketError&) {
    Winsock1->close();
    throw;
  }
}

void AnnouncementListener::Cancel() {
  const bool was_listening = listening();
  Winsock1->close();
  if (was_listening) events_.AnnouncementsCancelled();
}

bool AnnouncementListener::listening() const { return Winsock1->state() != socket_state::kClosed; }

void AnnouncementListener::DataArrival(long bytes_total) {
  Bytes datagram;
  try {
    datagram = Winsock1->getData(std::max(bytes_total, kLargestDatagram));
  } catch (const SocketError&) {
    return;  // nothing to read: dropped like any other datagram that is not one
  }
  const auto port = AnnouncedPort(datagram);
  if (!port) return;
  Announcement heard{Winsock1->remoteHostIP(), *port, {}};
  heard.entry = heard.sender + ":" + std::to_string(*port);
  // Whole entries are compared: 10.0.0.5:80 is a module of its own beside 110.0.0.5:80.
  if (!heard_.insert(heard.entry).second) return;
  events_.AnnouncementHeard(heard);
}

}  // namespace lanthorn
