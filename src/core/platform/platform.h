#pragma once

#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/mouse_pointer.h"
#include "platform/settings_store.h"
#include "platform/socket.h"

namespace lanthorn {

// Everything the logic reaches outside itself. Serial ports and the shell join this set
// with the parts of the program that use them.
struct Platform {
  EventLoop& eventLoop;
  SocketFactory& sockets;
  SettingsStore& settings;
  Dialogs& dialogs;
  MousePointer& mousePointer;
};

}  // namespace lanthorn
