#include "tools/server_scan.h"

namespace lanthorn {

namespace {

const std::array<const char*, 5> kScanPortCaptions = {"80", "8000", "8001", "8002", "Other"};

}  // namespace

ServerScan::ServerScan(Platform& platform)
    : platform_(platform),
      Winsock2(platform.sockets.createSocket(SocketProtocol::Tcp, "Winsock2")) {
  for (std::size_t i = 0; i < Check1.size(); ++i) {
    Check1[i] = std::make_unique<CheckBox>("Check1_" + std::to_string(i));
    Check1[i]->setCaption(kScanPortCaptions[i]);
  }
}

void ServerScan::Load() { Check1[0]->setValue(1); }

void ServerScan::Close() { Winsock2->close(); }

}  // namespace lanthorn
