#include "qt/program_lookup.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cctype>
#include <cstdlib>
#include <map>

namespace lanthorn {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The general escapes of desktop entry values (\s, \n, \t, \r, \\).
std::string UnescapeValue(std::string_view value) {
  std::string result;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      result += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's':
        result += ' ';
        break;
      case 'n':
        result += '\n';
        break;
      case 't':
        result += '\t';
        break;
      case 'r':
        result += '\r';
        break;
      case '\\':
        result += '\\';
        break;
      default:
        result += '\\';
        result += value[i];
        break;
    }
  }
  return result;
}

// The first word of an Exec command: plain up to a blank, or double-quoted with \" \` \$
// and \\ escaped.
std::string FirstExecWord(std::string_view exec) {
  exec = trimmed(exec);
  std::string word;
  if (exec.empty() || exec[0] != '"') {
    return std::string(exec.substr(0, exec.find_first_of(" \t")));
  }
  for (std::size_t i = 1; i < exec.size(); ++i) {
    if (exec[i] == '"') return word;
    if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
    word += exec[i];
  }
  return {};  // no closing quote
}

}  // namespace

EnvironmentReader SystemEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  };
}

std::optional<TerminalKind> KnownTerminalKind(std::string_view program) {
  const auto slash = program.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? program : program.substr(slash + 1));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Each terminal's own manual page says how it takes a command.
  static const std::map<std::string, TerminalKind, std::less<>> kKinds = {
      {"gnome-terminal", TerminalKind::kAfterDoubleDash},
      {"kgx", TerminalKind::kAfterDoubleDash},
      {"xfce4-terminal", TerminalKind::kEmulatorWithX},
      {"kitty", TerminalKind::kPlainArguments},
      {"foot", TerminalKind::kPlainArguments},
      {"footclient", TerminalKind::kPlainArguments},
      {"xterm", TerminalKind::kEmulatorWithE},
      {"uxterm", TerminalKind::kEmulatorWithE},
      {"lxterm", TerminalKind::kEmulatorWithE},
      {"koi8rxterm", TerminalKind::kEmulatorWithE},
      {"konsole", TerminalKind::kEmulatorWithE},
      {"alacritty", TerminalKind::kEmulatorWithE},
      {"lxterminal", TerminalKind::kEmulatorWithString},
      {"mate-terminal", TerminalKind::kEmulatorWithString},
      {"tilix", TerminalKind::kEmulatorWithString},
      {"terminator", TerminalKind::kEmulatorWithString},
      {"cmd", TerminalKind::kCommandConsole},
      {"cmd.exe", TerminalKind::kCommandConsole},
  };
  if (const auto it = kKinds.find(name); it != kKinds.end()) return it->second;
  // Debian's wrappers translate xterm's options for the terminal behind them.
  if (name.ends_with(".wrapper")) return TerminalKind::kEmulatorWithE;
  return std::nullopt;
}

std::vector<std::string> AddressListingArguments(TerminalKind kind) {
  // The user's shell takes over afterwards, so the window stays until it is closed.
  static const std::string kListing = "ip address; ip route; exec \"${SHELL:-sh}\"";
  switch (kind) {
    case TerminalKind::kCommandConsole:
      return {"/k", "ipconfig"};
    case TerminalKind::kEmulatorWithString:
      // kListing holds no single quote, so it stays one word for the terminal's split.
      return {"-e", "sh -c '" + kListing + "'"};
    case TerminalKind::kAfterDoubleDash:
      return {"--", "sh", "-c", kListing};
    case TerminalKind::kEmulatorWithX:
      return {"-x", "sh", "-c", kListing};
    case TerminalKind::kPlainArguments:
      return {"sh", "-c", kListing};
    case TerminalKind::kEmulatorWithE:
      break;
  }
  return {"-e", "sh", "-c", kListing};
}

std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\\') {
      if (i + 1 == line.size()) {
        word += c;
      } else if (line[++i] != '\n') {
        word += line[i];
      }
    } else if (c == '\'') {
      const auto close = line.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      word += line.substr(i + 1, close - i - 1);
      i = close;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i == line.size()) return std::nullopt;
        if (line[i] == '"') break;
        if (line[i] == '\\' && i + 1 < line.size() &&
            std::string_view("$`\"\\\n").find(line[i + 1]) != std::string_view::npos) {
          if (line[++i] == '\n') continue;
        }
        word += line[i];
      }
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

