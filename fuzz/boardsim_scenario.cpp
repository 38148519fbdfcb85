// boardsim's scenario files: JSON from whoever writes the test.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::vector<lanthorn::SimModule> modules;
  QString error;
  const bool loaded = lanthorn::LoadScenario(json, &modules, &error);
  // Either modules or a reason, never a silent failure.
  if (!loaded && error.isEmpty()) __builtin_trap();
  if (loaded && modules.size() > static_cast<std::size_t>(lanthorn::kMaxModules)) __builtin_trap();
  return 0;
}
