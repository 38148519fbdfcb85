#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUdpSocket>
#include <memory>
#include <vector>

#include "e2e_support.h"
#include "qt_test_support.h"

namespace lanthorn::testing {
namespace {

// A program stub that writes the arguments it was started with, one a line, to a file.
class RecordingStub {
 public:
  RecordingStub() {
    QFile script(dir_.filePath("stub.sh"));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString path() const { return dir_.filePath("stub.sh"); }
  // The arguments once the stub has run; nothing if it has not within a few seconds.
  std::optional<QStringList> arguments() const {
    QFile args(path() + ".args");
    if (!WaitFor([&args] { return args.exists() && args.size() > 0; }, 5000)) return std::nullopt;
    args.open(QIODevice::ReadOnly);
    QStringList lines = QString::fromUtf8(args.readAll()).split('\n');
    lines.removeLast();
    return lines;
  }

 private:
  QTemporaryDir dir_;
};

// TCP servers on loopback addresses of this namespace.
// True when some pixel of the image is close to pure blue, as the listed entries are drawn.
bool HasBlueText(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.blue() > 200 && c.red() < 60 && c.green() < 60) return true;
    }
  }
  return false;
}

class NetworkToolsE2eTest : public ::testing::Test {
 protected:
  ServerScan& scan() { return app.model().server_scan; }
  void ShowPanel(int n) { app.model().TabStrip1.ClickTab(n); }
  void TypeAddress(const char* address) {
    auto* box = app.widget<QLineEdit>("Text3_0");
    box->setFocus();
    QTest::keyClicks(box, address);
  }
  void tick(std::initializer_list<int> boxes) {
    for (int i = 0; i < 5; ++i) {
      auto* box = app.widget<QCheckBox>(("Check1_" + std::to_string(i)).c_str());
      box->setChecked(std::find(boxes.begin(), boxes.end(), i) != boxes.end());
    }
  }

  RunningApp app;
  ModalDriver driver;
};

TEST_F(NetworkToolsE2eTest, ScanOfLoopbackListsExactlyTheListenersByPortThenHost) {
  TcpListeners listeners;
  ASSERT_TRUE(listeners.add("127.0.0.9", 8000));
  ASSERT_TRUE(listeners.add("127.0.0.200", 80));
  ASSERT_TRUE(listeners.add("127.0.0.3", 8000));
  ASSERT_TRUE(listeners.add("127.0.0.7", 8080));
  ASSERT_TRUE(listeners.add("127.0.0.8", 8001));  // port not ticked
  ShowPanel(7);
  tick({0, 1, 4});
  TypeAddress("127.0.0.1");
  app.click("Command6");  // returns when the scan has ended

  EXPECT_EQ(scan().Text1.text(),
            "127.0.0.200:80\r\n127.0.0.3:8000\r\n127.0.0.9:8000\r\n127.0.0.7:8080\r\n");
  EXPECT_EQ(scan().Frame4.caption(), "Done Search");
  EXPECT_EQ(scan().Label2.caption(), "Double click IP address to open in browser");
  EXPECT_TRUE(driver.seen.empty());  // host 255 and the refusing hosts leave no line

  const QImage shot = app.screenshot();
  KeepScreenshot(shot, "network_panel_results");
  EXPECT_EQ(shot.width(), 9350 / 15);
  auto* results = app.widget<QTextEdit>("Text1");
  EXPECT_TRUE(HasBlueText(results->grab().toImage()));
  EXPECT_EQ(results->toPlainText(),
            "127.0.0.200:80\n127.0.0.3:8000\n127.0.0.9:8000\n127.0.0.7:8080\n");

  // A double click on an entry hands the whole entry to $BROWSER, as its one argument.
  RecordingStub browser;
  qputenv("BROWSER", browser.path().toLocal8Bit());
  const int at = results->toPlainText().indexOf("127.0.0.3:8000") + 9;
  QTextCursor cursor(results->document());
  cursor.setPosition(at);
  QTest::mouseDClick(results->viewport(), Qt::LeftButton, Qt::NoModifier,
                     results->cursorRect(cursor).center());
  qunsetenv("BROWSER");
  EXPECT_EQ(browser.arguments(), QStringList{"127.0.0.3:8000"});
}

