#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include "app/main_window.h"
#include "fake_platform.h"
#include "fake_status_window.h"
#include "ui/main_window_view.h"

namespace lanthorn::ui {

// What a screen reader is told a widget is called.
inline QString SpokenName(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible == nullptr ? QString() : accessible->text(QAccessible::Name);
}

// The main window's model and its view on fakes. A test sets the fakes up, then calls
// show(), which loads the model and puts the view on the (offscreen) screen.
class MainWindowViewFixture : public ::testing::Test {
 protected:
  void show() {
    model.Load();
    view.show();
  }

  template <typename W = QWidget>
  W* widget(const char* name) {
    W* found = view.findChild<W*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  testing::FakePlatform fake;
  testing::FakeStatusWindows status_windows{fake.loop};
  frmNMCConf model{fake.platform, status_windows.factory()};
  MainWindowView view{model};
};

}  // namespace lanthorn::ui
