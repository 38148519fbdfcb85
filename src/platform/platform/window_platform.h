#pragma once

#include "platform/dialogs.h"
#include "platform/mouse_pointer.h"
#include "platform/platform.h"

namespace lanthorn {

// The platform of a front-end with a window: what every front-end has, plus what only a
// window shows.
struct WindowPlatform : Platform {
  Dialogs& dialogs;
  MousePointer& mouse_pointer;
};

}  // namespace lanthorn
