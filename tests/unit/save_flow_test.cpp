#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "fake_network_interfaces.h"

namespace lanthorn::testing {
namespace {

// A search, an edit and a save through the main window, with the module's confirmation
// arriving at chosen virtual times.
class SaveFlowTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    AnswerAt(50, board);
    app->configuration.SearchBoards();
    ASSERT_EQ(app->boards.SelectedBoardKey, board.MacText());
    status_windows.close_after = 500;
  }

  // Saves with the new local address and the module's SETC arriving `delay` after the send.
  void SaveWithAnswerAfter(std::int64_t delay, const TestRecord& answering) {
    app->configuration.fields.txtIP.SetText("10.77.0.33");
    save_start = fake.loop.now();
    fake.loop.ScheduleAfter(
        delay, [this, bytes = answering.answer("SETC")] { udp().DeliverDatagram(bytes); });
    app->configuration.fields.Command2.click();
  }

  TestRecord board = TestRecord::WithMac(0x42);
  std::int64_t save_start = 0;
};

TEST_F(SaveFlowTest, ConfirmationWithinASecondIsASuccessfulSave) {
  SaveWithAnswerAfter(200, board);

  ASSERT_EQ(status_windows.shown.size(), 1u);
  const StatusWindowRecord& shown = status_windows.shown[0];
  EXPECT_EQ(shown.result_text, "Saved Successfuly");
  EXPECT_EQ(shown.result_time - save_start, 1000);
  EXPECT_EQ(shown.state_at_result, operation_state::kSaved);
  EXPECT_EQ(app->boards.OperationState, operation_state::kIdle);
  EXPECT_TRUE(app->window.enabled());

  const Bytes& sent = udp().sent().back().data;
  ASSERT_EQ(sent.size(), 90u);
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), (Bytes{'S', 'E', 'T', 'T'}));
  const StoredRecord& stored = app->boards.BoardTable.at(board.MacText());
  EXPECT_EQ(stored, Bytes(sent.begin() + 4, sent.end()));
  EXPECT_EQ(Bytes(stored.begin() + 82, stored.end()), (Bytes{1, 0x40, 0x40, 0x40}));
  EXPECT_EQ(stored[7 + 3], 33);
}

TEST_F(SaveFlowTest, LateConfirmationIsAFailureButStillSetsSaved) {
  status_windows.close_after = 1000;  // the user reads the result for a while
  SaveWithAnswerAfter(1200, board);

  ASSERT_EQ(status_windows.shown.size(), 1u);
  EXPECT_EQ(status_windows.shown[0].result_text, "Save Failed!");
  EXPECT_EQ(status_windows.shown[0].state_at_result, operation_state::kSaving);
  // The answer came while the result was on screen: the table took the sent record.
  EXPECT_EQ(app->boards.BoardTable.at(board.MacText()).size(), 86u);
  EXPECT_EQ(app->boards.OperationState, operation_state::kIdle);
}

TEST_F(SaveFlowTest, MainWindowIsDisabledWhileTheStatusWindowIsOpen) {
  bool checked = false;
  fake.loop.ScheduleAfter(300, [this, &checked] {
    checked = true;
    EXPECT_FALSE(app->window.enabled());
    ASSERT_EQ(status_windows.shown.size(), 1u);
    EXPECT_LT(status_windows.shown[0].closed_at, 0);
  });
  SaveWithAnswerAfter(200, board);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(app->window.enabled());
  ASSERT_EQ(status_windows.shown.size(), 1u);
  EXPECT_GE(status_windows.shown[0].closed_at, 0);
}

TEST_F(SaveFlowTest, ConfirmationNamingAnotherModuleChangesNothing) {
  const StoredRecord before = app->boards.BoardTable.at(board.MacText());
  SaveWithAnswerAfter(200, TestRecord::WithMac(0x43));
  EXPECT_EQ(status_windows.shown[0].result_text, "Save Failed!");
  EXPECT_EQ(app->boards.BoardTable.at(board.MacText()), before);
}

TEST_F(SaveFlowTest, AConfirmationIsTakenOnlyWhileSaving) {
  const StoredRecord before = app->boards.BoardTable.at(board.MacText());
  for (const std::int32_t other : {operation_state::kIdle, operation_state::kSearching,
                                   operation_state::kUploading, operation_state::kUploadDone}) {
    SCOPED_TRACE(other);
    status_windows.shown.clear();
    // Something else moved the state on while the save waits.
    fake.loop.ScheduleAfter(100, [this, other] { app->boards.OperationState = other; });
    SaveWithAnswerAfter(200, board);
    ASSERT_EQ(status_windows.shown.size(), 1u);
    EXPECT_EQ(status_windows.shown[0].state_at_result, other);
    EXPECT_EQ(app->boards.BoardTable.at(board.MacText()), before);
  }
}

