// Writes lanthorn-cli's manual page and bash completion from its help texts, at build time,
// so that neither can fall behind the program.
//
//   lanthorn-cli-docs man FILE
//   lanthorn-cli-docs completion FILE
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/help_texts.h"
#include "site/module_fields.h"

namespace lanthorn::cli {
namespace {

// One entry of a list: "--wait MS" and what it does.
struct HelpEntry {
  std::string term;
  std::string text;
};

// A help text is blocks parted by blank lines: the usage, paragraphs, and titled lists
// ("Options:", "Subcommands:") or an "Example:".
struct HelpBlock {
  enum class Kind { kUsage, kParagraph, kList, kExample };
  Kind kind = Kind::kParagraph;
  std::string title;
  std::vector<std::string> lines;
  std::vector<HelpEntry> entries;
};

std::string Trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

std::size_t Indent(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  return start == std::string::npos ? line.size() : start;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<HelpBlock> ParseHelp(const std::string& text) {
  std::vector<std::vector<std::string>> groups(1);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      if (!groups.back().empty()) groups.emplace_back();
    } else {
      groups.back().push_back(line);
    }
  }
  if (groups.back().empty()) groups.pop_back();

  std::vector<HelpBlock> blocks;
  for (const auto& group : groups) {
    HelpBlock block;
    const std::string& first = group.front();
    if (first.rfind("Usage: ", 0) == 0) {
      block.kind = HelpBlock::Kind::kUsage;
      block.lines.push_back(first.substr(7));
      for (std::size_t i = 1; i < group.size(); ++i) block.lines.push_back(Trimmed(group[i]));
    } else if (first.back() == ':' && Indent(first) == 0 && group.size() > 1 &&
               Indent(group[1]) > 0) {
      block.title = first.substr(0, first.size() - 1);
      block.kind = block.title == "Example" ? HelpBlock::Kind::kExample : HelpBlock::Kind::kList;
      for (std::size_t i = 1; i < group.size(); ++i) {
        const std::string& line = group[i];
        if (block.kind == HelpBlock::Kind::kExample) {
          block.lines.push_back(line.substr(std::min<std::size_t>(2, Indent(line))));
          continue;
        }
        // An entry starts two spaces in; its text stands two or more spaces behind its term.
        const std::size_t gap = line.find("  ", Indent(line));
        if (Indent(line) == 2 && gap != std::string::npos) {
          block.entries.push_back({line.substr(2, gap - 2), Trimmed(line.substr(gap))});
        } else if (Indent(line) == 2) {
          block.entries.push_back({Trimmed(line), ""});
        } else if (!block.entries.empty()) {
          block.entries.back().text += ' ';
          block.entries.back().text += Trimmed(line);
        }
      }
    } else {
      block.kind = HelpBlock::Kind::kParagraph;
      block.lines = group;
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// Text as roff takes it literally: a backslash is \e, a dash is \- (the ASCII one, as a
// reader would type it), and no line can start a request.
std::string Roff(const std::string& text) {
  std::string out = "\\&";
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

// "--wait MS" as bold option and italic value; "-h, --help" both bold.
std::string RoffTerm(const std::string& term) {
  std::string out;
  for (const std::string& word : Words(term)) {
    if (!out.empty()) out += " ";
    const std::string font = word.front() == '-' ? "\\fB" : "\\fI";
    out += font + Roff(word).substr(2) + "\\fR";
  }
  return "\\&" + out;
}

void WriteBlocks(std::ostream& out, const std::vector<HelpBlock>& blocks) {
  for (const HelpBlock& block : blocks) {
    switch (block.kind) {
      case HelpBlock::Kind::kUsage:
        out << ".PP\n.nf\n";
        for (const std::string& line : block.lines) out << "\\fB" << Roff(line) << "\\fR\n";
        out << ".fi\n";
        break;
      case HelpBlock::Kind::kParagraph:
        out << ".PP\n";
        for (const std::string& line : block.lines) out << Roff(Trimmed(line)) << "\n";
        break;
      case HelpBlock::Kind::kList:
        out << ".PP\n" << Roff(block.title) << ":\n";
        for (const HelpEntry& entry : block.entries) {
          out << ".TP\n" << RoffTerm(entry.term) << "\n" << Roff(entry.text) << "\n";
        }
        break;
      case HelpBlock::Kind::kExample:
        out << ".PP\nExample:\n.PP\n.RS 4\n.nf\n";
        for (const std::string& line : block.lines) out << Roff(line) << "\n";
        out << ".fi\n.RE\n";
        break;
    }
  }
}

std::string ManPage() {
  std::ostringstream out;
  out << ".TH LANTHORN\\-CLI 1 \"\" \"lanthorn\\-cli " << LANTHORN_VERSION_MAJOR << "."
      << LANTHORN_VERSION_MINOR
      << "\" \"User Commands\"\n"
      // No hyphenation: an option or command is copied from the page as it stands.
      << ".nh\n"
      << ".SH NAME\n"
      << "lanthorn\\-cli \\- find, configure and update network modules without a window\n";

  const std::vector<HelpBlock> program = ParseHelp(kProgramHelp);
  const auto usage = std::find_if(program.begin(), program.end(), [](const HelpBlock& block) {
    return block.kind == HelpBlock::Kind::kUsage;
  });
  out << ".SH SYNOPSIS\n.nf\n";
  if (usage != program.end()) {
    for (const std::string& line : usage->lines) out << "\\fB" << Roff(line) << "\\fR\n";
  }
  const auto subcommands = SubcommandHelps();
  for (const auto& [name, help] : subcommands) {
    for (const HelpBlock& block : ParseHelp(help)) {
      if (block.kind != HelpBlock::Kind::kUsage) continue;
      for (const std::string& line : block.lines) out << "\\fB" << Roff(line) << "\\fR\n";
    }
  }
  out << ".fi\n";

  out << ".SH DESCRIPTION\n";
  std::vector<HelpBlock> description;
  std::vector<HelpBlock> exit_status;
  for (const HelpBlock& block : program) {
    if (block.kind == HelpBlock::Kind::kUsage) continue;
    const bool exit_block = block.kind == HelpBlock::Kind::kParagraph &&
                            block.lines.front().rfind("Exit status:", 0) == 0;
    (exit_block ? exit_status : description).push_back(block);
  }
  WriteBlocks(out, description);

  out << ".SH SUBCOMMANDS\n";
  for (const auto& [name, help] : subcommands) {
    out << ".SS " << Roff(name) << "\n";
    WriteBlocks(out, ParseHelp(help));
    out << ".PP\n" << Roff("-h, --help") << "\nprints this help and exits.\n";
  }

  out << ".SH EXIT STATUS\n";
  WriteBlocks(out, exit_status);
  out << ".SH FILES\n"
      << ".TP\n"
      << Roff("~/.config/Lanthorn/Lanthorn Configurator/ZANTE.ini") << "\n"
      << "The settings the window keeps too (under \\fB$XDG_CONFIG_HOME\\fR when that is set);\n"
      << "section [ComPorts] maps COM numbers to serial devices (COM5=/dev/ttyUSB0).\n"
      << ".SH SEE ALSO\n"
      << "\\fBlanthorn\\fR \\-\\-help\n";
  return out.str();
}

// The value placeholders that name files, completed as paths.
bool NamesAFile(const std::string& placeholder) {
  for (const char* word : {"FILE", "PATH", "PLAN"}) {
    if (placeholder.find(word) != std::string::npos) return true;
  }
  return false;
}

// Whether a positional argument of the usage names a file (an option's value does not count).
bool TakesFiles(const std::vector<std::string>& usage) {
  for (std::size_t i = 1; i < usage.size(); ++i) {
    if (usage[i - 1].find("--") == std::string::npos && NamesAFile(usage[i])) return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::string Completion() {
  std::ostringstream out;
  std::vector<std::string> names;
  for (const auto& [name, help] : SubcommandHelps()) names.push_back(name);
  std::vector<std::string> fields;
  for (const ModuleFieldInfo& info : ModuleFields()) {
    if (info.writable && info.field != ModuleField::kMac) fields.push_back(info.name);
  }

  out << "# bash completion for lanthorn-cli, written from its help texts.\n"
      << "_lanthorn_cli() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      << "  COMPREPLY=()\n"
      << "  if ((COMP_CWORD == 1)); then\n"
      << "    COMPREPLY=($(compgen -W '" << Joined(names) << " --help --version' -- \"$cur\"))\n"
      << "    return\n"
      << "  fi\n"
      << "  # '=' parts words: --format=csv comes as --format, =, csv.\n"
      << "  if [[ $cur == = ]]; then\n"
      << "    cur=\n"
      << "  elif [[ $prev == = ]] && ((COMP_CWORD > 2)); then\n"
      << "    prev=${COMP_WORDS[COMP_CWORD-2]}\n"
      << "  fi\n"
      << "  case ${COMP_WORDS[1]} in\n";
  for (const auto& [name, help] : SubcommandHelps()) {
    std::vector<std::string> options;
    std::vector<std::string> value_cases;
    std::string usage_text;
    const std::vector<HelpBlock> blocks = ParseHelp(help);
    for (const HelpBlock& block : blocks) {
      if (block.kind == HelpBlock::Kind::kUsage) usage_text += Joined(block.lines) + " ";
    }
    const std::vector<std::string> usage = Words(usage_text);
    for (const HelpBlock& block : blocks) {
      if (block.kind != HelpBlock::Kind::kList || block.title != "Options") continue;
      for (const HelpEntry& entry : block.entries) {
        const std::vector<std::string> words = Words(entry.term);
        if (words.empty() || words.front().rfind("--", 0) != 0) continue;
        const std::string& option = words.front();
        options.push_back(option);
        if (words.size() < 2) continue;
        // The values the usage spells out ("--format table|csv|json"), else files or
        // nothing to offer.
        std::string values;
        for (std::size_t i = 0; i + 1 < usage.size(); ++i) {
          std::string next = usage[i + 1];
          next.erase(
              std::remove_if(next.begin(), next.end(), [](char c) { return c == '[' || c == ']'; }),
              next.end());
          if (usage[i].find(option) != std::string::npos && next.find('|') != std::string::npos) {
            std::replace(next.begin(), next.end(), '|', ' ');
            values = next;
          }
        }
        if (!values.empty()) {
          value_cases.push_back(option + ") COMPREPLY=($(compgen -W '" + values +
                                "' -- \"$cur\")); return ;;");
        } else if (NamesAFile(words[1])) {
          value_cases.push_back(option + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;");
        } else {
          value_cases.push_back(option + ") return ;;");
        }
      }
    }
    options.push_back("--help");
    out << "    " << name << ")\n";
    if (!value_cases.empty()) {
      out << "      case $prev in\n";
      for (const std::string& value_case : value_cases) out << "        " << value_case << "\n";
      out << "      esac\n";
    }
    out << "      if [[ $cur == -* ]]; then\n"
        << "        COMPREPLY=($(compgen -W '" << Joined(options) << "' -- \"$cur\"))\n";
    if (usage_text.find("FIELD=VALUE") != std::string::npos) {
      // After the MAC (which ':' parts into words), the fields, each with its '='.
      out << "      elif [[ $prev != " << name << " && $cur != *:* ]]; then\n"
          << "        COMPREPLY=($(compgen -S = -W '" << Joined(fields) << "' -- \"$cur\"))\n"
          << "        compopt -o nospace 2>/dev/null\n";
    } else if (TakesFiles(usage)) {
      out << "      else\n"
          << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
          << "        compopt -o filenames 2>/dev/null\n";
    }
    out << "      fi\n"
        << "      ;;\n";
  }
  out << "  esac\n"
      << "}\n"
      << "complete -F _lanthorn_cli lanthorn-cli\n";
  return out.str();
}

}  // namespace
}  // namespace lanthorn::cli

int main(int argc, char* argv[]) {
  const std::string what = argc == 3 ? argv[1] : "";
  if (what != "man" && what != "completion") {
    std::cerr << "usage: lanthorn-cli-docs man|completion FILE\n";
    return 2;
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << (what == "man" ? lanthorn::cli::ManPage() : lanthorn::cli::Completion());
  file.close();
  if (!file) {
    std::cerr << "lanthorn-cli-docs: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
