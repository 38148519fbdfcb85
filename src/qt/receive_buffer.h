#pragma once

#include <QUdpSocket>
#include <QVariant>

namespace lanthorn {

// Asks for a receive buffer of `bytes` on a bound UDP socket, beyond the system's ordinary
// limit where the process is allowed to: every board answers a search at the same moment,
// and what the buffer cannot hold is lost.
void enlargeReceiveBuffer(QUdpSocket& socket, int bytes);

}  // namespace lanthorn
