#pragma once

#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/mouse_pointer.h"
#include "platform/network_interfaces.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/socket.h"

namespace lanthorn {

// Everything the logic reaches outside itself.
struct Platform {
  EventLoop& eventLoop;
  SocketFactory& sockets;
  SettingsStore& settings;
  Dialogs& dialogs;
  MousePointer& mousePointer;
  Shell& shell;
  SerialPortFactory& serialPorts;
  NetworkInterfaces& interfaces;
};

}  // namespace lanthorn
