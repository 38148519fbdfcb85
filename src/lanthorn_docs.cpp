// Prints what `lanthorn --help` prints, for its manual page (help-man makes the page of it):
// the same text, with the settings directory as it is for any user, under "~".
#include <QCoreApplication>
#include <cstdio>

#include "window_help.h"

int main() {
  // Qt's own rule for the settings directory, from a home of "~" and no XDG_CONFIG_HOME.
  qputenv("HOME", "~");
  qunsetenv("XDG_CONFIG_HOME");
  int argc = 1;
  char program[] = "lanthorn";
  char* argv[] = {program, nullptr};
  QCoreApplication application(argc, argv);
  lanthorn::SetApplicationNames();
  const QByteArray text = lanthorn::WindowCommandLine().Usage().toUtf8();
  return std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout) ==
                 static_cast<std::size_t>(text.size())
             ? 0
             : 1;
}
