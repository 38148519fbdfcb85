#include "event_log.h"

#include <cstdio>

namespace lanthorn {
namespace {

constexpr qsizetype kMaxHexBytes = 512;

}  // namespace

void LogEvent(const QString& line) {
  const QByteArray text = line.toUtf8() + '\n';
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
  std::fflush(stdout);
}

void LogError(const QString& text) {
  const QByteArray line = "boardsim: " + text.toUtf8() + '\n';
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
  std::fflush(stderr);
}

QString HexText(const QByteArray& bytes) {
  if (bytes.size() <= kMaxHexBytes) return QString::fromLatin1(bytes.toHex().toUpper());
  return QString::fromLatin1(bytes.first(kMaxHexBytes).toHex().toUpper()) +
         QStringLiteral("...(+%1 bytes)").arg(bytes.size() - kMaxHexBytes);
}

QString EndpointText(const QHostAddress& address, quint16 port) {
  return QStringLiteral("%1:%2").arg(address.toString()).arg(port);
}

}  // namespace lanthorn
