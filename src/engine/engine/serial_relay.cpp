#include "engine/serial_relay.h"

#include <algorithm>
#include <exception>

namespace lanthorn {

std::string ComPortMappingKey(int com_number) { return "COM" + std::to_string(com_number); }

std::string ComDevicePath(SettingsStore& settings, const SerialPortFactory& ports, int com_number) {
  const std::string mapped =
      settings.GetSetting(kComPortsApplication, kComPortsSection, ComPortMappingKey(com_number));
  return mapped.empty() ? ports.DefaultDevicePath(com_number) : mapped;
}

SerialRelay::SerialRelay(SerialPortFactory& ports, SocketFactory& sockets,
                         SerialPortEvents& port_events, RelayConnectionEvents& connection_events,
                         const std::string& socket_name)
    : port_events_(port_events),
      connection_events_(connection_events),
      Com1(ports.CreateSerialPort()),
      Winsock3(sockets.CreateSocket(SocketProtocol::kTcp, socket_name)),
      client_(sockets.CreateSocket(SocketProtocol::kTcp, socket_name + "_client")) {
  Com1->SetHandlers({[this] { Com1_OnComm(); },
                     [this](const SerialPortError& failure) { Com1_Lost(failure); },
                     [this] { Com1_Sent(); }});
  SocketHandlers listener;
  listener.connection_request = [this](long id) { ConnectionRequest(id); };
  listener.connect = [this] { connection_events_.RelayConnected(); };
  listener.data_arrival = [this](long total) { DataArrival(*Winsock3, total); };
  listener.close = [this] { PeerClosed(*Winsock3); };
  listener.error = [this](int number, const std::string& description) {
    SocketFailed(*Winsock3, number, description);
  };
  Winsock3->SetHandlers(std::move(listener));
  SocketHandlers client;
  client.data_arrival = [this](long total) { DataArrival(*client_, total); };
  client.close = [this] { PeerClosed(*client_); };
  client.error = [this](int number, const std::string& description) {
    SocketFailed(*client_, number, description);
  };
  client_->SetHandlers(std::move(client));
}

SerialRelay::~SerialRelay() {
  Com1->SetHandlers({});
  Winsock3->SetHandlers({});
  client_->SetHandlers({});
}

void SerialRelay::OpenPort(const std::string& device_path, const RelayPortSettings& settings) {
  probing_ = false;
  if (Com1->IsOpen()) Com1->close();
  Com1->SetDevicePath(device_path);
  piece_bytes_ = std::max(1, settings.piece_bytes);
  Com1->SetReceiveBufferSize(piece_bytes_);
  Com1->SetLineSettings(settings.line_settings);
  // Bytes are read raw, NUL included: the port has no text mode to switch off.
  Com1->SetReceiveThreshold(1);
  Com1->SetDtr(false);
  Com1->SetRts(false);
  Com1->open();
}

bool SerialRelay::PortOpen() const { return Com1->IsOpen() && !probing_; }

bool SerialRelay::PortHeld() const { return Com1->IsOpen(); }

void SerialRelay::ClosePort() {
  Com1->close();
  probing_ = false;
}

void SerialRelay::SetProbeDevice(const std::string& device_path) {
  Com1->SetDevicePath(device_path);
}

void SerialRelay::OpenProbe() {
  Com1->open();
  // Until it is closed again the port is the probe's: nothing may be relayed through it.
  probing_ = true;
}

void SerialRelay::Listen(int port, RelayListening how) {
  CloseRelay();
  listening_ = how;
  Winsock3->setProtocol(SocketProtocol::kTcp);
  Winsock3->setLocalPort(port);
  Winsock3->listen();
}

int SerialRelay::RelayState() const { return Winsock3->state(); }

int SerialRelay::LocalPort() const { return Winsock3->localPort(); }

bool SerialRelay::ClientConnected() const {
  return connection_ != nullptr && connection_->state() == socket_state::kConnected;
}

void SerialRelay::CloseRelay() {
  connection_ = nullptr;
  Winsock3->close();
  client_->close();
}

void SerialRelay::Cancel() {
  CloseRelay();
  ClosePort();
  connection_events_.RelayCancelled();
}

void SerialRelay::Com1_OnComm() {
  if (probing_) return;
  Bytes piece;
  try {
    piece = Com1->read(piece_bytes_);
  } catch (const SerialPortError&) {
    return;  // a port that fails reports it through its lost event
  }
  // Nobody to hand it to: dropped.
  if (piece.empty() || !ClientConnected()) return;
  try {
    connection_->sendData(piece);
  } catch (const SocketError&) {
    // The socket reports its own failure through its Error event.
  }
}

void SerialRelay::Com1_Sent() {
  if (connection_ != nullptr && connection_->bytesReceived() > 0) {
    DataArrival(*connection_, connection_->bytesReceived());
  }
}

void SerialRelay::Com1_Lost(const SerialPortError& failure) {
  // A probe's failure is the probe's result, not the bridge's.
  if (probing_) return;
  port_events_.RelayPortLost(failure);
}

void SerialRelay::ConnectionRequest(long request_id) {
  Socket* taker = Winsock3.get();
  if (listening_ == RelayListening::kAlways) {
    // Left unaccepted, the request is turned away.
    if (client_->state() != socket_state::kClosed) {
      connection_events_.RelayClientTurnedAway();
      return;
    }
    taker = client_.get();
  } else if (Winsock3->state() != socket_state::kClosed) {
    Winsock3->close();  // the listener gives way to its client
  }
  try {
    taker->accept(request_id);
  } catch (const SocketError&) {
    return;  // turned away; whoever listens decides when to listen again
  }
  connection_ = taker;
  connection_events_.RelayClientConnected(taker->remoteHostIP());
}

void SerialRelay::DataArrival(Socket& socket, long bytes_total) {
  if (&socket != connection_) return;
  // The rest waits in the socket, where TCP holds the client back, until the port has sent
  // what it holds.
  if (PortOpen() && Com1->BytesToSend() >= kRelaySendBacklogBytes) return;
  Bytes data;
  try {
    data = socket.getData(std::max(bytes_total, socket.bytesReceived()));
  } catch (const SocketError&) {
    return;
  }
  if (!PortOpen()) return;  // no port to write to: dropped
  try {
    Com1->write(data);
  } catch (const SerialPortError&) {
    // A port that fails reports it through its lost event.
  }
}

void SerialRelay::PeerClosed(Socket& socket) {
  if (&socket != connection_) return;
  connection_ = nullptr;
  // A socket of its own makes room for the next client; the window's socket waits in
  // its closing state for the next listen.
  if (&socket == client_.get()) socket.close();
  connection_events_.RelayClientGone();
}

void SerialRelay::SocketFailed(Socket& socket, int number, const std::string& description) {
  socket.close();
  if (&socket == connection_) connection_ = nullptr;
  if (&socket == client_.get()) {
    connection_events_.RelayClientGone();
    return;
  }
  connection_events_.RelaySocketFailed(number, description);
}

}  // namespace lanthorn
