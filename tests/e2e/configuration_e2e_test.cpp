#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "e2e_support.h"

namespace lanthorn::testing {
namespace {

// Three modules answering B, A, C, and the configurator that searches for them.
class ConfigurationE2eTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim->ready()) << sim->lines().join('\n').toStdString(); }

  void search() {
    app.click("Command1");
    ASSERT_TRUE(WaitFor([this] { return list()->topLevelItemCount() == 3; }, 3000));
  }
  QTreeWidget* list() { return app.widget<QTreeWidget>("ListBoards"); }
  QLineEdit* box(const char* name) { return app.widget<QLineEdit>(name); }
  void TypeInto(const char* name, const QString& text) {
    QLineEdit* edit = box(name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  bool SettReceived() const { return sim->CountLinesStartingWith("received SETT") > 0; }

  const TestRecord b = TestRecord::OnTestLan(0x0B, 11);
  const TestRecord a = TestRecord::OnTestLan(0x0A, 10);
  const TestRecord c = TestRecord::OnTestLan(0x0C, 12);
  std::unique_ptr<Boardsim> sim = std::make_unique<Boardsim>(std::vector<TestRecord>{b, a, c});
  RunningApp app;
  ModalDriver driver;
};

TEST_F(ConfigurationE2eTest, ModulesAreListedInAnswerOrderAndTheFirstIsShown) {
  search();
  QStringList rows;
  for (int i = 0; i < list()->topLevelItemCount(); ++i) rows << list()->topLevelItem(i)->text(0);
  EXPECT_EQ(rows,
            (QStringList{QString::fromStdString(b.MacText()), QString::fromStdString(a.MacText()),
                         QString::fromStdString(c.MacText())}));
  EXPECT_EQ(list()->currentItem(), list()->topLevelItem(0));
  EXPECT_EQ(box("txtIP")->text(), "10.77.0.11");
  EXPECT_EQ(box("txtPort")->text(), "10003");
  EXPECT_EQ(box("txtVersion")->text(), "1.5");
  EXPECT_TRUE(driver.seen.empty());

  const QImage shot = app.screenshot();
  KeepScreenshot(shot, "panel1_filled");
  EXPECT_EQ(shot.size(), app.view().size());
  // The address box shows its text: its pixels are not all one colour.
  const QRect ip = box("txtIP")->geometry().translated(box("txtIP")->parentWidget()->pos());
  const QImage ip_area = shot.copy(ip);
  QSet<QRgb> colours;
  for (int y = 0; y < ip_area.height(); ++y) {
    for (int x = 0; x < ip_area.width(); ++x) colours.insert(ip_area.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 3);

  // Clicking another module shows it.
  QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                    list()->visualItemRect(list()->topLevelItem(2)).center());
  EXPECT_EQ(box("txtIP")->text(), "10.77.0.12");
}

TEST_F(ConfigurationE2eTest, SavedAddressReachesTheModuleByteForByte) {
  search();
  TypeInto("txtIP", "10.77.0.33");
  app.click("Command2");  // returns once the status window is closed

  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].kind, "status");
  EXPECT_EQ(driver.seen[0].title, "Status Window");
  EXPECT_EQ(driver.seen[0].text, "Saved Successfuly");
  KeepScreenshot(driver.seen[0].screenshot, "status_saved");
  EXPECT_EQ(driver.seen[0].screenshot.size(), QSize(305, 84));

  TestRecord sent = b;
  sent.local_ip = {10, 77, 0, 33};
  sent.connected = 0;
  sent.save_marker = 1;
  sent.trailer = {0x40, 0x40, 0x40};
  Bytes expected = {'S', 'E', 'T', 'T'};
  const Bytes record = sent.bytes();
  expected.insert(expected.end(), record.begin(), record.end());
  const auto received = sim->HexAfter("received SETT for " + QString::fromStdString(b.MacText()));
  ASSERT_TRUE(received.has_value()) << sim->lines().join('\n').toStdString();
  EXPECT_EQ(*received, expected);
  EXPECT_EQ(app.model().boards.OperationState, operation_state::kIdle);
  EXPECT_TRUE(app.view().isEnabled());

  // Clicking the module again, though it is the current row, shows what was saved.
  TypeInto("txtIP", "10.77.0.99");
  QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                    list()->visualItemRect(list()->topLevelItem(0)).center());
  EXPECT_EQ(box("txtIP")->text(), "10.77.0.33");
  EXPECT_EQ(app.model().configuration.fields.txtConnect.text(), "Not Connected");
}

TEST_F(ConfigurationE2eTest, RefusedFieldIsNamedAndNothingIsSent) {
  search();
  TypeInto("txtIP", "10.77.0");
  app.click("Command2");

  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].kind, "message");
  EXPECT_EQ(driver.seen[0].title, "VORuvo NMC Information");
  EXPECT_EQ(driver.seen[0].text, "Invalid IP Address.");
  EXPECT_EQ(app.view().focusWidget(), box("txtIP"));
  QTest::qWait(300);
  EXPECT_FALSE(SettReceived());
  EXPECT_EQ(app.model().boards.OperationState, operation_state::kSearching);
}

