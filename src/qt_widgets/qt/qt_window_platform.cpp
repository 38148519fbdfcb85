#include "qt/qt_window_platform.h"

namespace lanthorn {

QtWindowPlatform::QtWindowPlatform(QString settings_directory, int udp_receive_buffer)
    : services_(std::move(settings_directory), udp_receive_buffer) {}

}  // namespace lanthorn
