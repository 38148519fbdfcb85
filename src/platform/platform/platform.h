#pragma once

#include "platform/diagnostics.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/network_interfaces.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/socket.h"

namespace lanthorn {

// Everything the logic reaches outside itself that every front-end has, with or without
// a window.
struct Platform {
  EventLoop& event_loop;
  SocketFactory& sockets;
  SettingsStore& settings;
  Shell& shell;
  SerialPortFactory& serial_ports;
  NetworkInterfaces& interfaces;
  Files& files;
  Diagnostics& diagnostics;
};

}  // namespace lanthorn
