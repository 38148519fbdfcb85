#pragma once

#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "test_records.h"
#include "ui/configurator.h"

namespace lanthorn::testing {

// Handles events until `done` holds or the time is up; true when it holds.
bool WaitFor(const std::function<bool()>& done, int timeout_ms = 10000);

// boardsim as a child process; its output lines are collected as they come.
class Boardsim {
 public:
  // Starts it with a scenario of these modules, in this order, plus extra arguments.
  Boardsim(const std::vector<TestRecord>& modules, const QStringList& arguments = {});
  // Starts it with the arguments alone.
  explicit Boardsim(const QStringList& arguments);
  ~Boardsim();

  bool ready() const { return ready_; }
  QStringList lines() const { return lines_; }
  // The bytes printed in hex after a line's last ": ", for the first line starting so.
  std::optional<Bytes> hexAfter(const QString& line_start) const;
  int countLinesStartingWith(const QString& start) const;

 private:
  void start(const QStringList& arguments);

  QTemporaryDir dir_;
  QProcess process_;
  QStringList lines_;
  QByteArray pending_;
  bool ready_ = false;
};

// JSON for one module record, every field given, from the test's own layout.
QJsonObject ScenarioModule(const TestRecord& record);

// What a modal box showed before the driver closed it.
struct ModalSeen {
  QString kind;  // "message" or "status"
  QString title;
  QString text;
  QImage screenshot;
};

// Plays the user at modal dialogs: reads and closes message boxes, and presses "Close" on
// the status window once its result is shown.
class ModalDriver {
 public:
  ModalDriver();
  std::vector<ModalSeen> seen;

 private:
  void poll();
  QTimer timer_;
};

// The configurator as it runs: real Qt platform, main window model and view, loaded.
class RunningApp {
 public:
  RunningApp();

  frmNMCConf& model() { return configurator_.model(); }
  ui::MainWindowView& view() { return configurator_.view(); }
  template <typename T>
  T* widget(const char* name) {
    return view().findChild<T*>(QString::fromLatin1(name));
  }
  // Clicks a button of the main window by its name, as the user would.
  void click(const char* name);
  QImage screenshot();

 private:
  QTemporaryDir settings_dir_;
  ui::Configurator configurator_;
};

// Saves an image under the build's screenshot folder for people to look at.
void KeepScreenshot(const QImage& image, const QString& name);

}  // namespace lanthorn::testing
