#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "e2e_support.h"

namespace lanthorn::testing {
namespace {

// Counts every open or read of one file from the moment it is armed.
class FileReads {
 public:
  FileReads() : fd_(inotify_init1(IN_NONBLOCK)) {}
  ~FileReads() { close(fd_); }
  void arm(const QString& path) {
    inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
  }
  int count() const {
    int events = 0;
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* p = buffer; p < buffer + n;) {
        auto* event = reinterpret_cast<inotify_event*>(p);
        ++events;
        p += sizeof(inotify_event) + event->len;
      }
    }
    return events;
  }

 private:
  int fd_;
};

QByteArray Image(int size) {
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 256) & 0xFF);
  return bytes;
}

// One module on the LAN's own address, so that its port 1470 is boardsim's.
class UploadE2eTest : public ::testing::Test {
 protected:
  void start(const QStringList& faults, int size = 3000) {
    image_path = dir.filePath("module.bin");
    QFile file(image_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Image(size));
    file.close();
    QStringList arguments{"--expect-firmware", image_path};
    for (const QString& fault : faults) arguments << "--fault" << fault;
    TestRecord module = TestRecord::WithMac(0x21);
    module.local_ip = {10, 77, 0, 1};
    sim = std::make_unique<Boardsim>(std::vector<TestRecord>{module}, arguments);
    ASSERT_TRUE(sim->ready()) << sim->lines().join('\n').toStdString();

    app.click("Command1");
    auto* list = app.widget<QTreeWidget>("ListBoards");
    ASSERT_TRUE(WaitFor([list] { return list->topLevelItemCount() == 1; }, 3000));
    ASSERT_EQ(app.widget<QLineEdit>("txtIP")->text(), "10.77.0.1");
  }

  // Ctrl+U with the focus in a text box, as a user would press it; returns once the
  // upload (and its status window) is over.
  void PressCtrlU() {
    app.view().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.view()));
    QLineEdit* box = app.widget<QLineEdit>("txtIP");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_U, Qt::ControlModifier);
  }

  std::vector<QString> StatusTexts() const {
    std::vector<QString> texts;
    for (const ModalSeen& seen : driver.seen) texts.push_back(seen.kind + ": " + seen.text);
    return texts;
  }

  QTemporaryDir dir;
  QString image_path;
  std::unique_ptr<Boardsim> sim;
  RunningApp app;
  ModalDriver driver;
  FileDialogDriver files;
  FileReads reads;
};

TEST_F(UploadE2eTest, ImageArrivesByteForByteAndCompletes) {
  start({});
  files.path = image_path;
  files.accepted = [this] { reads.arm(image_path); };
  PressCtrlU();
  EXPECT_EQ(files.dialogs, 1);
  EXPECT_EQ(StatusTexts(), std::vector<QString>{"status: Complete uploading"});
  EXPECT_TRUE(WaitFor([this] {
    return sim->CountLinesStartingWith("received FIRS for 02:00:00:00:00:21 (90 bytes)") == 1;
  }));
  EXPECT_TRUE(
      WaitFor([this] { return sim->CountLinesStartingWith("firmware ok 3000 bytes") == 1; }, 2000))
      << sim->lines().join('\n').toStdString();
  EXPECT_EQ(sim->CountLinesStartingWith("chunk "), 3);
  EXPECT_GT(reads.count(), 0);
  EXPECT_TRUE(app.view().isEnabled());
}

TEST_F(UploadE2eTest, RefusedConnectionFailsWithoutReadingTheFile) {
  start({"refuse-firmware"});
  files.path = image_path;
  files.accepted = [this] { reads.arm(image_path); };
  PressCtrlU();
  EXPECT_EQ(StatusTexts(), std::vector<QString>{"status: Fail to upload"});
  EXPECT_TRUE(WaitFor([this] { return sim->CountLinesStartingWith("firmware refused") == 1; }));
  EXPECT_EQ(reads.count(), 0);
}

TEST_F(UploadE2eTest, ConnectionClosedPartWayFails) {
  start({"close-firmware=1500"});
  files.path = image_path;
  PressCtrlU();
  EXPECT_EQ(StatusTexts(), std::vector<QString>{"status: Fail to upload"});
  EXPECT_TRUE(WaitFor([this] {
    return sim->CountLinesStartingWith("firmware closed after 1500 bytes (fault)") == 1;
  })) << sim->lines().join('\n').toStdString();
}

TEST_F(UploadE2eTest, CancelledDialogSendsNothing) {
  start({});
  files.path.clear();
  PressCtrlU();
  EXPECT_EQ(files.dialogs, 1);
  EXPECT_TRUE(driver.seen.empty());
  EXPECT_FALSE(WaitFor([this] { return sim->CountLinesStartingWith("received FIRS") > 0; }, 500));
  EXPECT_EQ(sim->CountLinesStartingWith("firmware connection"), 0);
}

}  // namespace
}  // namespace lanthorn::testing
