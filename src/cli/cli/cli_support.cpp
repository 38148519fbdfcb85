#include "cli/cli_support.h"

#include <algorithm>
#include <charconv>

namespace lanthorn::cli {

std::optional<std::string> ParsedArguments::value(const std::string& name) const {
  const auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

ParsedArguments ParseArguments(const std::vector<std::string>& arguments,
                               const std::vector<KnownOption>& known_options) {
  ParsedArguments parsed;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      parsed.positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    std::string name;
    std::optional<std::string> value;
    if (argument == "-h") {
      name = "help";
    } else if (argument.rfind("--", 0) == 0) {
      const std::size_t equals = argument.find('=');
      name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      if (equals != std::string::npos) value = argument.substr(equals + 1);
    } else {
      throw UsageError("unknown option '" + argument + "'");
    }
    const auto known = std::find_if(known_options.begin(), known_options.end(),
                                    [&name](const KnownOption& s) { return s.name == name; });
    if (known == known_options.end()) throw UsageError("unknown option '--" + name + "'");
    if (parsed.has(name)) throw UsageError("option '--" + name + "' is given twice");
    if (known->takes_value && !value) {
      if (i + 1 >= arguments.size()) throw UsageError("option '--" + name + "' needs a value");
      value = arguments[++i];
    }
    if (!known->takes_value && value) {
      throw UsageError("option '--" + name + "' takes no value");
    }
    parsed.options[name] = value.value_or("");
  }
  return parsed;
}

int NumberOption(const std::string& option, const std::string& text, int min, int max) {
  int value = 0;
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!digits || error != std::errc() || end != text.data() + text.size() || value < min ||
      value > max) {
    throw UsageError("--" + option + " \"" + text + "\" is not a number from " +
                     std::to_string(min) + " to " + std::to_string(max));
  }
  return value;
}

}  // namespace lanthorn::cli
