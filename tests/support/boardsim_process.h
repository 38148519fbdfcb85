#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "test_records.h"

namespace lanthorn::testing {

// boardsim as a child process. Its output is collected line by line as it comes, whether
// the test runs the event loop or waits on the process; what it prints on stderr is kept
// and passed on to the test's own stderr, so a sanitizer report in boardsim is seen.
class Boardsim {
 public:
  // Not started yet; see Start.
  Boardsim();
  // Starts it with a scenario of these modules, in this order, plus extra arguments, and
  // handles events until it is ready or has ended.
  explicit Boardsim(const std::vector<TestRecord>& modules, const QStringList& arguments = {});
  ~Boardsim();
  Boardsim(const Boardsim&) = delete;
  Boardsim& operator=(const Boardsim&) = delete;

  void Start(const QStringList& arguments,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
  // Starts it on the far side of a private LAN made with `private-lan.sh --fleet`, with
  // these addresses (10.77.0.2 to .254) added there first.
  void StartOnFarSide(const QStringList& addresses, const QStringList& arguments);

  // True once it printed "ready", i.e. listens.
  bool ready() const { return ready_; }
  const QStringList& lines() const { return lines_; }
  // Everything it printed on stderr so far.
  const QString& errors();
  QProcess& process() { return process_; }

  // The first line not taken yet that contains the text; the lines before it are passed
  // over. Empty when no such line comes.
  QString TakeLine(const QString& text);
  // Everything printed so far, for failure messages.
  std::string Output() const;
  // The bytes printed in hex after a line's last ": ", for the first line starting so.
  std::optional<Bytes> HexAfter(const QString& line_start) const;
  int CountLinesStartingWith(const QString& start) const;

 private:
  void ReadOutput();
  void ReadErrors();

  QTemporaryDir dir_;
  QProcess process_;
  QStringList lines_;
  qsizetype next_ = 0;
  QByteArray partial_;
  QString errors_;
  bool ready_ = false;
};

}  // namespace lanthorn::testing
