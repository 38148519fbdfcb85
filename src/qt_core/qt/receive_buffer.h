#pragma once

#include <QUdpSocket>
#include <QVariant>

namespace lanthorn {

// Asks for a receive buffer of `bytes` on a bound UDP socket (as the system counts them,
// bookkeeping included), beyond the system's ordinary limit where the process is allowed
// to. Gives what the system granted.
int SetReceiveBuffer(QUdpSocket& socket, int bytes);

}  // namespace lanthorn
