#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include "scenario.h"

class QTcpSocket;

namespace lanthorn {

inline constexpr qint64 kMaxFirmwareLength = qint64{16} * 1024 * 1024;

// The file a firmware stream must carry, when the user named one.
struct ExpectedFirmware {
  QString path;
  QByteArray bytes;
};

// Takes one firmware stream (a 4-byte big-endian length, then exactly that many bytes),
// checks it and prints the result.
class FirmwareSession : public QObject {
  Q_OBJECT

 public:
  // Where a session prints and keeps what arrived.
  struct Output {
    // Put before every line, so that sessions running at once can be told apart.
    QString line_prefix;
    // The bytes that arrived are written here before the result line; empty: nowhere.
    QString save_path;
  };

  // Takes ownership of the connected socket.
  FirmwareSession(QTcpSocket* socket, QString mac_text, const ModuleBehaviour& behaviour,
                  const std::optional<ExpectedFirmware>& expected, int timeout_ms, Output output,
                  QObject* parent = nullptr);

  // Reads what already arrived; call after connecting to Finished.
  void Start();

 signals:
  void Finished();

 private:
  enum class Ending { kClose, kAbort };
  struct FaultCut {
    qint64 after;
    Ending ending;
  };

  void ReadAvailable();
  void ReadBody();
  void ConnectionEnded();
  void CheckComplete();
  void Finish(const QString& line, Ending ending);
  std::optional<FaultCut> FaultLimit() const;
  QString ProgressText() const;

  QTcpSocket* socket_;
  QString mac_text_;
  ModuleBehaviour behaviour_;
  std::optional<ExpectedFirmware> expected_;
  int timeout_ms_;
  Output output_;
  void NoteChunkArrivals(qint64 from, qint64 to);
  void Log(const QString& line) const;
  void Save() const;

  QTimer idle_timer_;
  QElapsedTimer clock_;  // since the connection was taken
  bool stalled_ = false;
  QByteArray prefix_;
  qint64 length_ = -1;
  QByteArray body_;
  bool done_ = false;
};

}  // namespace lanthorn
