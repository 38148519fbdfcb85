#pragma once

#include <QString>

#include "platform/platform.h"
#include "qt/qt_diagnostics.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_files.h"
#include "qt/qt_network_interfaces.h"
#include "qt/qt_serial_port.h"
#include "qt/qt_settings_store.h"
#include "qt/qt_shell.h"
#include "qt/qt_socket.h"

namespace lanthorn {

// The Qt implementations of what every front-end needs, made together and handed to the
// logic as one Platform. Needs a QCoreApplication first; uses no widgets.
class QtPlatform {
 public:
  // Settings go to `settings_directory`; by default the application's configuration
  // directory.
  // UDP sockets get a receive buffer of `udp_receive_buffer` bytes; 0 leaves the system's.
  explicit QtPlatform(QString settings_directory = {},
                      int udp_receive_buffer = kDefaultUdpReceiveBuffer);
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  Platform& platform() { return platform_; }

 private:
  QtDiagnostics diagnostics_;
  QtEventLoop event_loop_;
  QtSocketFactory sockets_;
  QtSettingsStore settings_;
  QtShell shell_;
  QtSerialPortFactory serial_ports_;
  QtNetworkInterfaces interfaces_;
  QtFiles files_;
  Platform platform_{event_loop_,   sockets_,    settings_, shell_,
                     serial_ports_, interfaces_, files_,    diagnostics_};
};

}  // namespace lanthorn
