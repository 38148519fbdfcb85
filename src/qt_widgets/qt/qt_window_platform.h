#pragma once

#include <QString>

#include "platform/window_platform.h"
#include "qt/qt_dialogs.h"
#include "qt/qt_mouse_pointer.h"
#include "qt/qt_platform.h"

namespace lanthorn {

// The Qt platform of the window: QtPlatform's services with Qt Widgets dialogs and the
// application's mouse pointer. Needs the QApplication first.
class QtWindowPlatform {
 public:
  // As for QtPlatform.
  explicit QtWindowPlatform(QString settings_directory = {},
                            int udp_receive_buffer = kDefaultUdpReceiveBuffer);
  QtWindowPlatform(const QtWindowPlatform&) = delete;
  QtWindowPlatform& operator=(const QtWindowPlatform&) = delete;

  WindowPlatform& platform() { return platform_; }

 private:
  QtPlatform services_;
  QtDialogs dialogs_;
  QtMousePointer mouse_pointer_;
  WindowPlatform platform_{services_.platform(), dialogs_, mouse_pointer_};
};

}  // namespace lanthorn
