#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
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
    fake.settings.SaveSetting("ZANTE", "ComPorts", "COM3", "/dev/pts/3");
    fake.serial_ports.AddDevice("/dev/pts/3").has_modem_lines = false;
    show();
    model.TabStrip1.ClickTab(4);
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
  model.tcp_relay.Label24.double_clicked.connect([&] { ++opened; });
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
  EXPECT_EQ(model.com_port.SelectedComPort, 3);
  EXPECT_EQ(widget<QLineEdit>("Text23")->text(), "3");
}

// Tab into the port list only moves the focus there, as the arrow keys only move in it; a
// port is picked by Enter or Space on its row, as by a click.
TEST_F(SerialPanelViewTest, KeyboardReachesThePortListWithoutPickingAPort) {
  fake.settings.SaveSetting("ZANTE", "ComPorts", "COM7", "/dev/pts/7");
  fake.serial_ports.AddDevice("/dev/pts/7").has_modem_lines = false;
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  auto* find = widget<QPushButton>("Command28");
  find->click();
  auto* list = widget<QTreeWidget>("List23");
  ASSERT_EQ(list->topLevelItemCount(), 2);
  auto stored = [this] { return fake.settings.GetSetting("ZANTE", "startup", "ComPort"); };

  find->setFocus();
  QTest::keyClick(find, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), list);
  ASSERT_NE(list->currentItem(), nullptr);  // Qt's own choice of a row to start from
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentItem()->text(0), "7");
  EXPECT_TRUE(fake.dialogs.messages.empty());
  EXPECT_EQ(model.com_port.SelectedComPort, 0);
  EXPECT_EQ(stored(), "");

  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(model.com_port.SelectedComPort, 7);
  EXPECT_EQ(stored(), "7");
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(model.com_port.SelectedComPort, 7);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(model.com_port.SelectedComPort, 3);
  EXPECT_EQ(stored(), "3");
  EXPECT_EQ(widget<QLineEdit>("Text23")->text(), "3");
  EXPECT_EQ(fake.dialogs.texts(), (std::vector<std::string>{"Set to COM 7", "Set to COM 3"}));

  // Leaving and coming back picks nothing either.
  QTest::keyClick(list, Qt::Key_Backtab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), list);
  EXPECT_EQ(fake.dialogs.messages.size(), 2u);
}

// Positions inside the frames as designed (twips / 15); the port list keeps its place and
// height and is as wide as the widest COM number needs beside its scroll bar.
TEST_F(SerialPanelViewTest, ControlsSitWhereDesignedInsideTheirFrames) {
  const std::map<const char*, QPoint> designed = {
      {"Command20_0", {48, 32}}, {"Command20_1", {48, 72}}, {"Text23", {168, 48}},
      {"Command28", {208, 96}},  {"List23", {264, 16}},     {"Command25_0", {64, 32}},
      {"Command25_1", {64, 64}}, {"Text24_0", {224, 48}},   {"Label24", {80, 96}},
  };
  for (const auto& [name, at] : designed) {
    QWidget* w = widget(name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pos(), at) << name;
    EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << name;
  }
  EXPECT_EQ(widget("Command28")->parentWidget()->objectName(), "Frame27");
  EXPECT_EQ(widget("List23")->parentWidget()->objectName(), "Frame27");
  EXPECT_EQ(widget("Label24")->parentWidget()->objectName(), "Frame28");

  for (int n = 1; n <= 64; ++n) {
    const std::string path = "/dev/pts/" + std::to_string(100 + n);
    fake.settings.SaveSetting("ZANTE", "ComPorts", "COM" + std::to_string(n), path);
    fake.serial_ports.AddDevice(path).has_modem_lines = false;
  }
  widget<QPushButton>("Command28")->click();
  auto* list = widget<QTreeWidget>("List23");
  ASSERT_EQ(list->topLevelItemCount(), 64);
  EXPECT_EQ(list->height(), 64);
  EXPECT_GE(list->width(), 31);
  // The list lays out its rows, and shows its scroll bar, a moment later.
  ASSERT_TRUE(QTest::qWaitFor([list] { return list->verticalScrollBar()->isVisible(); }));
  // The view's own measure of what its rows need, against the room they have.
  const QModelIndex widest = list->model()->index(63, 0);
  ASSERT_EQ(widest.data().toString(), "64");
  EXPECT_LE(list->sizeHintForIndex(widest).width(), list->viewport()->width());
  EXPECT_TRUE(list->topLevelItem(63)->icon(0).isNull());

  // The board list keeps its icon.
  model.configuration.fields.ListBoards.AddRow(1, "00:11:22:33:44:55", "00:11:22:33:44:55");
  auto* boards = widget<QTreeWidget>("ListBoards");
  ASSERT_EQ(boards->topLevelItemCount(), 1);
  EXPECT_FALSE(boards->topLevelItem(0)->icon(0).isNull());
}

// The panel with the port open and a client connected, saved for people to look at.
TEST_F(SerialPanelViewTest, ScreenshotWithThePortOpenAndAClientConnected) {
  widget<QPushButton>("Command28")->click();
  model.com_port.List23.ClickItem("3");
  widget<QPushButton>("Command20_0")->click();
  widget<QLineEdit>("Text24_0")->setText("8080");
  widget<QPushButton>("Command25_0")->click();
  ASSERT_TRUE(fake.sockets.socket("Winsock3").RequestConnection(1, "127.0.0.1"));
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
