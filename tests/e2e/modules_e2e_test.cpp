#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "e2e_support.h"

namespace lanthorn::testing {
namespace {

QString Dotted(const std::array<std::uint8_t, 4>& a) {
  return QString("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}

// The cells a module's row should show, worked out from its record on its own.
QStringList ExpectedCells(const TestRecord& r) {
  const QStringList modes = {"Client", "Mixed", "Server"};
  const QString server = r.dns == 1 ? QString::fromStdString(r.domain) : Dotted(r.server_ip);
  return {QString::fromStdString(r.MacText()),
          Dotted(r.local_ip),
          Dotted(r.subnet),
          Dotted(r.gateway),
          QString::number(r.local_port),
          r.op_mode < 3 ? modes[r.op_mode] : QString::number(r.op_mode),
          server + ":" + QString::number(r.server_port),
          r.dhcp == 1 ? "On" : "Off",
          QString("%1.%2").arg(r.version[0]).arg(r.version[1]),
          r.connected == 1 ? "Connected" : "Not Connected",
          "lan0"};
}

// Five modules of boardsim on the private LAN, two on one address and one on this PC's,
// seen through the Modules window of the running program.
class ModulesE2eTest : public ::testing::Test {
 protected:
  ModulesE2eTest() {
    a.op_mode = 0;
    b.op_mode = 2;
    b.version = {2, 1};
    b.dns = 1;
    b.domain = "plant-7.example";
    b.server_port = 9001;
    c.dhcp = 1;
    c.connected = 0;
    c.version = {1, 12};
    d.op_mode = 3;  // a mode the editor cannot show: its number
    sim = std::make_unique<Boardsim>(std::vector<TestRecord>{a, b, c, d, e});
  }
  void SetUp() override { ASSERT_TRUE(sim->ready()) << sim->lines().join('\n').toStdString(); }

  void SearchAndOpen() {
    app.click("Command1");
    ASSERT_TRUE(WaitFor([this] { return table()->model()->rowCount() == 5; }, 3000));
    QWidget* list = app.widget<QWidget>("ListBoards");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(app.view().ModulesWindow().isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.view().ModulesWindow()));
  }
  QTableView* table() { return app.view().ModulesWindow().findChild<QTableView*>("tblModules"); }
  int RowOf(const TestRecord& r) {
    for (int row = 0; row < table()->model()->rowCount(); ++row) {
      if (cell(row, 0) == QString::fromStdString(r.MacText())) return row;
    }
    return -1;
  }
  QString cell(int row, int column, int role = Qt::DisplayRole) {
    return table()->model()->index(row, column).data(role).toString();
  }
  QStringList RowCells(int row) {
    QStringList cells;
    // The module's own columns; the batch status after them is not the record's.
    for (int column = 0; column < static_cast<int>(kModuleColumnCount); ++column) {
      cells << cell(row, column);
    }
    return cells;
  }
  QString problems(const TestRecord& r) { return cell(RowOf(r), 0, Qt::AccessibleDescriptionRole); }
  QString column(int c) {
    QStringList cells;
    for (int row = 0; row < table()->model()->rowCount(); ++row) cells << cell(row, c);
    return cells.join(' ');
  }

  TestRecord a = TestRecord::OnTestLan(0x0A, 10);
  TestRecord b = TestRecord::OnTestLan(0x0B, 9);
  TestRecord c = TestRecord::OnTestLan(0x0C, 100);
  TestRecord d = TestRecord::OnTestLan(0x0D, 10);  // a's address
  TestRecord e = TestRecord::OnTestLan(0x0E, 1);   // this PC's address on lan0
  std::unique_ptr<Boardsim> sim;
  RunningApp app;
  ModalDriver driver;
};

TEST_F(ModulesE2eTest, RowsShowEachModulesRecordSortByNumberFilterAndFlagProblems) {
  SearchAndOpen();
  for (const TestRecord* r : {&a, &b, &c, &d, &e}) {
    SCOPED_TRACE(r->MacText());
    const int row = RowOf(*r);
    ASSERT_GE(row, 0);
    EXPECT_EQ(RowCells(row).join('|').toStdString(), ExpectedCells(*r).join('|').toStdString());
  }
  const QString mac_a = QString::fromStdString(a.MacText());
  const QString mac_d = QString::fromStdString(d.MacText());
  EXPECT_EQ(problems(a).toStdString(), ("Same address as " + mac_d).toStdString());
  EXPECT_EQ(problems(d).toStdString(), ("Same address as " + mac_a).toStdString());
  EXPECT_EQ(problems(e).toStdString(), "Address of this PC");
  EXPECT_EQ(problems(b), "");
  EXPECT_EQ(cell(RowOf(a), 0, Qt::ToolTipRole), "Same address as " + mac_d);
  auto* counts = app.view().ModulesWindow().findChild<QLabel*>("lblCounts");
  EXPECT_EQ(counts->text().toStdString(), "5 shown, 5 found, 3 with a problem");

  // A click on the Address heading: by number, not by text.
  QHeaderView* header = table()->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  EXPECT_EQ(column(1).toStdString(), "10.77.0.1 10.77.0.9 10.77.0.10 10.77.0.10 10.77.0.100");
  // Firmware: major, then minor as a number (1.5 before 1.12).
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(8) + 5, header->height() / 2));
  EXPECT_EQ(column(8).toStdString(), "1.5 1.5 1.5 1.12 2.1");
  KeepScreenshot(app.view().ModulesWindow().grab().toImage(), "modules");

