#include "qt_test_support.h"

#include <QHostAddress>
#include <algorithm>

namespace lanthorn::testing {

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

bool EventLog::has(const std::string& event) const {
  return std::find(events.begin(), events.end(), event) != events.end();
}

SocketHandlers LogInto(EventLog& log) {
  SocketHandlers handlers;
  handlers.data_arrival = [&log](long bytes) {
    log.events.push_back("data " + std::to_string(bytes));
  };
  handlers.connect = [&log] { log.events.push_back("connect"); };
  handlers.connection_request = [&log](long) { log.events.push_back("request"); };
  handlers.close = [&log] { log.events.push_back("close"); };
  handlers.error = [&log](int number, const std::string&) {
    log.events.push_back("error " + std::to_string(number));
  };
  return handlers;
}

int ErrorNumberOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const SocketError& failure) {
    return failure.number();
  }
  return 0;
}

bool TcpListeners::add(const char* address, quint16 port) {
  auto server = std::make_unique<QTcpServer>();
  if (!server->listen(QHostAddress(QString::fromLatin1(address)), port)) return false;
  servers_.push_back(std::move(server));
  return true;
}

bool TcpListeners::AnyConnected() const {
  return std::any_of(servers_.begin(), servers_.end(),
                     [](const auto& server) { return server->hasPendingConnections(); });
}

}  // namespace lanthorn::testing
