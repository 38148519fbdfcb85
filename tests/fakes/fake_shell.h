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
  std::optional<std::string> FindHtmlViewer() override {
    ++html_viewer_lookups;
    return html_viewer;
  }
  std::optional<std::string> FindTerminal() override {
    ++terminal_lookups;
    return terminal;
  }
  std::vector<std::string> AddressListingArguments() const override { return listing_arguments; }
  // Each start takes the next scripted result, or `startsSucceed` when none is left.
  bool StartProgram(const std::string& program,
                    const std::vector<std::string>& arguments) override {
    starts.push_back({program, arguments});
    if (start_results.empty()) return starts_succeed;
    const bool result = start_results.front();
    start_results.pop_front();
    return result;
  }

  std::optional<std::string> html_viewer = "/usr/bin/test-browser";
  std::optional<std::string> terminal = "/usr/bin/test-terminal";
  std::vector<std::string> listing_arguments = {"--list-addresses"};
  bool starts_succeed = true;
  std::deque<bool> start_results;

  int html_viewer_lookups = 0;
  int terminal_lookups = 0;
  std::vector<StartRequest> starts;  // successful or not
};

}  // namespace lanthorn::testing