std::optional<TerminalCommand> AddressListingTerminal(const EnvironmentReader& environment) {
  std::vector<std::string> words;
  if (auto terminal = environment("TERMINAL")) {
    auto split = SplitCommandLine(*terminal);
    if (!split) return std::nullopt;
    words = std::move(*split);
  }
  if (words.empty()) {
    auto desktop = DesktopTerminal(environment);
    if (!desktop) return std::nullopt;
    words.push_back(std::move(*desktop));
  }
  std::optional<TerminalKind> kind = KnownTerminalKind(words.front());
  if (!kind) {
    if (const auto found = FindExecutable(words.front(), environment)) {
      const QFileInfo file(QString::fromStdString(*found));
      const QString target = file.isSymLink() ? file.canonicalFilePath() : QString();
      if (!target.isEmpty()) {
        words.front() = target.toStdString();
        kind = KnownTerminalKind(words.front());
      }
    }
  }
  TerminalCommand command{words.front(), {words.begin() + 1, words.end()}};
  for (std::string& argument :
       AddressListingArguments(kind.value_or(TerminalKind::kEmulatorWithE))) {
    command.arguments.push_back(std::move(argument));
  }
  return command;
}

std::optional<std::string> FirstListEntry(std::string_view list) {
  while (true) {
    const auto colon = list.find(':');
    const std::string_view entry = trimmed(list.substr(0, colon));
    if (!entry.empty()) return std::string(entry);
    if (colon == std::string_view::npos) return std::nullopt;
    list.remove_prefix(colon + 1);
  }
}

std::optional<std::string> DesktopEntryProgram(std::string_view desktop_file) {
  bool in_entry_group = false;
  while (!desktop_file.empty()) {
    const auto end = desktop_file.find('\n');
    const std::string_view line = trimmed(desktop_file.substr(0, end));
    desktop_file =
        end == std::string_view::npos ? std::string_view() : desktop_file.substr(end + 1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      in_entry_group = line == "[Desktop Entry]";
      continue;
    }
    const auto equals = line.find('=');
    if (!in_entry_group || equals == std::string_view::npos ||
        trimmed(line.substr(0, equals)) != "Exec") {
      continue;
    }
    const std::string program = FirstExecWord(UnescapeValue(trimmed(line.substr(equals + 1))));
    if (program.empty()) return std::nullopt;
    return program;
  }
  return std::nullopt;
}

std::vector<std::string> DesktopEntryCandidates(const std::string& desktop_id,
                                                const EnvironmentReader& environment) {
  std::vector<std::string> bases;
  if (auto home = environment("XDG_DATA_HOME")) {
    bases.push_back(*home);
  } else if (auto user_home = environment("HOME")) {
    bases.push_back(*user_home + "/.local/share");
  }
  const std::string data_dirs =
      environment("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share");
  for (const QString& dir : QString::fromStdString(data_dirs).split(':', Qt::SkipEmptyParts)) {
    bases.push_back(dir.toStdString());
  }
  // An id "vendor-app.desktop" may also name the file vendor/app.desktop.
  std::vector<std::string> names{desktop_id};
  for (std::string nested = desktop_id; nested.find('-') != std::string::npos;) {
    nested[nested.find('-')] = '/';
    names.push_back(nested);
  }
  std::vector<std::string> candidates;
  for (const std::string& base : bases) {
    for (const std::string& name : names) candidates.push_back(base + "/applications/" + name);
  }
  return candidates;
}

std::optional<std::string> FindExecutable(const std::string& name,
                                          const EnvironmentReader& environment) {
  if (name.empty()) return std::nullopt;
  const QString program = QString::fromStdString(name);
  if (program.contains(QDir::separator()) || program.contains('/')) {
    const QFileInfo file(program);
    if (file.isFile() && file.isExecutable()) return name;
    return std::nullopt;
  }
  const QStringList path = QString::fromStdString(environment("PATH").value_or(""))
                               .split(QDir::listSeparator(), Qt::SkipEmptyParts);
  if (path.isEmpty()) return std::nullopt;
  const QString found = QStandardPaths::findExecutable(program, path);
  if (found.isEmpty()) return std::nullopt;
  return found.toStdString();
}

}  // namespace lanthorn
