#include <sys/socket.h>

#include "qt/receive_buffer.h"

namespace lanthorn {

int SetReceiveBuffer(QUdpSocket& socket, int bytes) {
  // Linux doubles the number asked for to make room for its bookkeeping, and reports the
  // doubled number. SO_RCVBUFFORCE passes net.core.rmem_max but needs CAP_NET_ADMIN;
  // without it the plain request is granted up to that limit.
  const int asked = bytes / 2;
  const auto descriptor = static_cast<int>(socket.socketDescriptor());
  if (descriptor < 0) return 0;
  if (setsockopt(descriptor, SOL_SOCKET, SO_RCVBUFFORCE, &asked, sizeof asked) != 0) {
    setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked);
  }
  int granted = 0;
  socklen_t size = sizeof granted;
  getsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &granted, &size);
  return granted;
}

}  // namespace lanthorn
