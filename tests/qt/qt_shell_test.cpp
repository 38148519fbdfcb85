#include "qt/qt_shell.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>

#include "qt/program_lookup.h"

namespace lanthorn {
namespace {

// An environment of its own, and a folder holding stub programs and desktop entries.
class ShellLookupTest : public ::testing::Test {
 protected:
  EnvironmentReader environment() {
    return [this](const std::string& name) -> std::optional<std::string> {
      auto it = variables.find(name);
      if (it == variables.end() || it->second.empty()) return std::nullopt;
      return it->second;
    };
  }
  std::string write(const QString& relative, const QByteArray& content, bool executable) {
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
    if (executable) file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path.toStdString();
  }

  QTemporaryDir dir;
  std::map<std::string, std::string> variables{
      {"PATH", dir.filePath("bin").toStdString()},
      {"XDG_DATA_HOME", dir.filePath("data").toStdString()},
      {"XDG_DATA_DIRS", dir.filePath("none").toStdString()}};
};

TEST_F(ShellLookupTest, BrowserVariableFirstThenTheDesktopDefaultForHtml) {
  const std::string viewer = write("bin/test-viewer", "#!/bin/sh\n", true);
  write("bin/xdg-mime", "#!/bin/sh\n[ \"$3\" = text/html ] && echo test-viewer.desktop\n", true);
  write("data/applications/test-viewer.desktop",
        "[Desktop Entry]\nName=Viewer\nExec=test-viewer %u\n", false);

  QtShell shell(environment());
  variables["BROWSER"] = " :/opt/first-browser %s:/opt/second";
  EXPECT_EQ(shell.findHtmlViewer(), "/opt/first-browser %s");
  variables["BROWSER"] = "";
  EXPECT_EQ(shell.findHtmlViewer(), viewer);
  QFile::remove(dir.filePath("bin/xdg-mime"));
  EXPECT_EQ(shell.findHtmlViewer(), std::nullopt);
}

TEST_F(ShellLookupTest, TerminalVariableFirstThenTheSystemsTerminal) {
  QtShell shell(environment());
  EXPECT_EQ(shell.findTerminal(), std::nullopt);
  const std::string terminal = write("bin/x-terminal-emulator", "#!/bin/sh\n", true);
  EXPECT_EQ(shell.findTerminal(), terminal);
  variables["TERMINAL"] = "/opt/my-terminal";
  EXPECT_EQ(shell.findTerminal(), "/opt/my-terminal");
}

TEST(AddressListingTest, EachKindOfTerminalGetsFixedArguments) {
  EXPECT_EQ(
      addressListingArguments(TerminalKind::kEmulatorWithE),
      (std::vector<std::string>{"-e", "sh", "-c", "ip address; ip route; exec \"${SHELL:-sh}\""}));
  EXPECT_EQ(addressListingArguments(TerminalKind::kCommandConsole),
            (std::vector<std::string>{"/k", "ipconfig"}));
  EXPECT_EQ(QtShell().addressListingArguments(), addressListingArguments(desktopTerminalKind()));
}

}  // namespace
}  // namespace lanthorn
