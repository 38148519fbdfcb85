#include <gtest/gtest.h>

#include "app_fixture.h"
#include "protocol/module_reachability.h"

namespace lanthorn::testing {
namespace {

class BoardDiscoveryTest : public AppFixture {
 protected:
  const TestRecord a = TestRecord::WithMac(0xA);
  const TestRecord b = TestRecord::WithMac(0xB);
  const TestRecord c = TestRecord::WithMac(0xC);
};

TEST_F(BoardDiscoveryTest, AnswersAreListedInArrivalOrderAndTheFirstIsShown) {
  TestRecord first = b;
  first.local_ip = {10, 77, 0, 99};
  AnswerAt(200, first);
  AnswerAt(400, a);
  AnswerAt(1900, c);

  app->configuration.fields.Command1.click();

  ASSERT_EQ(udp().sent().size(), 1u);
  EXPECT_EQ(udp().sent()[0].data, (Bytes{'F', 'I', 'N', 'D'}));
  EXPECT_EQ(udp().sent()[0].remoteHost, "255.255.255.255");
  EXPECT_EQ(udp().sent()[0].remotePort, 1460);
  EXPECT_EQ(fake.loop.now(), 2000);
  EXPECT_EQ(RowKeys(), (std::vector<std::string>{b.MacText(), a.MacText(), c.MacText()}));
  EXPECT_EQ(app->configuration.fields.ListBoards.SelectedRow(), 0);
  EXPECT_EQ(app->boards.SelectedBoardKey, b.MacText());
  EXPECT_EQ(app->configuration.fields.txtIP.text(), "10.77.0.99");
  EXPECT_EQ(app->boards.BoardSelected, kTrue);
  EXPECT_EQ(app->boards.NextBoardIndex, 4);
  EXPECT_EQ(app->boards.OperationState, operation_state::kSearching);

  const StoredRecord& stored = app->boards.BoardTable.at(a.MacText());
  ASSERT_EQ(stored.size(), 87u);
  const Bytes whole = a.bytes();
  const Bytes expected_head(whole.begin(), whole.begin() + 82);
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 82), expected_head);
  EXPECT_EQ(Bytes(stored.begin() + 82, stored.end()), Bytes(5, 0));
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(BoardDiscoveryTest, DuplicateMacKeepsTheFirstRecordAndOneRow) {
  TestRecord again = a;
  again.local_ip = {10, 77, 0, 250};
  AnswerAt(100, a);
  AnswerAt(150, again);
  app->configuration.SearchBoards();
  EXPECT_EQ(RowKeys(), std::vector<std::string>{a.MacText()});
  EXPECT_EQ(app->boards.BoardTable.at(a.MacText())[7 + 3], 20);
  EXPECT_EQ(app->boards.NextBoardIndex, 2);
}

TEST_F(BoardDiscoveryTest, LateAnswersCountUntilTheStateChanges) {
  app->configuration.SearchBoards();
  fake.loop.ScheduleAt(5000, [&] { udp().DeliverDatagram(a.answer()); });
  fake.loop.RunUntil(5000);
  EXPECT_EQ(RowKeys(), std::vector<std::string>{a.MacText()});

  app->boards.OperationState = operation_state::kIdle;  // a status window was closed
  udp().DeliverDatagram(b.answer());
  EXPECT_EQ(RowKeys(), std::vector<std::string>{a.MacText()});
}

TEST_F(BoardDiscoveryTest, AnIminIsTakenOnlyWhileSearching) {
  app->configuration.SearchBoards();
  std::vector<std::string> expected;
  for (std::int32_t operation_state = 0; operation_state <= 5; ++operation_state) {
    SCOPED_TRACE(operation_state);
    const TestRecord module =
        TestRecord::WithMac(static_cast<std::uint8_t>(0x30 + operation_state));
    app->boards.OperationState = operation_state;
    udp().DeliverDatagram(module.answer());
    if (operation_state == operation_state::kSearching) expected.push_back(module.MacText());
    EXPECT_EQ(RowKeys(), expected);
    EXPECT_EQ(app->boards.BoardTable.size(), expected.size());
  }
}

TEST_F(BoardDiscoveryTest, EmptySearchLeavesNothingSelectedAndSaysNothing) {
  AnswerAt(100, a);
  app->configuration.SearchBoards();
  ASSERT_EQ(app->boards.BoardSelected, kTrue);

  app->configuration.SearchBoards();
  EXPECT_TRUE(RowKeys().empty());
  EXPECT_TRUE(app->boards.BoardTable.empty());
  EXPECT_EQ(app->boards.BoardSelected, kFalse);
  EXPECT_EQ(app->boards.NextBoardIndex, 1);
  EXPECT_TRUE(fake.dialogs.messages.empty());
  // The editor still shows the last board, but a save does nothing.
  EXPECT_EQ(app->configuration.fields.txtIP.text(), "10.77.0.20");
  app->configuration.fields.Command2.click();
  EXPECT_EQ(udp().sent().size(), 2u);  // the two FINDs only
  EXPECT_TRUE(status_windows.shown.empty());
}

TEST_F(BoardDiscoveryTest, ASearchInsideAnotherSearchsWaitRestartsTheSharedTimer) {
  AnswerAt(100, a);
  fake.loop.ScheduleAt(1000, [&] { app->configuration.fields.Command1.click(); });
  AnswerAt(1500, b);

  app->configuration.fields.Command1.click();

  // One tick, 2000 ms after the second start, ends both waits.
  EXPECT_EQ(fake.loop.now(), 3000);
  EXPECT_EQ(udp().sent().size(), 2u);
  EXPECT_EQ(RowKeys(), std::vector<std::string>{b.MacText()});
  EXPECT_EQ(app->boards.SelectedBoardKey, b.MacText());
}

TEST_F(BoardDiscoveryTest, SearchShowsTheBrowserHintByTheModeShownBeforeTheWait) {
  const struct {
    int mode;
    bool hint;
  } cases[] = {{0, false}, {1, true}, {2, true}};
  for (const auto& c : cases) {
    SettingsFields& f = app->configuration.fields;
    f.optClientMode.select(c.mode);
    f.Label25.SetVisible(!c.hint);
    bool seen = false;
    fake.loop.ScheduleAfter(1, [&] {
      seen = true;
      EXPECT_EQ(f.Label25.visible(), c.hint) << "mode " << c.mode;
    });
    f.Command1.click();
    EXPECT_TRUE(seen) << "mode " << c.mode;
  }
}

TEST_F(BoardDiscoveryTest, AllZeroMacIsListed) {
  TestRecord zero;
  zero.mac = {0, 0, 0, 0, 0, 0};
  AnswerAt(10, zero);
  app->configuration.SearchBoards();
  EXPECT_EQ(RowKeys(), std::vector<std::string>{"00:00:00:00:00:00"});
}

TEST_F(BoardDiscoveryTest, UnshowableRecordIsListedAndTheEditorSaysSo) {
  TestRecord odd = a;
  odd.op_mode = 3;
  AnswerAt(10, odd);
  AnswerAt(20, b);
  app->configuration.SearchBoards();
  EXPECT_EQ(RowKeys(), (std::vector<std::string>{a.MacText(), b.MacText()}));
  EXPECT_EQ(fake.dialogs.texts(), std::vector<std::string>{"Invalid parameter's value."});
}

TEST_F(BoardDiscoveryTest, BroadcastThatCannotBeSentIsReportedWithoutWaiting) {
  udp().FailNext("sendData", socket_error::kNetworkUnreachable);
  app->configuration.fields.Command1.click();
  EXPECT_EQ(fake.dialogs.texts(), std::vector<std::string>{kSearchNotSent});
  EXPECT_EQ(fake.loop.now(), 0);
}

TEST_F(BoardDiscoveryTest, RowsOfModulesOutsideEveryNetworkCarryTheWarning_ReadAtEachSearch) {
  TestRecord outside = c;
  outside.local_ip = {192, 168, 1, 50};
  TestRecord second_lan = b;
  second_lan.local_ip = {10, 78, 0, 9};
  const auto search = [&] {
    AnswerAt(fake.loop.now() + 100, a);
    AnswerAt(fake.loop.now() + 200, second_lan);
    AnswerAt(fake.loop.now() + 300, outside);
    app->configuration.SearchBoards();
    std::vector<std::string> warnings;
    for (const ListRow& row : app->configuration.fields.ListBoards.rows()) {
      warnings.push_back(row.warning);
    }
    return warnings;
  };
  const std::string flagged = "This module's address is outside every network of this PC";

  EXPECT_EQ(search(), (std::vector<std::string>{"", flagged, flagged}));
  // A second card plugged in between two searches.
  fake.interfaces.interfaces.push_back(Lan("lan1", 3, "10.78.0.1/24"));
  EXPECT_EQ(search(), (std::vector<std::string>{"", "", flagged}));
  // The flag only warns: the module is listed, shown and saved like any other.
  EXPECT_EQ(RowKeys(), (std::vector<std::string>{a.MacText(), b.MacText(), c.MacText()}));
  EXPECT_EQ(app->boards.BoardTable.size(), 3u);
}

TEST_F(BoardDiscoveryTest, TheWarningFollowsTheAddressAConfirmedSaveGaveTheModule) {
  TestRecord outside = a;
  outside.local_ip = {192, 168, 1, 50};
  AnswerAt(100, outside);
  app->configuration.SearchBoards();
  const auto warning = [this] { return app->configuration.fields.ListBoards.rows().at(0).warning; };
  ASSERT_EQ(warning(), kUnreachableModule);

  status_windows.close_after = 500;
  app->configuration.fields.txtIP.SetText("10.77.0.33");
  app->configuration.fields.Command2.click();  // no answer: the table keeps the old address
  EXPECT_EQ(warning(), kUnreachableModule);

  fake.loop.ScheduleAfter(200,
                          [this, bytes = outside.answer("SETC")] { udp().DeliverDatagram(bytes); });
  app->configuration.fields.Command2.click();
  EXPECT_EQ(warning(), "");
}

}  // namespace
}  // namespace lanthorn::testing
