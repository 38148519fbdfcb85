#include "pty_helpers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>

namespace lanthorn::testing {

namespace {

constexpr int kStallMs = 20000;

}  // namespace

Pty::Pty() {
  int slave = -1;
  char name[256] = {};
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
  path = name;
  ::close(slave);  // opened again by its path
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
}

Pty::~Pty() { unplug(); }

void Pty::unplug() {
  if (master >= 0) ::close(master);
  master = -1;
}

bool WriteAll(int fd, const Bytes& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, kStallMs) <= 0 || (p.revents & (POLLERR | POLLNVAL))) return false;
    const ssize_t n =
        ::send(fd, data.data() + done, std::min<std::size_t>(data.size() - done, 65536),
               MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) {
      const ssize_t m =
          ::write(fd, data.data() + done, std::min<std::size_t>(data.size() - done, 4096));
      if (m < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (m <= 0) return false;
      done += static_cast<std::size_t>(m);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

Bytes ReadCount(int fd, std::size_t count) {
  Bytes data;
  data.reserve(count);
  std::uint8_t buffer[65536];
  while (data.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kStallMs) <= 0) break;
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - data.size()));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    data.insert(data.end(), buffer, buffer + n);
  }
  return data;
}

Bytes ReadAvailable(int fd) {
  Bytes data;
  std::uint8_t buffer[4096];
  ssize_t n;
  while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
    data.insert(data.end(), buffer, buffer + n);
  }
  return data;
}

int ConnectLoopbackClient(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

Bytes RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes data(count);
  for (auto& b : data) b = static_cast<std::uint8_t>(generator());
  return data;
}

}  // namespace lanthorn::testing
