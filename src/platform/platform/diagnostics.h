#pragma once

#include <string>

namespace lanthorn {

// Where the program reports what went wrong without the user being told: a failure it
// swallows on purpose, datagrams lost under load. Not for anything the user must see.
// May be called from any thread.
class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // Something went wrong that someone looking into a fault should know of.
  virtual void warning(const std::string& text) = 0;
  // Finer steps, wanted only when asked for.
  virtual void detail(const std::string& text) = 0;
};

}  // namespace lanthorn
