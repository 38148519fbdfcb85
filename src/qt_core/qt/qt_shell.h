#pragma once

#include "platform/shell.h"
#include "qt/program_lookup.h"

namespace lanthorn {

// Finds programs through the environment and the desktop's defaults and starts them with
// QProcess, detached and without a shell.
class QtShell : public Shell {
 public:
  explicit QtShell(EnvironmentReader environment = SystemEnvironment());

  std::optional<std::string> FindHtmlViewer() override;
  std::optional<std::string> FindTerminal() override;
  std::vector<std::string> AddressListingArguments() const override;
  bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) override;

 private:
  EnvironmentReader environment_;
};

}  // namespace lanthorn
