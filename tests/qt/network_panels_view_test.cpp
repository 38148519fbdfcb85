#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <map>
#include <vector>

#include "app/main_window.h"
#include "fake_platform.h"
#include "fake_status_window.h"
#include "ui/main_window_view.h"
#include "view_test_support.h"

namespace lanthorn::ui {
namespace {

using testing::FakePlatform;
using testing::FakeStatusWindows;

class NetworkPanelsViewTest : public MainWindowViewFixture {
 protected:
  NetworkPanelsViewTest() { show(); }

  // The model offset of the middle of `entry` in a result box, as a double click there gives.
  void DoubleClickOn(QTextEdit* box, const QString& entry) {
    const int at = box->toPlainText().indexOf(entry);
    ASSERT_GE(at, 0);
    QTextCursor cursor(box->document());
    cursor.setPosition(at + entry.size() / 2);
    const QPoint point = box->cursorRect(cursor).center();
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  }
};

TEST_F(NetworkPanelsViewTest, EveryControlOfPanels2And7HasItsWidgetAndSpokenName) {
  ServerScan& s = model.server_scan;
  WifiListener& w = model.wifi_listener;
  for (const Control* control :
       std::vector<const Control*>{&w.Frame5, &w.Label7, &w.Text2, &w.Command5, &s.Frame4,
                                   &s.Label2, &s.Text1, &s.Frame6, &s.Text4, &s.Label8, &s.Command6,
                                   &s.Label26, &s.Text3_0, &model.address_lookup.Command7}) {
    EXPECT_NE(view.findChild<QWidget*>(QString::fromStdString(control->name())), nullptr)
        << control->name();
  }
  const std::map<const char*, QString> expected = {
      {"Text2", "WiFi modules found"},
      {"Command5", "Search"},
      {"Text1", "Servers found"},
      {"Frame6", "Ports"},
      {"Check1_0", "80"},
      {"Check1_1", "8000"},
      {"Check1_2", "8001"},
      {"Check1_3", "8002"},
      {"Check1_4", "Other"},
      {"Text4", "Other"},
      {"Command6", "Search"},
      {"Text3_0", "Enter PC or Gateway IP Address"},
      {"Command7", "Lookup IP My IP"},
      {"Label7", "Search ZANTE WiFi"},
      {"Label2", "Search Available Servers on Network"}};
  for (const auto& [name, spoken] : expected) {
    if (QWidget* found = widget(name)) {
      EXPECT_EQ(SpokenName(found), spoken) << name;
    }
  }
  EXPECT_NE(widget("Image1"), nullptr);
  EXPECT_NE(widget("Image2"), nullptr);
  EXPECT_TRUE(widget<QCheckBox>("Check1_0")->isChecked());
}

TEST_F(NetworkPanelsViewTest, LookupButtonSitsUnderTheAddressBox) {
  model.TabStrip1.ClickTab(7);
  QWidget* box = widget("Text3_0");
  QWidget* button = widget("Command7");
  EXPECT_EQ(button->x(), box->x());
  EXPECT_EQ(button->width(), box->width());
  EXPECT_GT(button->y(), box->y() + box->height() - 1);
}

// The lookup button's white shows in the picture itself, not only in the model; the
// address box has its Calibri 11.25 pt bold.
TEST_F(NetworkPanelsViewTest, LookupButtonShowsWhiteAndTheAddressBoxItsFont) {
  model.TabStrip1.ClickTab(7);
  const QFont font = widget("Text3_0")->font();
  EXPECT_EQ(font.family(), "Calibri");
  EXPECT_EQ(font.pointSizeF(), 11.25);
  EXPECT_TRUE(font.bold());

  QWidget* button = widget("Command7");
  const QImage shot = view.grab().toImage();
  ASSERT_TRUE(QDir().mkpath(SCREENSHOT_DIR));
  ASSERT_TRUE(shot.save(QString(SCREENSHOT_DIR) + "/network_panel.png"));
  // Left and right of the caption, inside the border.
  const qreal scale = shot.devicePixelRatio();
  for (const QPoint& at :
       {QPoint(6, button->height() / 2), QPoint(button->width() - 7, button->height() / 2)}) {
    EXPECT_EQ(shot.pixelColor(button->mapTo(&view, at) * scale), QColor(Qt::white)) << at.x();
  }
}

TEST_F(NetworkPanelsViewTest, TabOrderOfPanel7FollowsTheReadingOrder) {
  model.TabStrip1.ClickTab(7);
  const QStringList reading_order = {"Text1",    "Check1_0", "Check1_1", "Check1_2", "Check1_3",
                                     "Check1_4", "Text4",    "Command6", "Text3_0",  "Command7"};
  QWidget* first = widget("Text1");
  QStringList walked;
  QWidget* w = first;
  do {
    if (w->isVisibleTo(&view) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        w->window() == &view && w->objectName() != "TabStrip1" && w->objectName() != "Command3") {
      walked << w->objectName();
    }
    w = w->nextInFocusChain();
  } while (w != first && walked.size() < 100);
  EXPECT_EQ(walked.join(' ').toStdString(), reading_order.join(' ').toStdString());
}

TEST_F(NetworkPanelsViewTest, EntriesOpenWholeByDoubleClickAndByEnter) {
  model.TabStrip1.ClickTab(7);
  model.server_scan.Text1.AppendText("10.0.0.3:80\r\n192.168.1.20:8000\r\n");
  auto* box = widget<QTextEdit>("Text1");
  ASSERT_EQ(box->toPlainText(), "10.0.0.3:80\n192.168.1.20:8000\n");
  DoubleClickOn(box, "192.168.1.20:8000");
  ASSERT_EQ(fake.shell.starts.size(), 1u);
  EXPECT_EQ(fake.shell.starts[0].arguments, std::vector<std::string>{"192.168.1.20:8000"});

  // From the keyboard: the caret on the first entry, then Enter.
  box->setFocus();
  QTextCursor caret(box->document());
  caret.setPosition(4);
  box->setTextCursor(caret);
  QTest::keyClick(box, Qt::Key_Return);
  ASSERT_EQ(fake.shell.starts.size(), 2u);
  EXPECT_EQ(fake.shell.starts[1].arguments, std::vector<std::string>{"10.0.0.3:80"});
  EXPECT_EQ(model.server_scan.Text1.text(), "10.0.0.3:80\r\n192.168.1.20:8000\r\n");

  model.TabStrip1.ClickTab(2);
  model.wifi_listener.Text2.AppendText("10.0.0.5:8080\r\n");
  auto* list = widget<QTextEdit>("Text2");
  DoubleClickOn(list, "10.0.0.5:8080");
  ASSERT_EQ(fake.shell.starts.size(), 3u);
  EXPECT_EQ(fake.shell.starts[2].arguments, std::vector<std::string>{"10.0.0.5:8080"});
}

TEST_F(NetworkPanelsViewTest, ResultBoxFollowsAppendsAndClearsAndKeepsTheUsersSelection) {
  model.TabStrip1.ClickTab(2);
  TextBox& text = model.wifi_listener.Text2;
  auto* list = widget<QTextEdit>("Text2");
  text.AppendText("10.0.0.1:80\r\n");
  QTextCursor selection(list->document());
  selection.setPosition(0);
  selection.setPosition(4, QTextCursor::KeepAnchor);
  list->setTextCursor(selection);
  for (int i = 2; i <= 50; ++i) text.AppendText("10.0.0." + std::to_string(i) + ":80\r\n");
  EXPECT_EQ(list->document()->blockCount(), 51);  // 50 lines and the empty one after
  EXPECT_EQ(list->textCursor().selectedText(), "10.0");
  text.SetText("");
  EXPECT_EQ(list->toPlainText(), "");
  text.AppendText("10.0.0.9:80\r\n");
  EXPECT_EQ(list->toPlainText(), "10.0.0.9:80\n");
}

// The settings page's address box answers a double click with a plain box and opens
// nothing.
TEST_F(NetworkPanelsViewTest, DoubleClickOnTheModuleAddressOnlySaysSo) {
  model.configuration.fields.txtIP.SetText("192.168.1.77");
  QTest::mouseDClick(widget<QLineEdit>("txtIP"), Qt::LeftButton);
  ASSERT_EQ(fake.dialogs.messages.size(), 1u);
  const MessageBoxRequest& box = fake.dialogs.messages[0];
  EXPECT_EQ(box.text, "double click");
  EXPECT_EQ(box.title, "Lanthorn Configurator");
  EXPECT_EQ(box.icon, MessageIcon::kNone);
  EXPECT_EQ(box.buttons, MessageButtons::kOk);
  EXPECT_TRUE(fake.shell.starts.empty());
}

TEST_F(NetworkPanelsViewTest, Label25OpensTheBrowserFromTheKeyboardToo) {
  SettingsFields& f = model.configuration.fields;
  f.txtIP.SetText("192.168.1.77");
  f.Label25.SetVisible(true);
  auto* label = widget<QLabel>("Label25");
  EXPECT_NE(label->focusPolicy() & Qt::TabFocus, 0);
  EXPECT_EQ(SpokenName(label), "Double Click To Connect With Browser");
  label->setFocus();
  QTest::keyClick(label, Qt::Key_Return);
  QTest::mouseDClick(label, Qt::LeftButton);
  ASSERT_EQ(fake.shell.starts.size(), 2u);
  for (const auto& start : fake.shell.starts) {
    EXPECT_EQ(start.arguments, std::vector<std::string>{"192.168.1.77"});
  }
}

}  // namespace
}  // namespace lanthorn::ui
