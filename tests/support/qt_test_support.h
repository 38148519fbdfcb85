#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/socket.h"
#include "wait.h"

namespace lanthorn::testing {

Bytes bytesOf(const std::string& text);
std::string textOf(const Bytes& bytes);

// Every event of one socket, in order, as text: "connect", "close", "error 10061",
// "request", "data 5".
struct EventLog {
  std::vector<std::string> events;
  bool has(const std::string& event) const;
};
SocketHandlers logInto(EventLog& log);

// The error number a socket call fails with; 0 when it does not fail.
int errorNumberOf(const std::function<void()>& call);

}  // namespace lanthorn::testing
