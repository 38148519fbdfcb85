// The PC with two network cards of the private LAN (--second-segment): lan0 10.77.0.1/24
// and lan1 10.78.0.1/24, one boardsim on each.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "e2e_support.h"
#include "protocol/module_reachability.h"

namespace lanthorn::testing {
namespace {

TestRecord Module(std::uint8_t last_mac_byte, Address local_ip) {
  TestRecord record = TestRecord::WithMac(last_mac_byte);
  record.local_ip = local_ip;
  return record;
}

class NetworksE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(first->ready()) << first->lines().join('\n').toStdString();
    ASSERT_TRUE(second->ready()) << second->lines().join('\n').toStdString();
  }
  QTreeWidget* list() { return app.widget<QTreeWidget>("ListBoards"); }
  QStringList rows() {
    QStringList texts;
    for (int i = 0; i < list()->topLevelItemCount(); ++i) texts << list()->topLevelItem(i)->text(0);
    return texts;
  }
  void search(int expected_rows) {
    app.click("Command1");
    ASSERT_TRUE(WaitFor([&] { return list()->topLevelItemCount() == expected_rows; }, 3000))
        << rows().join(' ').toStdString();
  }

  const TestRecord on_first = Module(0x01, {10, 77, 0, 21});
  const TestRecord on_second = Module(0x02, {10, 78, 0, 22});
  const TestRecord elsewhere = Module(0x03, {192, 168, 1, 50});  // answers on lan1
  std::unique_ptr<Boardsim> first = std::make_unique<Boardsim>(std::vector<TestRecord>{on_first},
                                                               QStringList{"--interface", "lan0"});
  std::unique_ptr<Boardsim> second =
      std::make_unique<Boardsim>(std::vector<TestRecord>{on_second, elsewhere},
                                 QStringList{"--interface", "lan1", "--firmware-port", "1471"});
  RunningApp app;
  ModalDriver driver;
};

TEST_F(NetworksE2eTest, ModulesOfBothNetworksAreListedAndTheSecondNetworksModuleSaves) {
  search(3);
  const QString first_mac = QString::fromStdString(on_first.MacText());
  const QString second_mac = QString::fromStdString(on_second.MacText());
  EXPECT_TRUE(rows().contains(first_mac));
  EXPECT_TRUE(rows().contains(second_mac));
  // Each boardsim heard exactly one FIND: one went out of each interface.
  EXPECT_EQ(first->CountLinesStartingWith("received FIND from 10.77.0.1:5001"), 1);
  EXPECT_EQ(second->CountLinesStartingWith("received FIND from 10.78.0.1:5001"), 1);

  QTreeWidgetItem* row = list()->findItems(second_mac, Qt::MatchExactly).value(0);
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(row).center());
  EXPECT_EQ(app.widget<QLineEdit>("txtIP")->text(), "10.78.0.22");
  app.click("Command2");  // returns once the status window is closed

  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].kind, "status");
  EXPECT_EQ(driver.seen[0].text, "Saved Successfuly");
  // Unlike FIND, the SETT went out of lan1 alone, where the module's answer came in.
  EXPECT_EQ(second->CountLinesStartingWith("received SETT for " + second_mac), 1);
  EXPECT_EQ(second->CountLinesStartingWith("stored SETT record for " + second_mac), 1);
  EXPECT_EQ(first->CountLinesStartingWith("received SETT"), 0);
}

TEST_F(NetworksE2eTest, OnlyTheModuleOutsideEveryNetworkIsFlagged) {
  search(3);
  for (int i = 0; i < list()->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list()->topLevelItem(i);
    const bool outside = item->text(0) == QString::fromStdString(elsewhere.MacText());
    SCOPED_TRACE(item->text(0).toStdString());
    EXPECT_EQ(item->toolTip(0), outside ? QString(kUnreachableModule) : QString());
    // What a screen reader is told about the row.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list());
    ASSERT_NE(view, nullptr);
    QString description;
    for (int child = 0; child < view->childCount(); ++child) {
      QAccessibleInterface* cell = view->child(child);
      if (cell != nullptr && cell->text(QAccessible::Name) == item->text(0)) {
        description = cell->text(QAccessible::Description);
      }
    }
    EXPECT_EQ(description, outside ? QString(kUnreachableModule) : QString());
  }
  KeepScreenshot(app.screenshot(), "board_list_unreachable_module");
}

}  // namespace
}  // namespace lanthorn::testing
