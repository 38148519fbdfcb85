#pragma once

namespace lanthorn {

enum class PointerShape { Default, Hourglass };

// The application-wide mouse pointer.
class MousePointer {
 public:
  virtual ~MousePointer() = default;
  virtual void setShape(PointerShape shape) = 0;
};

}  // namespace lanthorn
