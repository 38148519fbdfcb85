#include "qt/qt_platform.h"

namespace lanthorn {

QtPlatform::QtPlatform(QString settings_directory) : settings_(std::move(settings_directory)) {}

}  // namespace lanthorn
