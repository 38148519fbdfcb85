#pragma once

#include <optional>
#include <string>

namespace lanthorn {

// Starting other programs.
class Shell {
 public:
  virtual ~Shell() = default;
  // The program that opens HTML documents, or nothing when there is none.
  virtual std::optional<std::string> findHtmlViewer() = 0;
  // Starts `program` with one argument, without a shell; false when it could not start.
  virtual bool startProgram(const std::string& program, const std::string& argument) = 0;
  // Opens a terminal window that lists the PC's network addresses and stays open.
  virtual bool startAddressListingWindow() = 0;
};

}  // namespace lanthorn
