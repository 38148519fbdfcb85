#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "site/module_export.h"

namespace lanthorn::testing {
namespace {

// The Modules window of the main window on fakes: its table follows the searches and saves.
class ModulesWindowTest : public AppFixture {
 protected:
  void AnswerOnLan0At(std::int64_t time, const TestRecord& record) {
    fake.loop.ScheduleAt(time, [this, bytes = record.answer("IMIN")] {
      udp().DeliverDatagram(bytes, "10.77.0.2", InterfaceId{"lan0", 2});
    });
  }

  std::vector<std::string> ShownMacs() const {
    std::vector<std::string> macs;
    for (const ModuleRow* row : app->modules.table.Shown()) macs.push_back(row->mac);
    return macs;
  }

  const ModuleRow& row(const TestRecord& record) const {
    const ModuleRow* found = app->modules.table.Find(record.MacText());
    EXPECT_NE(found, nullptr) << record.MacText();
    return *found;
  }

  const TestRecord a = TestRecord::OnTestLan(0x0A, 10);
  const TestRecord b = TestRecord::OnTestLan(0x0B, 10);  // a's address
  const TestRecord c = TestRecord::OnTestLan(0x0C, 9);
};

TEST_F(ModulesWindowTest, RowsFollowTheSearchWithTheirInterfaceAndANewSearchStartsAfresh) {
  AnswerOnLan0At(100, a);
  AnswerOnLan0At(200, b);
  AnswerOnLan0At(300, c);
  app->configuration.SearchBoards();

  EXPECT_EQ(ShownMacs(), (std::vector<std::string>{a.MacText(), b.MacText(), c.MacText()}));
  EXPECT_EQ(row(a).network, "lan0");
  EXPECT_EQ(row(a).problems, std::vector<std::string>{"Same address as " + b.MacText()});
  EXPECT_EQ(row(b).problems, std::vector<std::string>{"Same address as " + a.MacText()});
  EXPECT_TRUE(row(c).problems.empty());
  EXPECT_EQ(app->modules.lblCounts.caption(), "3 shown, 3 found, 2 with a problem");

  // Sorted by address from the keyboard's controls: 10.77.0.9 before 10.77.0.10.
  app->modules.cboSort.SetListIndex(static_cast<int>(ModuleColumn::kAddress));
  EXPECT_EQ(ShownMacs(), (std::vector<std::string>{c.MacText(), a.MacText(), b.MacText()}));
  app->modules.txtFilter.SetText("0b");
  EXPECT_EQ(ShownMacs(), std::vector<std::string>{b.MacText()});
  EXPECT_EQ(app->modules.lblCounts.caption(), "1 shown, 3 found, 2 with a problem");
  app->modules.txtFilter.SetText("");

  AnswerOnLan0At(fake.loop.now() + 100, c);
  app->configuration.SearchBoards();
  EXPECT_EQ(ShownMacs(), std::vector<std::string>{c.MacText()});
  EXPECT_EQ(app->modules.lblCounts.caption(), "1 shown, 1 found, 0 with a problem");
}

TEST_F(ModulesWindowTest, TheCountLineSaysHowManyAnswersWereLostAndHowManyModulesCameBack) {
  AnswerOnLan0At(100, a);
  fake.loop.ScheduleAt(150, [this] { udp().LoseDatagrams(2); });
  // Both answer the FIND that goes out again at 300 ms; a stays one row.
  AnswerOnLan0At(350, a);
  AnswerOnLan0At(360, c);
  app->configuration.SearchBoards();
  EXPECT_EQ(ShownMacs(), (std::vector<std::string>{a.MacText(), c.MacText()}));
  EXPECT_EQ(app->modules.lblCounts.caption(),
            "2 shown, 2 found, 0 with a problem; answers lost: 2, modules found by asking "
            "again: 1");

  AnswerOnLan0At(fake.loop.now() + 100, c);
  app->configuration.SearchBoards();
  EXPECT_EQ(app->modules.lblCounts.caption(), "1 shown, 1 found, 0 with a problem");
}

TEST_F(ModulesWindowTest, SavingANewAddressClearsTheFlagOfBothTwins) {
  AnswerOnLan0At(100, a);
  AnswerOnLan0At(200, b);
  app->configuration.SearchBoards();
  ASSERT_EQ(app->boards.SelectedBoardKey, a.MacText());
  ASSERT_FALSE(row(b).problems.empty());

  status_windows.close_after = 500;
  app->configuration.fields.txtIP.SetText("10.77.0.33");
  fake.loop.ScheduleAfter(200, [this, bytes = a.answer("SETC")] { udp().DeliverDatagram(bytes); });
  app->configuration.fields.Command2.click();

  EXPECT_EQ(CellText(row(a), ModuleColumn::kAddress), "10.77.0.33");
  EXPECT_TRUE(row(a).problems.empty());
  EXPECT_TRUE(row(b).problems.empty());
  EXPECT_EQ(app->modules.lblCounts.caption(), "2 shown, 2 found, 0 with a problem");
}

TEST_F(ModulesWindowTest, HeadingClicksSortAscendingFirstAndASecondClickTurnsTheOrder) {
  AnswerOnLan0At(100, a);
  AnswerOnLan0At(200, c);
  app->configuration.SearchBoards();
  ModulesWindow& w = app->modules;
  const int address = static_cast<int>(ModuleColumn::kAddress);
  w.HeadingClicked(address);
  EXPECT_EQ(ShownMacs(), (std::vector<std::string>{c.MacText(), a.MacText()}));
  w.HeadingClicked(address);
  EXPECT_EQ(w.chkDescending.value(), 1);
  EXPECT_EQ(ShownMacs(), (std::vector<std::string>{a.MacText(), c.MacText()}));
  w.HeadingClicked(static_cast<int>(ModuleColumn::kMac));
  EXPECT_EQ(w.chkDescending.value(), 0);
  EXPECT_EQ(ShownMacs(), (std::vector<std::string>{a.MacText(), c.MacText()}));
}

TEST_F(ModulesWindowTest, LayoutIsReadFromTheStoreOnShowAndKeptWhenTheUserChangesIt) {
  struct Case {
    std::string width, height, columns;
    ModulesLayout expected;
  };
  const std::array<int, kModuleColumnCount> widths{150, 100, 100, 100, 50, 60,
                                                   160, 40,  60,  110, 70};
  const std::vector<Case> cases = {
      {"800", "300", "150,100,100,100,50,60,160,40,60,110,70", {800, 300, widths}},
      {"", "", "", ModulesLayout{}},
      // Not the user's: too small, not a number, too few or negative widths.
      {"5", "3OO", "150,100", ModulesLayout{}},
      {"800", "99999", "150,100,100,100,50,60,160,40,60,110,-70", {800, kModulesDefaultHeight}},
  };
  for (const Case& c : cases) {
    fake.settings.SaveSetting("Lanthorn", "Modules", "Width", c.width);
    fake.settings.SaveSetting("Lanthorn", "Modules", "Height", c.height);
    fake.settings.SaveSetting("Lanthorn", "Modules", "ColumnWidths", c.columns);
    load();
    app->modules.Show();
    EXPECT_TRUE(app->modules.frmModules.visible());
    EXPECT_EQ(app->modules.layout(), c.expected) << c.width << " " << c.height << " " << c.columns;
  }

  ModulesLayout changed;
  changed.width = 700;
  changed.height = 500;
  changed.column_widths = widths;
  app->modules.SetLayout(changed);
  app->modules.Close();
  EXPECT_FALSE(app->modules.frmModules.visible());
  EXPECT_EQ(fake.settings.GetSetting("Lanthorn", "Modules", "Width"), "700");
  EXPECT_EQ(fake.settings.GetSetting("Lanthorn", "Modules", "Height"), "500");
  EXPECT_EQ(fake.settings.GetSetting("Lanthorn", "Modules", "ColumnWidths"),
            "150,100,100,100,50,60,160,40,60,110,70");

  // A store that cannot be written costs only the next run's layout.
  fake.settings.save_failure = "read-only";
  changed.width = 640;
  app->modules.SetLayout(changed);
  EXPECT_EQ(app->modules.layout().width, 640);
}

// "Export..." on the rows shown, through the files service.
class ModulesExportTest : public ModulesWindowTest {
 protected:
  void SetUp() override {
    ModulesWindowTest::SetUp();
    AnswerOnLan0At(100, a);
    AnswerOnLan0At(200, c);
    app->configuration.SearchBoards();
  }

