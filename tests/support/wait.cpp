#include "wait.h"

#include <QTest>

namespace lanthorn::testing {

bool WaitFor(const std::function<bool()>& done, int timeout_ms) {
  return QTest::qWaitFor(done, timeout_ms);
}

}  // namespace lanthorn::testing
