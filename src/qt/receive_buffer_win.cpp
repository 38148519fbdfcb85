#include "qt/receive_buffer.h"

namespace lanthorn {

void enlargeReceiveBuffer(QUdpSocket& socket, int bytes) {
  socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bytes);
}

}  // namespace lanthorn
