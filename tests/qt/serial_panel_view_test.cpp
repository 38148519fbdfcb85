#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <map>

#include "app/main_window.h"
#include "controls/colors.h"
#include "fake_platform.h"
#include "fake_status_window.h"
#include "ui/main_window_view.h"
#include "view_test_support.h"

namespace lanthorn::ui {
namespace {

using testing::FakePlatform;
using testing::FakeStatusWindows;

QColor Pure(Rgb rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Panel 4 of the main window on fakes, shown.
class SerialPanelViewTest : public MainWindowViewFixture {
 protected:
  SerialPanelViewTest() {
    fake.settings.saveSetting("ZANTE", "ComPorts", "COM3", "/dev/pts/3");
    fake.serialPorts.addDevice("/dev/pts/3").hasModemLines = false;
    show();
    model.TabStrip1.clickTab(4);
  }
};

TEST_F(SerialPanelViewTest, ControlsHaveTheirWidgetsAndSpokenNames) {
  const std::map<const char*, QString> expected = {
      {"Frame27", "Serial Bridge"},
      {"Command20_0", "Open"},
      {"Command20_1", "Close"},
      {"Command28", "Find COM Ports"},
      {"List23", "COM ports found"},
      {"Text23", "Port"},
      {"Frame28", "TCP Server"},
      {"Command25_0", "Listen"},
      {"Command25_1", "Close"},
      {"Text24_0", "Port"},
      {"Label24", "Double Click to Open Browser"},
      {"Label9", "serial"},
  };
  for (const auto& [name, spoken] : expected) {
    QWidget* w = widget(name);
    if (w != nullptr) {
      EXPECT_EQ(SpokenName(w), spoken) << name;
    }
  }
  EXPECT_EQ(widget<QLineEdit>("Text24_0")->text(), "80");
}

TEST_F(SerialPanelViewTest, EveryActionIsReachedFromTheKeyboardInReadingOrder) {
  const QStringList reading_order = {"Command20_0", "Command20_1", "Text23",
                                     "Command28",   "List23",      "Command25_0",
                                     "Command25_1", "Text24_0",    "Label24"};
  QWidget* first = widget("Command20_0");
  QStringList walked;
  QWidget* w = first;
  do {
    if (w->isVisibleTo(&view) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        w->objectName() != "TabStrip1" && w->objectName() != "Command3") {
      walked << w->objectName();
    }
    w = w->nextInFocusChain();
  } while (w != first && walked.size() < 100);
  EXPECT_EQ(walked.join(' ').toStdString(), reading_order.join(' ').toStdString());

  // The label that opens the browser on a double click does it on Enter and Space too.
  auto* label = widget<QLabel>("Label24");
  int opened = 0;
  model.tcpRelay.Label24.doubleClicked.connect([&] { ++opened; });
  QTest::keyClick(label, Qt::Key_Return);
  QTest::keyClick(label, Qt::Key_Space);
  QTest::mouseDClick(label, Qt::LeftButton);
  EXPECT_EQ(opened, 3);
}

TEST_F(SerialPanelViewTest, PortListClickPicksThePort) {
  widget<QPushButton>("Command28")->click();
  auto* list = widget<QTreeWidget>("List23");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(widget<QPushButton>("Command28")->text(), "Click to Select");
  QCoreApplication::processEvents();  // lets the list lay out its new row
  const QRect row = list->visualItemRect(list->topLevelItem(0));
  ASSERT_FALSE(row.isEmpty());

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(6, row.center().y()));
  EXPECT_EQ(model.comPort.SelectedComPort, 3);
  EXPECT_EQ(widget<QLineEdit>("Text23")->text(), "3");
}

// The panel with the port open and a client connected, saved for people to look at.
TEST_F(SerialPanelViewTest, ScreenshotWithThePortOpenAndAClientConnected) {
  widget<QPushButton>("Command28")->click();
  model.comPort.List23.clickItem("3");
  widget<QPushButton>("Command20_0")->click();
  widget<QLineEdit>("Text24_0")->setText("8080");
  widget<QPushButton>("Command25_0")->click();
  ASSERT_TRUE(fake.sockets.socket("Winsock3").requestConnection(1, "127.0.0.1"));
  EXPECT_EQ(view.windowTitle(), "COM Port # 3 is now open.");
  EXPECT_EQ(widget<QPushButton>("Command25_1")->text(), "Stop Listening");

  const QImage shot = view.grab().toImage();
  ASSERT_TRUE(QDir().mkpath(SCREENSHOT_DIR));
  const QString path = QString(SCREENSHOT_DIR) + "/serial_panel_open_connected.png";
  ASSERT_TRUE(shot.save(path));
  const qreal scale = shot.devicePixelRatio();
  // Both port boxes show green in the picture itself.
  for (const char* name : {"Text23", "Text24_0"}) {
    QWidget* box = widget(name);
    const QPoint inside = box->mapTo(&view, QPoint(4, box->height() / 2));
    EXPECT_EQ(shot.pixelColor(inside * scale), Pure(kGreen)) << name;
  }
}

}  // namespace
}  // namespace lanthorn::ui
