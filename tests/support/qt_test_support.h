#pragma once

#include <QTcpServer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/socket.h"
#include "wait.h"

namespace lanthorn::testing {

Bytes BytesOf(const std::string& text);
std::string TextOf(const Bytes& bytes);

// Every event of one socket, in order, as text: "connect", "close", "error 10061",
// "request", "data 5".
struct EventLog {
  std::vector<std::string> events;
  bool has(const std::string& event) const;
};
SocketHandlers LogInto(EventLog& log);

// The error number a socket call fails with; 0 when it does not fail.
int ErrorNumberOf(const std::function<void()>& call);

// TCP servers on the given addresses, for the scans to find.
class TcpListeners {
 public:
  // False when nothing can listen there.
  bool add(const char* address, quint16 port);
  bool AnyConnected() const;

 private:
  std::vector<std::unique_ptr<QTcpServer>> servers_;
};

}  // namespace lanthorn::testing