TEST_F(SaveFlowTest, AfterTheStatusWindowClosesLateAnswersAreIgnored) {
  SaveWithAnswerAfter(200, board);
  udp().DeliverDatagram(TestRecord::WithMac(0x77).answer("IMIN"));
  udp().DeliverDatagram(board.answer("SETC"));
  EXPECT_EQ(RowKeys(), std::vector<std::string>{board.MacText()});
  EXPECT_EQ(app->boards.OperationState, operation_state::kIdle);
}

// A PC that reaches one network by two interfaces (lan0 and wlan0) and has a second network
// (lan1): the save goes out of the interface the board's answer came in on.
class SaveRouteTest : public AppFixture {
 protected:
  void SetUp() override {
    fake.interfaces.interfaces = {Loopback(), Lan("lan0", 2, "10.77.0.1/24"),
                                  Lan("wlan0", 3, "10.77.0.2/24"), Lan("lan1", 4, "10.78.0.1/24")};
    AppFixture::SetUp();
    status_windows.close_after = 500;
  }

  // Searches, with the board answering once per interface given (unknown: index 0).
  void SearchAnsweredOn(const std::vector<InterfaceId>& arrivals) {
    std::int64_t at = fake.loop.now() + 50;
    for (const InterfaceId& arrival : arrivals) {
      fake.loop.ScheduleAt(at += 10, [this, arrival, bytes = board.answer("IMIN")] {
        udp().DeliverDatagram(bytes, "10.77.0.50", arrival);
      });
    }
    app->configuration.SearchBoards();
    ASSERT_EQ(app->boards.SelectedBoardKey, board.MacText());
  }

  // The interfaces each SETT of one save went out of (0: where the system routes it).
  std::vector<int> SaveGoesOutOf() {
    const std::size_t before = udp().sent().size();
    app->configuration.fields.Command2.click();
    EXPECT_EQ(status_windows.shown.size(), 1u);
    std::vector<int> via;
    for (std::size_t i = before; i < udp().sent().size(); ++i) {
      const SentData& sent = udp().sent()[i];
      if (Bytes(sent.data.begin(), sent.data.begin() + 4) == Bytes{'S', 'E', 'T', 'T'}) {
        via.push_back(sent.interface_index);
      }
    }
    return via;
  }

  TestRecord board = TestRecord::WithMac(0x42);
  const InterfaceId lan0{"lan0", 2};
  const InterfaceId wlan0{"wlan0", 3};
};

TEST_F(SaveRouteTest, TheSaveGoesOutOfTheInterfaceTheBoardAnsweredOn) {
  SearchAnsweredOn({wlan0, lan0});  // the second answer is dropped, and its interface too
  EXPECT_EQ(app->boards.board_interfaces.at(board.MacText()), wlan0);
  EXPECT_EQ(SaveGoesOutOf(), std::vector<int>{3});

  // A new search forgets what the last one heard.
  status_windows.shown.clear();
  SearchAnsweredOn({lan0});
  EXPECT_EQ(SaveGoesOutOf(), std::vector<int>{2});
}

TEST_F(SaveRouteTest, WithoutAUsableInterfaceTheSaveGoesToEveryNetworkThatIsLeft) {
  struct Case {
    const char* name;
    InterfaceId arrival;
    std::function<void()> meanwhile;
    std::vector<int> via;
  };
  const std::vector<Case> cases = {
      {"the system did not tell", InterfaceId{}, [] {}, {2, 3, 4}},
      {"the interface is gone",
       wlan0,
       [this] { std::erase_if(fake.interfaces.interfaces, [](auto& i) { return i.index == 3; }); },
       {2, 4}},
      {"the interface went down",
       wlan0,
       [this] {
         for (auto& i : fake.interfaces.interfaces) i.up = i.up && i.index != 3;
       },
       {2, 4}},
      // Nothing went out there; every network hears it, that interface included.
      {"the send fails there", wlan0, [this] { udp().FailNext("sendData"); }, {2, 3, 4}},
  };
  const std::vector<InterfaceAddress> pc = fake.interfaces.interfaces;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.interfaces.interfaces = pc;
    status_windows.shown.clear();
    SearchAnsweredOn({c.arrival});
    c.meanwhile();
    EXPECT_EQ(SaveGoesOutOf(), c.via);
  }
}

}  // namespace
}  // namespace lanthorn::testing
