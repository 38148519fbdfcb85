#include "firmware_session.h"

#include <sys/socket.h>

#include <QCryptographicHash>
#include <QSaveFile>
#include <QTcpSocket>
#include <algorithm>

#include "event_log.h"

namespace lanthorn {
namespace {

constexpr int kLengthSize = 4;
// The configurator hands the file over in pieces of this size; the arrival of each piece's
// first byte is what the pacing between them looks like from here.
constexpr qint64 kChunkSize = 1024;

// Makes the coming close a reset, as a module that loses the connection would.
void ResetOnClose(QTcpSocket* socket) {
  const linger reset{1, 0};
  setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
             sizeof reset);
}

}  // namespace

FirmwareSession::FirmwareSession(QTcpSocket* socket, QString mac_text,
                                 const ModuleBehaviour& behaviour,
                                 const std::optional<ExpectedFirmware>& expected, int timeout_ms,
                                 Output output, QObject* parent)
    : QObject(parent),
      socket_(socket),
      mac_text_(std::move(mac_text)),
      behaviour_(behaviour),
      expected_(expected),
      timeout_ms_(timeout_ms),
      output_(std::move(output)) {
  socket_->setParent(this);
  idle_timer_.setSingleShot(true);
  idle_timer_.setInterval(timeout_ms_);
  connect(&idle_timer_, &QTimer::timeout, this, [this] {
    Finish(QStringLiteral("firmware failed: no data for %1 ms after %2")
               .arg(timeout_ms_)
               .arg(ProgressText()),
           Ending::kAbort);
  });
  // Qt reads ahead into its own buffer; a module that stops reading must not.
  if (behaviour_.stall_firmware_after) socket_->setReadBufferSize(kChunkSize);
  connect(socket_, &QTcpSocket::readyRead, this, &FirmwareSession::ReadAvailable);
  connect(socket_, &QTcpSocket::disconnected, this, &FirmwareSession::ConnectionEnded);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError) {
      ConnectionEnded();
      return;
    }
    ReadAvailable();
    Finish(
        QStringLiteral("firmware failed: %1 after %2").arg(socket_->errorString(), ProgressText()),
        Ending::kAbort);
  });
}

void FirmwareSession::Start() {
  clock_.start();
  idle_timer_.start();
  ReadAvailable();
}

void FirmwareSession::ReadAvailable() {
  if (done_ || stalled_) return;
  idle_timer_.start();
  if (length_ < 0) {
    prefix_ += socket_->read(kLengthSize - prefix_.size());
    if (prefix_.size() < kLengthSize) return;
    const auto* bytes = reinterpret_cast<const uchar*>(prefix_.constData());
    length_ = qint64{bytes[0]} << 24 | qint64{bytes[1]} << 16 | qint64{bytes[2]} << 8 | bytes[3];
    Log(QStringLiteral("firmware length %1 announced").arg(length_));
    Log(QStringLiteral("length at %1 ms")
            .arg(static_cast<double>(clock_.nsecsElapsed()) / 1e6, 0, 'f', 3));
    if (length_ == 0 || length_ > kMaxFirmwareLength) {
      Finish(QStringLiteral("firmware failed: announced length %1 is outside 1..%2")
                 .arg(length_)
                 .arg(kMaxFirmwareLength),
             Ending::kAbort);
      return;
    }
  }
  ReadBody();
}

void FirmwareSession::ReadBody() {
  const std::optional<FaultCut> cut = FaultLimit();
  qint64 wanted = socket_->bytesAvailable();
  if (cut) wanted = std::min(wanted, cut->after - body_.size());
  if (behaviour_.stall_firmware_after) {
    wanted = std::min(wanted, *behaviour_.stall_firmware_after - body_.size());
  }
  if (wanted > 0) {
    const qint64 before = body_.size();
    body_ += socket_->read(wanted);
    NoteChunkArrivals(before, body_.size());
  }
  if (behaviour_.stall_firmware_after && body_.size() >= *behaviour_.stall_firmware_after &&
      body_.size() < length_) {
    // The rest stays with the system, whose buffers fill until the sender has to hold its
    // bytes; the idle timeout then ends the connection.
    stalled_ = true;
    socket_->setReadBufferSize(1);
    Log(QStringLiteral("firmware stalled after %1 bytes (fault)").arg(body_.size()));
    return;
  }
  if (cut && body_.size() >= cut->after && body_.size() < length_) {
    if (cut->ending == Ending::kAbort) {
      Finish(QStringLiteral("firmware broken after %1 bytes (fault)").arg(body_.size()),
             Ending::kAbort);
    } else {
      socket_->readAll();
      Finish(QStringLiteral("firmware closed after %1 bytes (fault)").arg(body_.size()),
             Ending::kClose);
    }
    return;
  }
  if (body_.size() >= length_) CheckComplete();
}

