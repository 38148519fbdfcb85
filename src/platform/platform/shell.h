#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lanthorn {

// Finding and starting other programs. Arguments always travel as a list, never through
// a command interpreter, so no text the user typed can change what is run.
class Shell {
 public:
  virtual ~Shell() = default;
  // The program that opens HTML documents, or nothing when none is known.
  virtual std::optional<std::string> FindHtmlViewer() = 0;
  // A terminal emulator, or nothing.
  virtual std::optional<std::string> FindTerminal() = 0;
  // The fixed arguments that make the terminal of findTerminal() list this computer's
  // addresses, masks and gateways and stay open until the user closes it.
  virtual std::vector<std::string> AddressListingArguments() const = 0;
  // Starts `program` with `arguments` and does not wait for it; false when it could not
  // be started.
  virtual bool StartProgram(const std::string& program,
                            const std::vector<std::string>& arguments) = 0;
};

}  // namespace lanthorn
