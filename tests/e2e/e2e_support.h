#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <vector>

#include "app/main_window.h"
#include "boardsim_process.h"
#include "scenario.h"
#include "test_records.h"
#include "ui/configurator.h"
#include "wait.h"

namespace lanthorn::testing {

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
  // Answer a box that asks with "Yes"; otherwise it is closed without a button (a "No").
  bool yes = false;

 private:
  void poll();
  QTimer timer_;
};

// Plays the user at the file dialog: goes to the path's folder, types the file's name and
// presses Enter, or presses Escape when there is no path. Calls `accepted` once the dialog
// is gone.
class FileDialogDriver {
 public:
  FileDialogDriver();
  QString path;
  std::function<void()> accepted;
  int dialogs = 0;

 private:
  void poll();
  QTimer timer_;
  QPointer<QFileDialog> last_;
};

// Plays the user at a small form of text boxes: types `texts` into its boxes in order and
// presses OK, or presses Cancel when there are none.
class TextsDialogDriver {
 public:
  TextsDialogDriver();
  QStringList texts;
  int dialogs = 0;

 private:
  void poll();
  QTimer timer_;
  QPointer<QDialog> last_;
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
