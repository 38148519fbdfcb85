// A PC with two interfaces on one network (--two-interfaces): lan0 10.77.0.1/24 and lan2
// 10.77.0.2/24, and beyond both, on the far side, one module at 10.77.0.100.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "e2e_support.h"

namespace lanthorn::testing {
namespace {

const QString kPcAddresses[] = {"10.77.0.1", "10.77.0.2"};
const QString kInterfaceOf[] = {"lan0", "lan2"};

class TwoInterfacesE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_path = dir.filePath("module.bin");
    QFile file(image_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, '\x5A'));
    file.close();
    TestRecord module = TestRecord::WithMac(0x31);
    module.local_ip = {10, 77, 0, 100};
    mac = QString::fromStdString(module.MacText());
    const QString scenario = dir.filePath("scenario.json");
    QFile scenario_file(scenario);
    ASSERT_TRUE(scenario_file.open(QIODevice::WriteOnly));
    scenario_file.write(
        QJsonDocument(QJsonObject{{"modules", ScenarioModules({module})}}).toJson());
    scenario_file.close();
    sim = std::make_unique<Boardsim>();
    sim->StartOnFarSide({"10.77.0.100"}, {"--scenario", scenario, "--expect-firmware", image_path});
    ASSERT_TRUE(
        WaitFor([this] { return sim->ready() || sim->process().state() == QProcess::NotRunning; }));
    ASSERT_TRUE(sim->ready()) << sim->Output();

    app.click("Command1");
    auto* list = app.widget<QTreeWidget>("ListBoards");
    ASSERT_TRUE(WaitFor([list] { return list->topLevelItemCount() == 1; }, 3000));
    ASSERT_EQ(app.widget<QLineEdit>("txtIP")->text(), "10.77.0.100");
    // FIND went out of both interfaces, and the module answered each.
    for (const QString& pc : kPcAddresses) {
      ASSERT_TRUE(WaitFor([&] {
        return sim->CountLinesStartingWith("sent IMIN " + mac + " to " + pc + ":5001") == 1;
      })) << sim->Output();
      EXPECT_EQ(sim->CountLinesStartingWith("received FIND from " + pc + ":5001"), 1);
    }
  }

  // Which of the two interfaces the configurator kept for the module: the one its first
  // answer came in on, as the system named it.
  int KeptInterface() {
    const auto& heard = app.model().boards.board_interfaces;
    const auto it = heard.find(mac.toStdString());
    if (it == heard.end()) return -1;
    for (int i = 0; i < 2; ++i) {
      if (it->second.name == kInterfaceOf[i].toStdString()) return i;
    }
    return -1;
  }

  // Counts the requests of a kind that reach the module, once the time in which a second
  // copy would have come is over.
  int ArrivedOnce(const QString& tag) {
    const QString start = "received " + tag + " for " + mac;
    EXPECT_TRUE(WaitFor([&] { return sim->CountLinesStartingWith(start) >= 1; })) << sim->Output();
    WaitFor([&] { return sim->CountLinesStartingWith(start) > 1; }, 500);
    return sim->CountLinesStartingWith(start);
  }

  std::string SenderOf(const QString& tag) const {
    for (const QString& line : sim->lines()) {
      if (line.startsWith("received " + tag + " for " + mac)) {
        return line.section(" from ", 1).section(':', 0, 0).toStdString();
      }
    }
    return {};
  }

  void upload() {
    files.path = image_path;
    app.view().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.view()));
    QLineEdit* box = app.widget<QLineEdit>("txtIP");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_U, Qt::ControlModifier);  // returns when the upload is over
    EXPECT_EQ(files.dialogs, 1);
  }

  QTemporaryDir dir;
  QString image_path;
  QString mac;
  std::unique_ptr<Boardsim> sim;
  RunningApp app;
  ModalDriver driver;
  FileDialogDriver files;
};

TEST_F(TwoInterfacesE2eTest, SaveAndUploadReachTheModuleOnce_ByTheInterfaceItAnsweredOn) {
  const int kept = KeptInterface();
  ASSERT_NE(kept, -1) << sim->Output();

  app.click("Command2");
  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].text.toStdString(), "Saved Successfuly");
  EXPECT_EQ(ArrivedOnce("SETT"), 1);
  EXPECT_EQ(SenderOf("SETT"), kPcAddresses[kept].toStdString());

  upload();
  ASSERT_EQ(driver.seen.size(), 2u);
  EXPECT_EQ(driver.seen[1].text.toStdString(), "Complete uploading");
  EXPECT_EQ(ArrivedOnce("FIRS"), 1);
  EXPECT_EQ(SenderOf("FIRS"), kPcAddresses[kept].toStdString());
  EXPECT_TRUE(WaitFor([this] {
    return sim->CountLinesStartingWith("firmware ok 3000 bytes") == 1;
  })) << sim->Output();
}

TEST_F(TwoInterfacesE2eTest, WhenThatInterfaceLeavesTheNetwork_TheSaveStillReachesTheModule) {
  const int kept = KeptInterface();
  ASSERT_NE(kept, -1) << sim->Output();
  // As when the WiFi drops: the interface loses its address.
  ASSERT_EQ(QProcess::execute(
                "ip", {"addr", "del", kPcAddresses[kept] + "/24", "dev", kInterfaceOf[kept]}),
            0);

  app.click("Command2");
  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].text.toStdString(), "Saved Successfuly");
  EXPECT_EQ(ArrivedOnce("SETT"), 1);
  EXPECT_EQ(SenderOf("SETT"), kPcAddresses[1 - kept].toStdString());
}

}  // namespace
}  // namespace lanthorn::testing
