#include "qt/qt_shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "qt/program_lookup.h"
#include "qt_test_support.h"

namespace lanthorn::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

EnvironmentReader EnvironmentOf(std::map<std::string, std::string> variables) {
  return [variables](const std::string& name) -> std::optional<std::string> {
    auto it = variables.find(name);
    if (it == variables.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };
}

TEST(ProgramLookup, FirstEntryOfAProgramList) {
  const struct {
    const char* list;
    std::optional<std::string> first;
  } cases[] = {
      {"firefox", "firefox"},     {"/usr/bin/w3m:lynx", "/usr/bin/w3m"},
      {" links : lynx", "links"}, {"::lynx", "lynx"},
      {"", std::nullopt},         {" : ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstListEntry(c.list), c.first) << '"' << c.list << '"';
}

TEST(ProgramLookup, ProgramOfADesktopEntry) {
  const struct {
    const char* file;
    std::optional<std::string> program;
  } cases[] = {
      {"[Desktop Entry]\nName=Web\nExec=firefox %u\n", "firefox"},
      {"[Desktop Entry]\nExec=\"/opt/My Browser/run\" --new %U\n", "/opt/My Browser/run"},
      {"[Desktop Entry]\nExec=\"/opt/a\\\\\"b\" %u\n", "/opt/a\"b"},
      {"[Desktop Entry]\nExec=\"/opt/My\\sBrowser\"\n", "/opt/My Browser"},
      {"# c\n[Desktop Entry]\nTryExec=x\nExec[de]=y\nExec = /usr/bin/z\n", "/usr/bin/z"},
      {"[Desktop Action new]\nExec=other\n[Desktop Entry]\nName=x\n", std::nullopt},
      {"[Desktop Entry]\nExec=\"unterminated\n", std::nullopt},
      {"[Desktop Entry]\nExec=\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopEntryProgram(c.file), c.program) << c.file;
}

TEST(ProgramLookup, DesktopEntriesAreLookedForInTheDataDirectories) {
  EXPECT_THAT(
      DesktopEntryCandidates("kde-web.desktop",
                             EnvironmentOf({{"XDG_DATA_HOME", "/h"}, {"XDG_DATA_DIRS", "/a:/b"}})),
      ElementsAre("/h/applications/kde-web.desktop", "/h/applications/kde/web.desktop",
                  "/a/applications/kde-web.desktop", "/a/applications/kde/web.desktop",
                  "/b/applications/kde-web.desktop", "/b/applications/kde/web.desktop"));
  EXPECT_THAT(DesktopEntryCandidates("web.desktop", EnvironmentOf({{"HOME", "/home/u"}})),
              ElementsAre("/home/u/.local/share/applications/web.desktop",
                          "/usr/local/share/applications/web.desktop",
                          "/usr/share/applications/web.desktop"));
}

// A private directory with programs on a PATH of its own and a desktop database.
class QtShellTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir.filePath(name); }
  void write(const QString& name, const QByteArray& text, bool executable = false) {
    QDir().mkpath(QFileInfo(path(name)).path());
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
  }
  std::map<std::string, std::string> environment() const {
    return {{"PATH", path("bin").toStdString()},
            {"XDG_DATA_HOME", path("share").toStdString()},
            {"XDG_DATA_DIRS", path("none").toStdString()}};
  }

  QTemporaryDir dir;
};

TEST_F(QtShellTest, BrowserFromTheEnvironmentFirst_ElseTheDesktopDefaultForHtml) {
  write("bin/xdg-mime",
        "#!/bin/sh\n[ \"$*\" = 'query default text/html' ] && echo viewer.desktop\n", true);
  write("bin/viewer", "#!/bin/sh\n", true);
  write("share/applications/viewer.desktop", "[Desktop Entry]\nExec=viewer %u\n");

  auto variables = environment();
  EXPECT_THAT(QtShell(EnvironmentOf(variables)).FindHtmlViewer(),
              Optional(path("bin/viewer").toStdString()));
  variables["BROWSER"] = "/opt/browser:/usr/bin/other";
  EXPECT_THAT(QtShell(EnvironmentOf(variables)).FindHtmlViewer(),
              Optional(std::string("/opt/browser")));

  // No default, or one whose program is not installed: nothing.
  variables.erase("BROWSER");
  write("share/applications/viewer.desktop", "[Desktop Entry]\nExec=not-installed %u\n");
  EXPECT_EQ(QtShell(EnvironmentOf(variables)).FindHtmlViewer(), std::nullopt);
  QFile::remove(path("bin/xdg-mime"));
  EXPECT_EQ(QtShell(EnvironmentOf(variables)).FindHtmlViewer(), std::nullopt);
}

TEST_F(QtShellTest, TerminalFromTheEnvironmentFirst_ElseTheSystemsTerminal) {
  auto variables = environment();
  EXPECT_EQ(QtShell(EnvironmentOf(variables)).FindTerminal(), std::nullopt);
  write("bin/x-terminal-emulator", "#!/bin/sh\n", true);
  EXPECT_THAT(QtShell(EnvironmentOf(variables)).FindTerminal(),
              Optional(path("bin/x-terminal-emulator").toStdString()));
  variables["TERMINAL"] = "xterm";
  EXPECT_THAT(QtShell(EnvironmentOf(variables)).FindTerminal(), Optional(std::string("xterm")));
  // A quote left open names no program at all.
  variables["TERMINAL"] = "kitty --title 'Addresses";
  EXPECT_EQ(QtShell(EnvironmentOf(variables)).FindTerminal(), std::nullopt);
}

TEST(CommandLineTest, SplitAsAShellSplits_NothingExpanded) {
  using Words = std::vector<std::string>;
  const struct {
    const char* line;
    std::optional<Words> words;
  } cases[] = {
      {"kitty --single-instance", Words{"kitty", "--single-instance"}},
      {"  xterm\t-fa  Mono  ", Words{"xterm", "-fa", "Mono"}},
      {"'/opt/My Term/run' -T 'a b'", Words{"/opt/My Term/run", "-T", "a b"}},
      {"xterm -T \"say \\\"hi\\\" \\$HOME \\n\"", Words{"xterm", "-T", "say \"hi\" $HOME \\n"}},
      {"a\\ b c\\'d", Words{"a b", "c'd"}},
      {"x '' \"\"", Words{"x", "", ""}},
      {"x $HOME `id` ;", Words{"x", "$HOME", "`id`", ";"}},
      {"a'b'\"c\"d", Words{"abcd"}},
      {"", Words{}},
      {"kitty 'open", std::nullopt},
      {"kitty \"open", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

// Every kind of terminal gets the listing in the form its manual page gives, after the
// options $TERMINAL holds; x-terminal-emulator stands for the program it links to.
TEST_F(QtShellTest, EachTerminalGetsTheListingAsItTakesACommand) {
  const std::string listing = "ip address; ip route; exec \"${SHELL:-sh}\"";
  const std::vector<std::string> with_e{"-e", "sh", "-c", listing};
  const std::vector<std::string> one_string{"-e", "sh -c '" + listing + "'"};
  const std::vector<std::string> after_dashes{"--", "sh", "-c", listing};
  const std::vector<std::string> with_x{"-x", "sh", "-c", listing};
  const std::vector<std::string> plain{"sh", "-c", listing};
  auto with = [](std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
  };
  const auto bin = [this](const char* name) { return path("bin/").toStdString() + name; };
  const std::string alternatives = path("alternatives/x-terminal-emulator").toStdString();
  for (const char* name : {"gnome-terminal", "gnome-terminal.wrapper", "kgx", "xfce4-terminal",
                           "kitty", "foot", "xterm", "uxterm", "konsole", "alacritty", "lxterminal",
                           "mate-terminal", "tilix", "terminator", "my-own-terminal"}) {
    write(QString("bin/") + name, "#!/bin/sh\n", true);
  }
  const struct {
    const char* terminal;  // $TERMINAL; empty: the system's x-terminal-emulator
    std::string link_to;   // what x-terminal-emulator links to, through the alternatives
    TerminalCommand expected;
  } cases[] = {
      {"gnome-terminal", "", {"gnome-terminal", after_dashes}},
      {"kgx", "", {"kgx", after_dashes}},
      {"xfce4-terminal", "", {"xfce4-terminal", with_x}},
      {"kitty", "", {"kitty", plain}},
      {"foot", "", {"foot", plain}},
      {"xterm", "", {"xterm", with_e}},
      {"uxterm", "", {"uxterm", with_e}},
      {"konsole", "", {"konsole", with_e}},
      {"alacritty", "", {"alacritty", with_e}},
      {"lxterminal", "", {"lxterminal", one_string}},
      {"mate-terminal", "", {"mate-terminal", one_string}},
      {"tilix", "", {"tilix", one_string}},
      {"terminator", "", {"terminator", one_string}},
      {"/usr/bin/tilix.wrapper", "", {"/usr/bin/tilix.wrapper", with_e}},
      {"my-own-terminal", "", {"my-own-terminal", with_e}},
      {"kitty --single-instance", "", {"kitty", with({"--single-instance"}, plain)}},
      {"'/opt/A Term/gnome-terminal' --title \"My IP\"",
       "",
       {"/opt/A Term/gnome-terminal", with({"--title", "My IP"}, after_dashes)}},
      {"", bin("gnome-terminal.wrapper"), {bin("gnome-terminal.wrapper"), with_e}},
      {"", bin("kitty"), {bin("kitty"), plain}},
      {"", bin("terminator"), {bin("terminator"), one_string}},
      {"", bin("kgx"), {bin("kgx"), after_dashes}},
      {"", bin("my-own-terminal"), {bin("my-own-terminal"), with_e}},
      {"x-terminal-emulator -fa Mono",
       bin("xfce4-terminal"),
       {bin("xfce4-terminal"), with({"-fa", "Mono"}, with_x)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.terminal) + " -> " + c.link_to);
    QFile::remove(path("bin/x-terminal-emulator"));
    QFile::remove(QString::fromStdString(alternatives));
    QDir().mkpath(path("alternatives"));
    if (!c.link_to.empty()) {
      ASSERT_TRUE(
          QFile::link(QString::fromStdString(c.link_to), QString::fromStdString(alternatives)));
      ASSERT_TRUE(
          QFile::link(QString::fromStdString(alternatives), path("bin/x-terminal-emulator")));
    }
    auto variables = environment();
    variables["TERMINAL"] = c.terminal;
    EXPECT_THAT(AddressListingTerminal(EnvironmentOf(variables)), Optional(c.expected));
    QtShell shell(EnvironmentOf(variables));
    EXPECT_THAT(shell.FindTerminal(), Optional(c.expected.program));
    EXPECT_EQ(shell.AddressListingArguments(), c.expected.arguments);
  }
}

TEST_F(QtShellTest, ArgumentsReachTheProgramUnchanged_NoShellInBetween) {
  // The started program writes its arguments, one per line, to a file.
  write("bin/record",
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out.tmp\"\n"
        "mv \"$0.out.tmp\" \"$0.out\"\n",
        true);
  const std::string hostile = "10.0.0.1; touch " + path("pwned").toStdString() + " $(id) `id` '\"";
  QtShell shell(EnvironmentOf(environment()));
  ASSERT_TRUE(
      shell.StartProgram(path("bin/record").toStdString(), {hostile, "", "192.168.1.20:8000"}));
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(path("bin/record.out")); }));
  QFile out(path("bin/record.out"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll().toStdString(), hostile + "\n\n192.168.1.20:8000\n");
  EXPECT_FALSE(QFile::exists(path("pwned")));

  EXPECT_FALSE(shell.StartProgram(path("bin/missing").toStdString(), {}));
  EXPECT_FALSE(shell.StartProgram("", {"x"}));
}

TEST(AddressListingTest, WindowsCommandInterpreterKeepsItsWindow) {
  for (const char* name : {"cmd.exe", "C:\\Windows\\System32\\CMD.EXE", "cmd"}) {
    EXPECT_EQ(KnownTerminalKind(name), TerminalKind::kCommandConsole) << name;
  }
  EXPECT_EQ(AddressListingArguments(TerminalKind::kCommandConsole),
            (std::vector<std::string>{"/k", "ipconfig"}));
}

}  // namespace
}  // namespace lanthorn::testing
