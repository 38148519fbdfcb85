#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace lanthorn {

// One line per event on stdout, flushed at once so that a test reading the pipe sees it.
void LogEvent(const QString& line);
// "boardsim: " and the text on stderr.
void LogError(const QString& text);

// Upper-case hexadecimal without separators; long inputs are cut after 512 bytes.
QString HexText(const QByteArray& bytes);
// "10.77.0.1:5001"
QString EndpointText(const QHostAddress& address, quint16 port);

}  // namespace lanthorn
