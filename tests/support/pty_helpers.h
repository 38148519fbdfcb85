#pragma once

#include <cstddef>
#include <string>

#include "platform/bytes.h"

namespace lanthorn::testing {

// A pseudo-terminal pair: the code under test opens the slave by its path, the test plays
// the device on the master (non-blocking). `master` is -1 when none could be made.
struct Pty {
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  // The device goes away, as an adapter pulled out.
  void unplug();

  int master = -1;
  std::string path;
};

// Writes all of `data` to a socket or terminal descriptor; false after a long stall, so
// that a reader that stops taking bytes fails the test rather than hang it.
bool WriteAll(int fd, const Bytes& data);

// Reads `count` bytes, fewer after a long silence, so that lost bytes fail the test rather
// than hang it.
Bytes ReadCount(int fd, std::size_t count);

// Whatever the descriptor holds now, without waiting.
Bytes ReadAvailable(int fd);

// A TCP client connected to 127.0.0.1:`port`; -1 when the connection is refused.
int ConnectLoopbackClient(int port);

// A TCP port on 127.0.0.1 that nothing listened on a moment ago.
int FreeLoopbackPort();

// `count` bytes of every value, the same for the same seed.
Bytes RandomBytes(std::size_t count, unsigned seed);

}  // namespace lanthorn::testing
