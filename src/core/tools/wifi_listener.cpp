#include "tools/wifi_listener.h"

namespace lanthorn {

WifiListener::WifiListener(Platform& platform)
    : Winsock1(platform.sockets.createSocket(SocketProtocol::Udp, "Winsock1")) {}

void WifiListener::Close() { Winsock1->close(); }

}  // namespace lanthorn
