#include <sys/socket.h>

#include "qt/receive_buffer.h"

namespace lanthorn {

void enlargeReceiveBuffer(QUdpSocket& socket, int bytes) {
  // SO_RCVBUFFORCE passes net.core.rmem_max but needs CAP_NET_ADMIN; without it the plain
  // request is granted up to that limit.
  const auto descriptor = static_cast<int>(socket.socketDescriptor());
  if (descriptor >= 0 &&
      setsockopt(descriptor, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) == 0) {
    return;
  }
  socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bytes);
}

}  // namespace lanthorn
