#include <gtest/gtest.h>

#include <QCoreApplication>

// One QCoreApplication for the Qt side: its sockets and serial ports need the event loop.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
