#pragma once

namespace lanthorn {

enum class PointerShape { kDefault, kHourglass };

// The application-wide mouse pointer.
class MousePointer {
 public:
  virtual ~MousePointer() = default;
  virtual void SetShape(PointerShape shape) = 0;
};

}  // namespace lanthorn
