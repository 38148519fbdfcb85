#pragma once

#include "platform/mouse_pointer.h"

namespace lanthorn {

// The pointer as Qt's application-wide override cursor.
class QtMousePointer : public MousePointer {
 public:
  ~QtMousePointer() override;
  void SetShape(PointerShape shape) override;

 private:
  bool overriding_ = false;
};

}  // namespace lanthorn
