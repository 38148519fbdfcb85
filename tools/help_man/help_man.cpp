// Writes a manual page from a program's --help text, at build time, so that the page cannot
// fall behind the program.
//
//   help-man HELP_FILE PAGE_FILE NAME SUMMARY SOURCE
//
// The text is laid out as QCommandLineParser prints it: "Usage: PROGRAM ..." (more usage
// lines indented below it) then the description; blocks parted by blank lines; "Options:"
// with one entry per option, its text two or more spaces behind the term and continued on
// deeper indented lines. Any other block whose first line stands at the margin and the rest
// indented is a section: a title ("Faults") or a lead-in ending in a colon, and a body kept
// line for line. Everything else is a paragraph.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string term;
  std::string text;
};

struct Block {
  enum class Kind { kParagraph, kTitled, kLeadIn };
  Kind kind = Kind::kParagraph;
  std::string title;
  std::vector<std::string> lines;
};

struct Help {
  std::vector<std::string> usages;  // each without the program's name
  std::vector<Block> description;
  std::vector<Entry> options;
};

std::size_t Indent(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  return start == std::string::npos ? line.size() : start;
}

std::string Trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// "  /path/to/boardsim [options]" -> "[options]": the page names the program as installed.
std::string WithoutProgram(const std::string& usage) {
  const std::string trimmed = Trimmed(usage);
  const std::size_t space = trimmed.find(' ');
  return space == std::string::npos ? "" : Trimmed(trimmed.substr(space));
}

std::vector<std::vector<std::string>> Groups(std::istream& in) {
  std::vector<std::vector<std::string>> groups(1);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Trimmed(line).empty()) {
      if (!groups.back().empty()) groups.emplace_back();
    } else {
      groups.back().push_back(line);
    }
  }
  if (groups.back().empty()) groups.pop_back();
  return groups;
}

bool ParseHelp(std::istream& in, Help* help, std::string* error) {
  const std::vector<std::vector<std::string>> groups = Groups(in);
  if (groups.empty() || groups.front().front().rfind("Usage: ", 0) != 0) {
    *error = "the help text does not start with \"Usage: \"";
    return false;
  }
  for (const std::vector<std::string>& group : groups) {
    const std::string& first = group.front();
    if (first.rfind("Usage: ", 0) == 0) {
      help->usages.push_back(WithoutProgram(first.substr(7)));
      std::size_t i = 1;
      for (; i < group.size() && Indent(group[i]) > 0; ++i) {
        help->usages.push_back(WithoutProgram(group[i]));
      }
      Block description;
      for (; i < group.size(); ++i) description.lines.push_back(group[i]);
      if (!description.lines.empty()) help->description.push_back(std::move(description));
      continue;
    }
    bool body_indented = group.size() > 1 && Indent(first) == 0;
    for (std::size_t i = 1; i < group.size(); ++i) body_indented &= Indent(group[i]) > 0;
    if (!body_indented) {
      help->description.push_back({Block::Kind::kParagraph, "", group});
      continue;
    }
    if (first == "Options:") {
      for (std::size_t i = 1; i < group.size(); ++i) {
        const std::string& line = group[i];
        if (Indent(line) == 2) {
          const std::size_t gap = line.find("  ", 2);
          if (gap == std::string::npos) {
            help->options.push_back({Trimmed(line), ""});
          } else {
            help->options.push_back({line.substr(2, gap - 2), Trimmed(line.substr(gap))});
          }
        } else if (!help->options.empty()) {
          // Appended piece by piece: GCC 12 at -O3 warns about "literal" + string.
          std::string& text = help->options.back().text;
          if (!text.empty()) text += ' ';
          text += Trimmed(line);
        }
      }
      continue;
    }
    // The body keeps its layout (tables, examples), less the indent all its lines share.
    std::size_t shared = std::string::npos;
    for (std::size_t i = 1; i < group.size(); ++i) shared = std::min(shared, Indent(group[i]));
    Block block;
    block.kind = first.back() == ':' ? Block::Kind::kLeadIn : Block::Kind::kTitled;
    block.title = first;
    for (std::size_t i = 1; i < group.size(); ++i) block.lines.push_back(group[i].substr(shared));
    help->description.push_back(std::move(block));
  }
  return true;
}

// Text as roff takes it literally: a backslash is \e, a dash is \- (the ASCII one, as a reader
// would type it), quotes stay straight, and no line can start a request.
std::string Roff(const std::string& text) {
  std::string out = "\\&";
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\e";
        break;
      case '-':
        out += "\\-";
        break;
      case '\'':
        out += "\\(aq";
        break;
      case '`':
        out += "\\(ga";
        break;
      case '"':
        out += "\\(dq";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// "--modules <N>" as bold option and italic value; "-h, --help" both bold.
std::string RoffTerm(const std::string& term) {
  std::istringstream words(term);
  std::string out;
  for (std::string word; words >> word;) {
    out += out.empty() ? "" : " ";
    out += word.front() == '-' ? "\\fB" : "\\fI";
    out += Roff(word);
    out += "\\fR";
  }
  return out;
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string ManPage(const Help& help, const std::string& name, const std::string& summary,
                    const std::string& source) {
  std::ostringstream out;
  // The name without the leading \& that a plain line needs: whatis reads it as it stands.
  const std::string roff_name = Roff(name).substr(2);
  out << ".TH " << Roff(UpperCase(name)).substr(2) << " 1 \"\" \"" << Roff(source).substr(2)
      << "\" \"User Commands\"\n"
      // No hyphenation: an option is copied from the page as it stands.
      << ".nh\n"
      << ".SH NAME\n"
      << roff_name << " \\- " << Roff(summary).substr(2) << "\n"
      << ".SH SYNOPSIS\n.nf\n";
  for (const std::string& usage : help.usages) {
    out << "\\fB" << roff_name << "\\fR " << Roff(usage) << "\n";
  }
  out << ".fi\n.SH DESCRIPTION\n";
  for (const Block& block : help.description) {
    switch (block.kind) {
      case Block::Kind::kParagraph:
        out << ".PP\n";
        for (const std::string& line : block.lines) out << Roff(Trimmed(line)) << "\n";
        break;
      case Block::Kind::kTitled:
        out << ".SS \"" << Roff(block.title) << "\"\n.PP\n.nf\n";
        for (const std::string& line : block.lines) out << Roff(line) << "\n";
        out << ".fi\n";
        break;
      case Block::Kind::kLeadIn:
        out << ".PP\n" << Roff(block.title) << "\n.PP\n.RS 4\n.nf\n";
        for (const std::string& line : block.lines) out << Roff(line) << "\n";
        out << ".fi\n.RE\n";
        break;
    }
  }
  if (!help.options.empty()) {
    out << ".SH OPTIONS\n";
    for (const Entry& entry : help.options) {
      out << ".TP\n" << RoffTerm(entry.term) << "\n" << Roff(entry.text) << "\n";
    }
  }
  return out.str();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 6) {
    std::cerr << "usage: help-man HELP_FILE PAGE_FILE NAME SUMMARY SOURCE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "help-man: cannot read " << argv[1] << "\n";
    return 1;
  }
  Help help;
  std::string error;
  if (!ParseHelp(in, &help, &error)) {
    std::cerr << "help-man: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::ofstream page(argv[2], std::ios::binary | std::ios::trunc);
  page << ManPage(help, argv[3], argv[4], argv[5]);
  page.close();
  if (!page) {
    std::cerr << "help-man: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
