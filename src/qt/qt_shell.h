#pragma once

#include "platform/shell.h"
#include "qt/program_lookup.h"

namespace lanthorn {

// Finds programs through the environment and the desktop's defaults and starts them with
// QProcess, detached and without a shell.
class QtShell : public Shell {
 public:
  explicit QtShell(EnvironmentReader environment = systemEnvironment());

  std::optional<std::string> findHtmlViewer() override;
  std::optional<std::string> findTerminal() override;
  std::vector<std::string> addressListingArguments() const override;
  bool startProgram(const std::string& program, const std::vector<std::string>& arguments) override;

 private:
  EnvironmentReader environment_;
};

}  // namespace lanthorn
