#include "qt/receive_buffer.h"

namespace lanthorn {

int SetReceiveBuffer(QUdpSocket& socket, int bytes) {
  socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bytes);
  return socket.socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
}

}  // namespace lanthorn