TEST_F(ConfigurationE2eTest, KeyFiltersActOnTypedKeysButNotOnPastedText) {
  TypeInto("txtPort", "12-a3");
  EXPECT_EQ(box("txtPort")->text(), "123");
  box("txtPort")->selectAll();
  box("txtPort")->insert("4x5");  // as a paste delivers it
  EXPECT_EQ(app.model().configuration.fields.txtPort.text(), "4x5");
}

TEST_F(ConfigurationE2eTest, WindowStaysResponsiveDuringTheSearchWait) {
  QElapsedTimer clock;
  qint64 switched_at = -1;
  QTimer::singleShot(300, [&] {
    auto* tabs = app.widget<QTabBar>("TabStrip1");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    switched_at = clock.elapsed();
  });
  clock.start();
  app.click("Command1");
  const qint64 search_ended = clock.elapsed();
  EXPECT_GE(switched_at, 0);
  EXPECT_LT(switched_at, search_ended);
  EXPECT_EQ(app.model().CurrentPanel, 3);
  EXPECT_EQ(list()->topLevelItemCount(), 3);
}

class UnconfirmedSaveE2eTest : public ConfigurationE2eTest {
 protected:
  UnconfirmedSaveE2eTest() {
    sim.reset();
    sim = std::make_unique<Boardsim>(std::vector<TestRecord>{b, a, c},
                                     QStringList{"--fault", "no-setc"});
  }
};

TEST_F(UnconfirmedSaveE2eTest, ModuleThatDoesNotAnswerGivesSaveFailed) {
  search();
  app.click("Command2");
  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].text, "Save Failed!");
  EXPECT_TRUE(SettReceived());
}

// Modules that misbehave: one record the editor cannot show (7 data bits without parity)
// whose confirmation names another MAC, one that answers twice, one that sends a short and
// a malformed datagram before its answer.
class FaultyModulesE2eTest : public ConfigurationE2eTest {
 protected:
  FaultyModulesE2eTest() {
    odd.data_bits = 7;
    odd.parity = 0;
    sim.reset();
    sim = std::make_unique<Boardsim>(
        std::vector<TestRecord>{odd, b, a},
        QStringList{"--fault", "setc-other-mac@" + Mac(odd), "--fault", "duplicate@" + Mac(b),
                    "--fault", "short@" + Mac(a), "--fault", "malformed@" + Mac(a)});
  }
  static QString Mac(const TestRecord& record) { return QString::fromStdString(record.MacText()); }

  TestRecord odd = TestRecord::OnTestLan(0x0D, 13);
};

TEST_F(FaultyModulesE2eTest, EachModuleIsListedOnceAndOnlyTheRightMessagesAppear) {
  search();
  QTest::qWait(300);  // late copies would arrive by now
  ASSERT_EQ(list()->topLevelItemCount(), 3);
  EXPECT_EQ(app.model().boards.BoardTable.size(), 3u);
  EXPECT_EQ(sim->CountLinesStartingWith("sent IMIN " + Mac(b)), 2);
  EXPECT_EQ(sim->CountLinesStartingWith("sent short IMIN"), 1);
  EXPECT_EQ(sim->CountLinesStartingWith("sent malformed"), 1);

  // The first module is shown as far as the editor can.
  ASSERT_EQ(driver.seen.size(), 1u);
  EXPECT_EQ(driver.seen[0].kind, "message");
  EXPECT_EQ(driver.seen[0].text, "Invalid parameter's value.");
  EXPECT_EQ(box("txtIP")->text(), "10.77.0.13");
  EXPECT_EQ(app.model().configuration.fields.cboFlow.SelectedText(), "None");

  // Its save goes out with the parity the editor chose; a SETC naming another MAC does
  // not confirm it, and the table keeps what the module reported.
  const auto stored_before = app.model().boards.BoardTable;
  app.click("Command2");
  ASSERT_EQ(driver.seen.size(), 2u);
  EXPECT_EQ(driver.seen[1].text, "Save Failed!");
  const auto sent = sim->HexAfter("received SETT for " + Mac(odd));
  ASSERT_TRUE(sent.has_value());
  constexpr std::size_t kDataBits = 4 + 28;  // after the tag
  constexpr std::size_t kParity = 4 + 29;
  EXPECT_EQ((*sent)[kDataBits], 7);
  EXPECT_EQ((*sent)[kParity], 1);  // "Odd"
  EXPECT_EQ(sim->CountLinesStartingWith("sent SETC"), 1);
  EXPECT_EQ(app.model().boards.BoardTable, stored_before);
}

}  // namespace
}  // namespace lanthorn::testing
