#include "qt/qt_platform.h"

namespace lanthorn {

QtPlatform::QtPlatform(QString settings_directory, int udp_receive_buffer)
    : sockets_(udp_receive_buffer, &diagnostics_), settings_(std::move(settings_directory)) {}

}  // namespace lanthorn
