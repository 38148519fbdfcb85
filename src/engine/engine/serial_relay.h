#pragma once

#include <memory>
#include <string>

#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "platform/socket.h"

namespace lanthorn {

inline constexpr int kComPortCount = 64;

inline constexpr char kComPortsApplication[] = "ZANTE";
inline constexpr char kComPortsSection[] = "ComPorts";

// The settings key of COM `com_number`'s mapping: "COM<n>".
std::string ComPortMappingKey(int com_number);

// The device path of COM `com_number`: the mapping "ZANTE"/"ComPorts"/"COM<n>" when there
// is one, else the system's own numbering. Read afresh on every call, so that a mapping
// made while the program runs counts at the next probe or open.
std::string ComDevicePath(SettingsStore& settings, const SerialPortFactory& ports, int com_number);

// The bridge's serial line: 19200 baud, no parity, 8 data bits, 1 stop bit.
inline constexpr char kRelayLineSettings[] = "19200,N,8,1";
inline constexpr int kRelayReceiveBufferBytes = 1024;
// The most taken from the port per receive event, and so the largest piece sent on.
inline constexpr int kRelayPieceBytes = 1024;
// Client bytes the port may hold unsent before the relay stops taking more from the client.
inline constexpr int kRelaySendBacklogBytes = 64 * 1024;

// How the relay opens its serial port. The window's bridge keeps the defaults.
struct RelayPortSettings {
  std::string line_settings = kRelayLineSettings;
  // The most held for reading and taken per receive event, and so the largest piece sent
  // on. Larger pieces mean fewer wake-ups and writes for a fast line.
  int piece_bytes = kRelayPieceBytes;
};

// How the relay listens.
enum class RelayListening {
  // The listening socket takes the client and listens no more: other clients are refused
  // until the owner listens again.
  kUntilClient,
  // Listening goes on while a client is connected; a second client is closed at once.
  kAlways,
};

// What happens to the relay's serial port.
class SerialPortEvents {
 public:
  virtual ~SerialPortEvents() = default;
  // The device failed or went away while open for the relay; the port is closed by now.
  virtual void RelayPortLost(const SerialPortError& failure) = 0;
};

// What happens to the relay's connection.
class RelayConnectionEvents {
 public:
  virtual ~RelayConnectionEvents() = default;
  // A client was taken; its bytes are relayed from now on.
  virtual void RelayClientConnected(const std::string& peer) = 0;
  // The relay socket's own Connect event.
  virtual void RelayConnected() = 0;
  // The client hung up.
  virtual void RelayClientGone() = 0;
  // Listening goes on while a client is connected: a further client was closed at once.
  virtual void RelayClientTurnedAway() {}
  // The relay socket failed and is closed.
  virtual void RelaySocketFailed(int number, const std::string& description) = 0;
  // Cancel closed the port and the sockets; nothing is reported after this.
  virtual void RelayCancelled() = 0;
};

// A serial port joined to a TCP listener: one client at a time, bytes passed unchanged both
// ways, each piece as it comes. What arrives while the other side is missing (no client, or
// the port closed) is dropped, as the serial line cannot be held back. The port also serves
// the probes of a port search, during which nothing is relayed.
class SerialRelay {
 public:
  // `socket_name` names the relay's socket; a client socket of its own, for listening
  // that goes on, takes that name with "_client".
  SerialRelay(SerialPortFactory& ports, SocketFactory& sockets, SerialPortEvents& port_events,
              RelayConnectionEvents& connection_events,
              const std::string& socket_name = "Winsock3");
  ~SerialRelay();
  SerialRelay(const SerialRelay&) = delete;
  SerialRelay& operator=(const SerialRelay&) = delete;

  // --- The serial port ---
  // Opens the device with the bridge's line settings and pieces (or `settings`), DTR and
  // RTS off; an open port is closed first. Throws SerialPortError.
  void OpenPort(const std::string& device_path, const RelayPortSettings& settings = {});
  // Open for relaying; a probe's open does not count.
  bool PortOpen() const;
  // Open at all, for relaying or for a probe.
  bool PortHeld() const;
  // Ends relaying or a probe. Harmless on a closed port.
  void ClosePort();
  // A probe of a port search: picks the device (only while closed; throws SerialPortError),
  // then opens it with whatever line settings the port holds. Nothing is relayed until
  // ClosePort.
  void SetProbeDevice(const std::string& device_path);
  void OpenProbe();

  // --- The network side ---
  // Listens on TCP `port` after closing what the relay's sockets held, a client included.
  // Throws SocketError.
  void Listen(int port, RelayListening how = RelayListening::kUntilClient);
  // The state code of the relay's socket: the listener, or with kUntilClient the client it
  // took.
  int RelayState() const;
  // The port listened on last.
  int LocalPort() const;
  // Whether a client is connected now.
  bool ClientConnected() const;
  // Closes the relay's sockets, a client included; the port stays as it is.
  void CloseRelay();

  // Closes the port and the sockets and reports RelayCancelled.
  void Cancel();

 private:
  void Com1_OnComm();
  void Com1_Lost(const SerialPortError& failure);
  void Com1_Sent();
  void ConnectionRequest(long request_id);
  void DataArrival(Socket& socket, long bytes_total);
  void PeerClosed(Socket& socket);
  void SocketFailed(Socket& socket, int number, const std::string& description);

  SerialPortEvents& port_events_;
  RelayConnectionEvents& connection_events_;
  std::unique_ptr<SerialPort> Com1;
  std::unique_ptr<Socket> Winsock3;
  // The client's own socket when listening goes on.
  std::unique_ptr<Socket> client_;
  RelayListening listening_ = RelayListening::kUntilClient;
  // The socket holding the client; null while none is connected or taken.
  Socket* connection_ = nullptr;
  bool probing_ = false;
  int piece_bytes_ = kRelayPieceBytes;
};

}  // namespace lanthorn
