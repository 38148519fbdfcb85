#include "boardsim_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>

#include "scenario.h"
#include "wait.h"

namespace lanthorn::testing {

Boardsim::Boardsim() {
  QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { ReadOutput(); });
  QObject::connect(&process_, &QProcess::readyReadStandardError, [this] { ReadErrors(); });
}

Boardsim::Boardsim(const std::vector<TestRecord>& modules, const QStringList& arguments)
    : Boardsim() {
  const QString path = dir_.filePath(QStringLiteral("scenario.json"));
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(QJsonDocument(QJsonObject{{"modules", ScenarioModules(modules)}}).toJson());
  }
  file.close();
  Start(QStringList{QStringLiteral("--scenario"), path} + arguments);
  WaitFor([this] { return ready_ || process_.state() == QProcess::NotRunning; });
}

Boardsim::~Boardsim() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(kGuardMs)) {
    process_.kill();
    process_.waitForFinished(kGuardMs);
  }
}

void Boardsim::Start(const QStringList& arguments, const QProcessEnvironment& environment) {
  process_.setProcessEnvironment(environment);
  process_.start(QStringLiteral(BOARDSIM_PATH), arguments);
}

void Boardsim::StartOnFarSide(const QStringList& addresses, const QStringList& arguments) {
  QStringList script_arguments{QStringLiteral("--far-side")};
  for (const QString& address : addresses) {
    script_arguments << QStringLiteral("--address") << address;
  }
  process_.start(QStringLiteral(PRIVATE_LAN_SCRIPT),
                 script_arguments + QStringList{QStringLiteral(BOARDSIM_PATH)} + arguments);
}

void Boardsim::ReadOutput() {
  partial_ += process_.readAllStandardOutput();
  qsizetype end;
  while ((end = partial_.indexOf('\n')) >= 0) {
    const QString line = QString::fromUtf8(partial_.left(end));
    partial_.remove(0, end + 1);
    lines_ << line;
    if (line == QLatin1String("ready")) ready_ = true;
  }
}

const QString& Boardsim::errors() {
  ReadErrors();
  return errors_;
}

void Boardsim::ReadErrors() {
  const QByteArray text = process_.readAllStandardError();
  if (text.isEmpty()) return;
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
  errors_ += QString::fromUtf8(text);
}

QString Boardsim::TakeLine(const QString& text) {
  const QDeadlineTimer deadline(kGuardMs);
  while (true) {
    for (; next_ < lines_.size(); ++next_) {
      if (lines_[next_].contains(text)) return lines_[next_++];
    }
    if (deadline.hasExpired()) return {};
    if (process_.state() == QProcess::NotRunning) {
      if (process_.bytesAvailable() == 0) return {};
      ReadOutput();
      continue;
    }
    // Emits readyRead, which collects the lines.
    process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
  }
}

std::string Boardsim::Output() const { return lines_.join(QLatin1Char('\n')).toStdString(); }

std::optional<Bytes> Boardsim::HexAfter(const QString& line_start) const {
  for (const QString& line : lines_) {
    if (!line.startsWith(line_start)) continue;
    const QByteArray raw = QByteArray::fromHex(line.section(QStringLiteral(": "), -1).toLatin1());
    return Bytes(raw.begin(), raw.end());
  }
  return std::nullopt;
}

int Boardsim::CountLinesStartingWith(const QString& start) const {
  int count = 0;
  for (const QString& line : lines_) count += line.startsWith(start) ? 1 : 0;
  return count;
}

}  // namespace lanthorn::testing
