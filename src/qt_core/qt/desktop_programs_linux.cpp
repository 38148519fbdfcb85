#include <QFile>
#include <QProcess>

#include "qt/program_lookup.h"

namespace lanthorn {

namespace {

// Long enough for a slow desktop, short enough that a stuck helper does not hang us.
constexpr int kQueryMilliseconds = 5000;

// The desktop entry id that xdg-mime names as the default for `mime_type`.
std::optional<std::string> DefaultDesktopId(const std::string& mime_type,
                                            const EnvironmentReader& environment) {
  const auto xdg_mime = FindExecutable("xdg-mime", environment);
  if (!xdg_mime) return std::nullopt;
  QProcess query;
  query.setProcessChannelMode(QProcess::SeparateChannels);
  query.start(QString::fromStdString(*xdg_mime),
              {"query", "default", QString::fromStdString(mime_type)});
  if (!query.waitForFinished(kQueryMilliseconds)) {
    query.kill();
    query.waitForFinished();
    return std::nullopt;
  }
  if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return std::nullopt;
  const QString id =
      QString::fromLocal8Bit(query.readAllStandardOutput()).section('\n', 0, 0).trimmed();
  if (id.isEmpty() || id.contains('/') || !id.endsWith(".desktop")) return std::nullopt;
  return id.toStdString();
}

}  // namespace

std::optional<std::string> DesktopHtmlViewer(const EnvironmentReader& environment) {
  const auto id = DefaultDesktopId("text/html", environment);
  if (!id) return std::nullopt;
  for (const std::string& candidate : DesktopEntryCandidates(*id, environment)) {
    QFile file(QString::fromStdString(candidate));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = file.readAll();
    const auto program = DesktopEntryProgram(std::string_view(text.constData(), text.size()));
    if (!program) return std::nullopt;
    return FindExecutable(*program, environment);
  }
  return std::nullopt;
}

std::optional<std::string> DesktopTerminal(const EnvironmentReader& environment) {
  return FindExecutable("x-terminal-emulator", environment);
}

}  // namespace lanthorn
