// The Modules window's address plan through the real window, against boardsim's modules on
// the private LAN, three of them on one default address.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "e2e_support.h"

namespace lanthorn::testing {
namespace {

constexpr int kStatusColumn = static_cast<int>(kModuleColumnCount);

// The SETT a module gets for `record`, laid out independently of the program's codec.
QString ExpectedSettHex(TestRecord record) {
  record.connected = 0;
  record.save_marker = 1;
  record.trailer = {0x40, 0x40, 0x40};
  const Bytes bytes = record.bytes();
  QByteArray message("SETT");
  message.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return QString::fromLatin1(message.toHex().toUpper());
}

class ModulesBatchE2eTest : public ::testing::Test {
 protected:
  ModulesBatchE2eTest() {
    // Out of the box: one and the same address.
    for (TestRecord* r : {&a, &b, &c}) r->local_ip = {10, 77, 0, 10};
    sim = std::make_unique<Boardsim>(std::vector<TestRecord>{a, b, c});
  }
  void SetUp() override { ASSERT_TRUE(sim->ready()) << sim->lines().join('\n').toStdString(); }

  QTableView* table() { return app.view().ModulesWindow().findChild<QTableView*>("tblModules"); }
  void SearchAndSelectAll() {
    app.click("Command1");
    ASSERT_TRUE(WaitFor([this] { return table()->model()->rowCount() == 3; }, 3000));
    app.model().modules.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.view().ModulesWindow()));
    // By MAC, so that the plan's order is known.
    QHeaderView* header = table()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(table()->selectionModel()->selectedRows().size(), 3);
  }
  QString cell(int row, int column) {
    return table()->model()->index(row, column).data().toString();
  }
  QStringList SettLines() {
    QStringList lines;
    for (const QString& line : sim->lines()) {
      if (line.startsWith("received SETT for ")) lines << line;
    }
    return lines;
  }
  void ClickAssign() {
    auto* assign = app.view().ModulesWindow().findChild<QPushButton*>("cmdAssign");
    ASSERT_NE(assign, nullptr);
    ASSERT_TRUE(assign->isEnabled());
    QTest::mouseClick(assign, Qt::LeftButton);  // returns once the dialogs are answered
  }

  TestRecord a = TestRecord::WithMac(0x21);
  TestRecord b = TestRecord::WithMac(0x22);
  TestRecord c = TestRecord::WithMac(0x23);
  std::unique_ptr<Boardsim> sim;
  RunningApp app;
  ModalDriver driver;
  TextsDialogDriver form;
};

TEST_F(ModulesBatchE2eTest, AnAddressPlanGivesThreeModulesOnOneAddressTheirOwn) {
  SearchAndSelectAll();
  driver.yes = true;
  form.texts = {"10.77.0.60", "", ""};
  ClickAssign();
  ASSERT_EQ(form.dialogs, 1);
  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_TRUE(driver.seen[0].text.startsWith("Each module gets one write, in this order:"))
      << driver.seen[0].text.toStdString();
  ASSERT_TRUE(WaitFor([this] { return !app.model().modules.batches.busy(); }, 5000));

  const QStringList sett = SettLines();
  ASSERT_EQ(sett.size(), 3) << sim->Output();
  std::uint8_t host = 60;
  for (TestRecord* r : {&a, &b, &c}) {
    SCOPED_TRACE(r->MacText());
    TestRecord expected = *r;
    expected.local_ip = {10, 77, 0, host++};
    const QString mac = QString::fromStdString(r->MacText());
    QStringList mine = sett.filter("received SETT for " + mac);
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].section(": ", 1).toStdString(), ExpectedSettHex(expected).toStdString());
  }
  for (int row = 0; row < 3; ++row) EXPECT_EQ(cell(row, kStatusColumn), "Saved") << row;
  EXPECT_EQ(cell(0, 1), "10.77.0.60");
  EXPECT_EQ(cell(2, 1), "10.77.0.62");
  KeepScreenshot(app.view().ModulesWindow().grab().toImage(), "modules_addresses");

  // A new search finds each module on its new address.
  app.click("Command1");
  ASSERT_TRUE(WaitFor([this] { return table()->model()->rowCount() == 3; }, 3000));
  QTest::qWait(300);
  QStringList found;
  for (int row = 0; row < 3; ++row) found << cell(row, 0) + " " + cell(row, 1);
  EXPECT_EQ(found.join(", ").toStdString(), a.MacText() + " 10.77.0.60, " + b.MacText() +
                                                " 10.77.0.61, " + c.MacText() + " 10.77.0.62");
}

TEST_F(ModulesBatchE2eTest, ARefusedPlanSaysWhyAndSendsNothing) {
  SearchAndSelectAll();
  driver.yes = true;
  form.texts = {"10.77.0.1", "", ""};  // this PC's address on the private LAN
  ClickAssign();
  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].text.toStdString(),
            "The plan is refused: 10.77.0.1 is this PC's address.\nNothing was sent.");
  QTest::qWait(1500);
  EXPECT_TRUE(SettLines().isEmpty()) << sim->Output();
  EXPECT_FALSE(app.model().modules.batches.busy());
  for (int row = 0; row < 3; ++row) EXPECT_EQ(cell(row, kStatusColumn), "") << row;
}

}  // namespace
}  // namespace lanthorn::testing
