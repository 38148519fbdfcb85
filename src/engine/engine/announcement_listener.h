#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/bytes.h"
#include "platform/socket.h"

namespace lanthorn {

inline constexpr char kAnnouncementPortInUse[] = "UDP port 55555 is in use by another program.";
inline constexpr char kAnnouncementPortFailed[] = "UDP port 55555 could not be opened: ";

inline constexpr int kAnnouncementPort = 55555;

// The port an announcement carries (bytes 8 and 9, big-endian), or nothing when the
// datagram is not one: shorter than 12 bytes, or exactly 163.
std::optional<int> AnnouncedPort(const Bytes& datagram);
// The list entry ("192.168.1.31:80") an announcement from `sender` gives, or nothing when
// the datagram is not one: shorter than 12 bytes, or exactly 163.
std::optional<std::string> AnnouncementEntry(const Bytes& datagram, const std::string& sender);

// One module heard for the first time since the listener started.
struct Announcement {
  std::string sender;
  int port = 0;
  // sender ":" port, as listed.
  std::string entry;
};

// What the listener reports.
class AnnouncementEvents {
 public:
  virtual ~AnnouncementEvents() = default;
  virtual void AnnouncementHeard(const Announcement& announcement) = 0;
  // Cancel closed the socket; nothing is reported after this.
  virtual void AnnouncementsCancelled() = 0;
};

// Listens for the announcements WiFi modules send to a UDP port (55555 unless told) and
// reports each module once per start: a repeat of an entry already reported is dropped, as
// are datagrams that are not announcements. It never sends.
class AnnouncementListener {
 public:
  // `socket_name` names its socket.
  AnnouncementListener(SocketFactory& sockets, AnnouncementEvents& events,
                       const std::string& socket_name = "Winsock1", int port = kAnnouncementPort);
  ~AnnouncementListener();
  AnnouncementListener(const AnnouncementListener&) = delete;
  AnnouncementListener& operator=(const AnnouncementListener&) = delete;

  // Binds the port, forgetting what was heard before; a listener already on is started
  // afresh. Throws SocketError when the port cannot be had, and is then off.
  void Start();
  // Closes the socket and, when it was listening, reports AnnouncementsCancelled.
  void Cancel();
  bool listening() const;

 private:
  void DataArrival(long bytes_total);

  AnnouncementEvents& events_;
  int port_;
  std::unique_ptr<Socket> Winsock1;
  // The entries reported since the start; whole entries are compared.
  std::unordered_set<std::string> heard_;
};

}  // namespace lanthorn