  auto* filter = app.view().ModulesWindow().findChild<QLineEdit*>("txtFilter");
  filter->setFocus();
  QTest::keyClicks(filter, "PLANT-7");
  EXPECT_EQ(column(0).toStdString(), b.MacText());
  EXPECT_EQ(counts->text().toStdString(), "1 shown, 5 found, 3 with a problem");
  filter->clear();
  EXPECT_EQ(table()->model()->rowCount(), 5);
}

TEST_F(ModulesE2eTest, SavingANewAddressInTheMainWindowClearsBothTwinsFlags) {
  SearchAndOpen();
  ASSERT_EQ(app.model().boards.SelectedBoardKey, a.MacText());
  ASSERT_NE(problems(d), "");
  auto* ip = app.widget<QLineEdit>("txtIP");
  ip->setFocus();
  ip->selectAll();
  QTest::keyClick(ip, Qt::Key_Backspace);
  QTest::keyClicks(ip, "10.77.0.33");
  app.click("Command2");  // returns once the status window is closed
  ASSERT_EQ(driver.seen.size(), 1u);
  ASSERT_EQ(driver.seen[0].text, "Saved Successfuly");

  EXPECT_EQ(cell(RowOf(a), 1), "10.77.0.33");
  EXPECT_EQ(problems(a), "");
  EXPECT_EQ(problems(d), "");
  EXPECT_EQ(problems(e), "Address of this PC");

  // A new search empties the table and fills it again from the answers.
  app.click("Command1");
  ASSERT_TRUE(WaitFor([this] { return table()->model()->rowCount() == 5; }, 3000));
  EXPECT_EQ(table()->model()->rowCount(), 5);
}

TEST_F(ModulesE2eTest, ExportWrittenThroughTheSaveDialogReadsBackFieldByField) {
  SearchAndOpen();
  QTemporaryDir dir;
  FileDialogDriver files;
  files.path = dir.filePath("site.json");
  auto* export_button = app.view().ModulesWindow().findChild<QPushButton*>("cmdExport");
  ASSERT_NE(export_button, nullptr);
  QTest::mouseClick(export_button, Qt::LeftButton);  // returns once the dialog is gone
  EXPECT_EQ(files.dialogs, 1);
  EXPECT_TRUE(driver.seen.empty());

  QFile file(files.path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray modules = QJsonDocument::fromJson(file.readAll()).array();
  ASSERT_EQ(modules.size(), 5);
  const QStringList words = {"client", "mixed", "server"};
  for (const TestRecord* r : {&a, &b, &c, &d, &e}) {
    SCOPED_TRACE(r->MacText());
    QJsonObject found;
    for (const QJsonValue& m : modules) {
      if (m["mac"].toString() == QString::fromStdString(r->MacText())) found = m.toObject();
    }
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found["address"].toString(), Dotted(r->local_ip));
    EXPECT_EQ(found["subnet"].toString(), Dotted(r->subnet));
    EXPECT_EQ(found["gateway"].toString(), Dotted(r->gateway));
    EXPECT_EQ(found["port"].toInt(-1), r->local_port);
    EXPECT_EQ(found["mode"].toString(),
              r->op_mode < 3 ? words[r->op_mode] : QString::number(r->op_mode));
    EXPECT_EQ(found["server-port"].toInt(-1), r->server_port);
    EXPECT_EQ(found["dns"].toString(), r->dns == 1 ? "on" : "off");
    EXPECT_EQ(found["domain"].toString(), QString::fromStdString(r->domain));
    EXPECT_EQ(found["data-bits"].toInt(-1), r->data_bits);
    EXPECT_EQ(found["packing-size"].toInt(-1), r->packing_size);
    EXPECT_EQ(found["idle-time"].toInt(-1), r->idle_time);
    EXPECT_EQ(found["dhcp"].toString(), r->dhcp == 1 ? "on" : "off");
    EXPECT_TRUE(found["firmware"].isString());
    EXPECT_EQ(found["firmware"].toString(), QString("%1.%2").arg(r->version[0]).arg(r->version[1]));
    EXPECT_EQ(found["connection"].toString(), r->connected == 1 ? "Connected" : "Not Connected");
    EXPECT_EQ(found["network"].toString(), "lan0");
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"site.json"});
}

}  // namespace
}  // namespace lanthorn::testing
