#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace lanthorn::testing {

struct StartRequest {
  std::string program;
  std::vector<std::string> arguments;
  bool operator==(const StartRequest&) const = default;
};

// Answers lookups from its fields and records every program the logic asks to start.
class FakeShell : public Shell {
 public:
  std::optional<std::string> findHtmlViewer() override {
    ++htmlViewerLookups;
    return htmlViewer;
  }
  std::optional<std::string> findTerminal() override {
    ++terminalLookups;
    return terminal;
  }
  std::vector<std::string> addressListingArguments() const override { return listingArguments; }
  // Each start takes the next scripted result, or `startsSucceed` when none is left.
  bool startProgram(const std::string& program,
                    const std::vector<std::string>& arguments) override {
    starts.push_back({program, arguments});
    if (startResults.empty()) return startsSucceed;
    const bool result = startResults.front();
    startResults.pop_front();
    return result;
  }

  std::optional<std::string> htmlViewer = "/usr/bin/test-browser";
  std::optional<std::string> terminal = "/usr/bin/test-terminal";
  std::vector<std::string> listingArguments = {"--list-addresses"};
  bool startsSucceed = true;
  std::deque<bool> startResults;

  int htmlViewerLookups = 0;
  int terminalLookups = 0;
  std::vector<StartRequest> starts;  // successful or not
};

}  // namespace lanthorn::testing
