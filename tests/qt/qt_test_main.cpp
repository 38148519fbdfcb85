#include <gtest/gtest.h>

#include <QApplication>

// One QApplication for the whole suite: sockets and timers need its event loop, the
// dialogs and the pointer need the GUI part.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Death tests start the program afresh rather than fork a process that runs Qt.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
