#include <gtest/gtest.h>

#include "app_fixture.h"

namespace lanthorn::testing {
namespace {

// A search, an edit and a save through the main window, with the module's confirmation
// arriving at chosen virtual times.
class SaveFlowTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    answerAt(50, board);
    app->configuration.SearchBoards();
    ASSERT_EQ(app->boards.SelectedBoardKey, board.macText());
    statusWindows.closeAfter = 500;
  }

  // Saves with the new local address and the module's SETC arriving `delay` after the send.
  void saveWithAnswerAfter(std::int64_t delay, const TestRecord& answering) {
    app->configuration.fields.txtIP.setText("10.77.0.33");
    saveStart = fake.loop.now();
    fake.loop.scheduleAfter(
        delay, [this, bytes = answering.answer("SETC")] { udp().deliverDatagram(bytes); });
    app->configuration.fields.Command2.click();
  }

  TestRecord board = TestRecord::WithMac(0x42);
  std::int64_t saveStart = 0;
};

TEST_F(SaveFlowTest, ConfirmationWithinASecondIsASuccessfulSave) {
  saveWithAnswerAfter(200, board);

  ASSERT_EQ(statusWindows.shown.size(), 1u);
  const StatusWindowRecord& shown = statusWindows.shown[0];
  EXPECT_EQ(shown.resultText, "Saved Successfuly");
  EXPECT_EQ(shown.resultTime - saveStart, 1000);
  EXPECT_EQ(shown.stateAtResult, operation_state::kSaved);
  EXPECT_EQ(app->boards.OperationState, operation_state::kIdle);
  EXPECT_TRUE(app->window.enabled());

  const Bytes& sent = udp().sent().back().data;
  ASSERT_EQ(sent.size(), 90u);
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), (Bytes{'S', 'E', 'T', 'T'}));
  const StoredRecord& stored = app->boards.BoardTable.at(board.macText());
  EXPECT_EQ(stored, Bytes(sent.begin() + 4, sent.end()));
  EXPECT_EQ(Bytes(stored.begin() + 82, stored.end()), (Bytes{1, 0x40, 0x40, 0x40}));
  EXPECT_EQ(stored[7 + 3], 33);
}

TEST_F(SaveFlowTest, LateConfirmationIsAFailureButStillSetsSaved) {
  statusWindows.closeAfter = 1000;  // the user reads the result for a while
  saveWithAnswerAfter(1200, board);

  ASSERT_EQ(statusWindows.shown.size(), 1u);
  EXPECT_EQ(statusWindows.shown[0].resultText, "Save Failed!");
  EXPECT_EQ(statusWindows.shown[0].stateAtResult, operation_state::kSaving);
  // The answer came while the result was on screen: the table took the sent record.
  EXPECT_EQ(app->boards.BoardTable.at(board.macText()).size(), 86u);
  EXPECT_EQ(app->boards.OperationState, operation_state::kIdle);
}

TEST_F(SaveFlowTest, MainWindowIsDisabledWhileTheStatusWindowIsOpen) {
  bool checked = false;
  fake.loop.scheduleAfter(300, [this, &checked] {
    checked = true;
    EXPECT_FALSE(app->window.enabled());
    ASSERT_EQ(statusWindows.shown.size(), 1u);
    EXPECT_LT(statusWindows.shown[0].closedAt, 0);
  });
  saveWithAnswerAfter(200, board);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(app->window.enabled());
  ASSERT_EQ(statusWindows.shown.size(), 1u);
  EXPECT_GE(statusWindows.shown[0].closedAt, 0);
}

TEST_F(SaveFlowTest, ConfirmationNamingAnotherModuleChangesNothing) {
  const StoredRecord before = app->boards.BoardTable.at(board.macText());
  saveWithAnswerAfter(200, TestRecord::WithMac(0x43));
  EXPECT_EQ(statusWindows.shown[0].resultText, "Save Failed!");
  EXPECT_EQ(app->boards.BoardTable.at(board.macText()), before);
}

TEST_F(SaveFlowTest, AConfirmationIsTakenOnlyWhileSaving) {
  const StoredRecord before = app->boards.BoardTable.at(board.macText());
  for (const std::int32_t other : {operation_state::kIdle, operation_state::kSearching,
                                   operation_state::kUploading, operation_state::kUploadDone}) {
    SCOPED_TRACE(other);
    statusWindows.shown.clear();
    // Something else moved the state on while the save waits.
    fake.loop.scheduleAfter(100, [this, other] { app->boards.OperationState = other; });
    saveWithAnswerAfter(200, board);
    ASSERT_EQ(statusWindows.shown.size(), 1u);
    EXPECT_EQ(statusWindows.shown[0].stateAtResult, other);
    EXPECT_EQ(app->boards.BoardTable.at(board.macText()), before);
  }
}

TEST_F(SaveFlowTest, AfterTheStatusWindowClosesLateAnswersAreIgnored) {
  saveWithAnswerAfter(200, board);
  udp().deliverDatagram(TestRecord::WithMac(0x77).answer("IMIN"));
  udp().deliverDatagram(board.answer("SETC"));
  EXPECT_EQ(rowKeys(), std::vector<std::string>{board.macText()});
  EXPECT_EQ(app->boards.OperationState, operation_state::kIdle);
}

}  // namespace
}  // namespace lanthorn::testing
