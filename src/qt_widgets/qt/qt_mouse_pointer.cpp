#include "qt/qt_mouse_pointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace lanthorn {

QtMousePointer::~QtMousePointer() {
  if (overriding_ && qGuiApp != nullptr) QGuiApplication::restoreOverrideCursor();
}

void QtMousePointer::SetShape(PointerShape shape) {
  // Qt keeps override cursors on a stack; ours is at most one entry of it.
  const bool wanted = shape == PointerShape::kHourglass;
  if (wanted == overriding_) return;
  if (wanted) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
  overriding_ = wanted;
}

}  // namespace lanthorn