TEST_F(NetworkToolsE2eTest, SecondClickStopsAScanOfSilentHosts) {
  // On the private LAN every other host of 10.77.0.0/24 is absent: connects stay pending.
  TcpListeners listeners;
  ASSERT_TRUE(listeners.add("10.77.0.1", 80));
  ShowPanel(7);
  tick({0, 1, 2, 3, 4});  // 1275 probes, more than a few budgets' worth
  TypeAddress("10.77.0.1");
  std::vector<std::string> progress;
  scan().Frame4.changed.connect([&] { progress.push_back(scan().Frame4.caption()); });
  QTimer::singleShot(300, [this] { app.click("Command6"); });
  app.click("Command6");

  EXPECT_EQ(scan().Text1.text(), "10.77.0.1:80\r\n");
  EXPECT_EQ(scan().Command6.caption(), "Search");
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.back(), "Done Search");
  EXPECT_LT(progress.size(), 1u + 5u * 255u + 1u);  // stopped before the sweep's end
}

TEST_F(NetworkToolsE2eTest, OtherPortThatIsNoNumberIsReported) {
  ShowPanel(7);
  tick({4});
  auto* other = app.widget<QLineEdit>("Text4");
  other->selectAll();
  QTest::keyClicks(other, "http");
  TypeAddress("127.0.0.1");
  app.click("Command6");
  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].text, "Improper port number");
  EXPECT_EQ(driver.seen[0].title, "Lanthorn Configurator");
  EXPECT_EQ(scan().Text1.text(), "");
  EXPECT_EQ(scan().Frame4.caption(), "Done Search");
}

TEST_F(NetworkToolsE2eTest, AnnouncementsAtTheLengthEdgesAndAScreenshotOfTheList) {
  ShowPanel(2);
  app.click("Command5");
  ASSERT_EQ(app.model().wifi_listener.Command5.caption(), "Stop Search");
  auto send = [](const char* from, int size, quint16 port) {
    QUdpSocket sender;
    EXPECT_TRUE(sender.bind(QHostAddress(QString::fromLatin1(from)), 0));
    QByteArray datagram(size, 'x');
    if (size >= 10) {
      datagram[8] = static_cast<char>(port >> 8);
      datagram[9] = static_cast<char>(port & 0xFF);
    }
    sender.writeDatagram(datagram, QHostAddress::LocalHost, 55555);
  };
  send("127.0.0.5", 11, 81);
  send("127.0.0.6", 12, 80);
  send("127.0.0.7", 163, 82);
  send("127.0.0.8", 164, 8080);
  send("127.0.0.6", 12, 80);
  send("127.0.0.66", 12, 80);
  send("127.0.0.9", 0, 0);
  send("127.0.0.10", 1500, 8000);
  const std::string& text = app.model().wifi_listener.Text2.text();
  ASSERT_TRUE(WaitFor([&text] { return text.find("127.0.0.10:") != std::string::npos; }, 5000));
  EXPECT_EQ(text, "127.0.0.6:80\r\n127.0.0.8:8080\r\n127.0.0.66:80\r\n127.0.0.10:8000\r\n");

  const QImage shot = app.screenshot();
  KeepScreenshot(shot, "wifi_panel_results");
  EXPECT_EQ(shot.width(), 9350 / 15);
  EXPECT_EQ(app.widget<QTextEdit>("Text2")->toPlainText(),
            "127.0.0.6:80\n127.0.0.8:8080\n127.0.0.66:80\n127.0.0.10:8000\n");
  EXPECT_EQ(app.model().wifi_listener.Label7.caption(),
            "Double click IP address to open in browser");
}

TEST_F(NetworkToolsE2eTest, ListenerPortHeldByAnotherProgramIsReported) {
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 55555, QAbstractSocket::DontShareAddress));
  ShowPanel(2);
  app.click("Command5");
  ASSERT_TRUE(WaitFor([this] { return !driver.seen.empty(); }, 3000));
  EXPECT_EQ(driver.seen[0].text, "UDP port 55555 is in use by another program.");
  EXPECT_EQ(driver.seen[0].title, "Lanthorn Configurator");
  EXPECT_EQ(app.model().wifi_listener.Command5.caption(), "Search");
}

TEST_F(NetworkToolsE2eTest, LookupStartsTheTerminalWithTheAddressListing) {
  RecordingStub terminal;
  qputenv("TERMINAL", terminal.path().toLocal8Bit());
  ShowPanel(7);
  app.click("Command7");
  qunsetenv("TERMINAL");
  EXPECT_EQ(terminal.arguments(),
            (QStringList{"-e", "sh", "-c", "ip address; ip route; exec \"${SHELL:-sh}\""}));
  EXPECT_TRUE(driver.seen.empty());
}

}  // namespace
}  // namespace lanthorn::testing