  // What the export left under `path`; nothing when it wrote no file there.
  std::optional<std::string> ExportTo(const std::string& path) {
    fake.dialogs.chosen_save_file = path;
    app->modules.cmdExport.click();
    const auto it = fake.files.files.find(path);
    if (it == fake.files.files.end()) return std::nullopt;
    return std::string(it->second.begin(), it->second.end());
  }
};

TEST_F(ModulesExportTest, TheRowsShownGoToTheFileInTheFormatItsNameAsks) {
  app->modules.txtFilter.SetText("0c");
  const std::optional<std::string> csv = ExportTo("site.CSV");
  ASSERT_EQ(fake.dialogs.save_requests.size(), 1u);
  EXPECT_EQ(fake.dialogs.save_requests[0].filter,
            "CSV File (*.csv)|*.csv|JSON File (*.json)|*.json");
  EXPECT_TRUE(fake.dialogs.messages.empty());
  const std::vector<const ModuleRow*> shown = app->modules.table.Shown();
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_TRUE(csv);
  EXPECT_EQ(*csv, ExportCsv(shown));
  EXPECT_NE(csv->find(c.MacText()), std::string::npos);
  EXPECT_EQ(csv->find(a.MacText()), std::string::npos);

  app->modules.txtFilter.SetText("");
  EXPECT_EQ(ExportTo("site.json"), ExportJson(app->modules.table.Shown()));
  EXPECT_EQ(fake.files.writes, 2);
}

TEST_F(ModulesExportTest, AnotherExtensionOrAFailedWriteSaysSoAndLeavesNoFile) {
  EXPECT_EQ(ExportTo("site.txt"), std::nullopt);
  EXPECT_EQ(fake.dialogs.texts(), std::vector<std::string>{kExportExtensionRefused});
  EXPECT_EQ(fake.files.writes, 0);

  fake.dialogs.messages.clear();
  fake.files.put("site.csv", {'o', 'l', 'd'});
  fake.files.unreachable.insert("site.csv");
  EXPECT_EQ(ExportTo("site.csv"), "old");
  EXPECT_EQ(fake.dialogs.texts(),
            std::vector<std::string>{"The export could not be written: Cannot write site.csv"});

  // Cancelled: nothing asked, nothing said.
  fake.dialogs.messages.clear();
  fake.dialogs.chosen_save_file.reset();
  app->modules.cmdExport.click();
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

}  // namespace
}  // namespace lanthorn::testing