void FirmwareSession::NoteChunkArrivals(qint64 from, qint64 to) {
  const double at = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
  for (qint64 start = (from + kChunkSize - 1) / kChunkSize * kChunkSize; start < to;
       start += kChunkSize) {
    Log(QStringLiteral("chunk %1 at %2 ms").arg(start / kChunkSize + 1).arg(at, 0, 'f', 3));
  }
}

void FirmwareSession::ConnectionEnded() {
  ReadAvailable();
  Finish(QStringLiteral("firmware failed: connection closed after %1").arg(ProgressText()),
         Ending::kClose);
}

void FirmwareSession::CheckComplete() {
  const qint64 extra = body_.size() - length_ + socket_->bytesAvailable();
  if (extra > 0) {
    Finish(QStringLiteral("firmware failed: %1 bytes beyond the announced length %2")
               .arg(extra)
               .arg(length_),
           Ending::kAbort);
    return;
  }
  if (expected_) {
    if (expected_->bytes.size() != length_) {
      Finish(QStringLiteral("firmware failed: %1 bytes, %2 holds %3")
                 .arg(length_)
                 .arg(expected_->path)
                 .arg(expected_->bytes.size()),
             Ending::kClose);
      return;
    }
    const auto [got, want] = std::mismatch(body_.cbegin(), body_.cend(), expected_->bytes.cbegin());
    if (got != body_.cend()) {
      Finish(QStringLiteral("firmware failed: byte %1 differs from %2 (0x%3, expected 0x%4)")
                 .arg(got - body_.cbegin())
                 .arg(expected_->path)
                 .arg(uint{static_cast<uchar>(*got)}, 2, 16, QLatin1Char('0'))
                 .arg(uint{static_cast<uchar>(*want)}, 2, 16, QLatin1Char('0')),
             Ending::kClose);
      return;
    }
  }
  Finish(QStringLiteral("firmware ok %1 bytes for %2 sha256 %3")
             .arg(QString::number(length_), mac_text_,
                  QString::fromLatin1(
                      QCryptographicHash::hash(body_, QCryptographicHash::Sha256).toHex())),
         Ending::kClose);
}

void FirmwareSession::Finish(const QString& line, Ending ending) {
  if (done_) return;
  done_ = true;
  idle_timer_.stop();
  Save();
  Log(line);
  socket_->disconnect(this);
  if (ending == Ending::kAbort) {
    ResetOnClose(socket_);
    socket_->abort();
  } else {
    socket_->disconnectFromHost();
  }
  emit Finished();
}

void FirmwareSession::Log(const QString& line) const { LogEvent(output_.line_prefix + line); }

void FirmwareSession::Save() const {
  if (output_.save_path.isEmpty()) return;
  QSaveFile file(output_.save_path);
  if (!file.open(QIODevice::WriteOnly) || file.write(body_) != body_.size() || !file.commit()) {
    LogError(QStringLiteral("cannot write %1: %2").arg(output_.save_path, file.errorString()));
  }
}

std::optional<FirmwareSession::FaultCut> FirmwareSession::FaultLimit() const {
  const std::optional<qint64>& reset = behaviour_.break_firmware_after;
  const std::optional<qint64>& close = behaviour_.close_firmware_after;
  if (reset && (!close || *reset <= *close)) return FaultCut{*reset, Ending::kAbort};
  if (close) return FaultCut{*close, Ending::kClose};
  return std::nullopt;
}

QString FirmwareSession::ProgressText() const {
  if (length_ < 0) {
    return QStringLiteral("%1 of %2 length bytes").arg(prefix_.size()).arg(kLengthSize);
  }
  return QStringLiteral("%1 of %2 bytes").arg(body_.size()).arg(length_);
}

}  // namespace lanthorn
