#include "qt/qt_network_interfaces.h"

#include <QNetworkInterface>

namespace lanthorn {

std::vector<InterfaceAddress> QtNetworkInterfaces::list() {
  std::vector<InterfaceAddress> result;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    const QNetworkInterface::InterfaceFlags flags = interface.flags();
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
      if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      InterfaceAddress address;
      address.name = interface.name().toStdString();
      address.index = interface.index();
      address.address = entry.ip().toIPv4Address();
      address.netmask = entry.netmask().toIPv4Address();
      address.up = flags.testFlag(QNetworkInterface::IsUp);
      address.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
      address.can_broadcast = flags.testFlag(QNetworkInterface::CanBroadcast);
      // Qt gives loopback a broadcast address of its own; an interface that cannot
      // broadcast has none.
      address.broadcast = !address.can_broadcast || entry.broadcast().isNull()
                              ? 0
                              : entry.broadcast().toIPv4Address();
      result.push_back(std::move(address));
    }
  }
  return result;
}

}  // namespace lanthorn
