#include "config/status_window.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "fake_window_services.h"
#include "test_records.h"

namespace lanthorn::testing {
namespace {

// The status window on its own, driven by the state the test sets.
class StatusWindowTest : public ::testing::Test {
 protected:
  // The upload names its module before it opens the window; a real connect needs a host.
  StatusWindowTest() { state.UploadHost = "10.77.0.20"; }

  // A fresh window, with a fresh 100-byte upload prepared for it.
  frmState& open(std::int32_t operation_state) {
    state.OperationState = operation_state;
    window.reset();
    transfer.reset();  // its module is free again
    transfer = std::make_unique<MemoryFirmware>(channel, BoardConfig::Decode(TestRecord().bytes()),
                                                Bytes(kImageSize, 0x5A));
    window = std::make_unique<frmState>(fake.platform, state, *transfer);
    window->ShowMsg();
    return *window;
  }
  FakeSocket& upload() { return fake.sockets.socket("winsockUP"); }
  // The window's timers, in the order it makes them.
  Timer& ResultTimer() { return fake.loop.timer(0); }
  Timer& ProgressTimer() { return fake.loop.timer(1); }
  Timer& EndTimer() { return fake.loop.timer(2); }

  static constexpr std::size_t kImageSize = 100;
  FakePlatform fake;
  BoardState state;
  ConfigChannel channel{fake.sockets, fake.interfaces, fake.diagnostics};
  std::unique_ptr<MemoryFirmware> transfer;
  std::unique_ptr<frmState> window;
};

TEST_F(StatusWindowTest, ResultIsDecidedByTheStateWhenItIsDue) {
  const struct {
    std::int32_t state;
    std::int16_t next_board_index;
    const char* processing;
    std::int64_t due;
    const char* result;
  } cases[] = {
      {operation_state::kSaving, 0, "Processing ...", 1000, "Save Failed!"},
      {operation_state::kSearching, 1, "Processing ... ", 1000, "No search result"},
      {operation_state::kSearching, 2, "Processing ... ", 1000, "Search Complete"},
      {operation_state::kUploadDone, 0, "Waiting ...", 100, "Complete uploading"},
      {operation_state::kSaved, 0, nullptr, 0, "Saved Successfuly"},
      {operation_state::kIdle, 0, nullptr, 0, "Invalid state"},
  };
  for (const auto& c : cases) {
    state.NextBoardIndex = c.next_board_index;
    const std::int64_t start = fake.loop.now();
    frmState& w = open(c.state);
    if (c.processing != nullptr) {
      EXPECT_EQ(w.lblTxt.caption(), c.processing);
      EXPECT_FALSE(w.cmdOK.visible());
      EXPECT_TRUE(w.frameProgress.visible());
      fake.loop.RunUntil(start + c.due - 1);
      EXPECT_FALSE(w.cmdOK.visible());
      fake.loop.RunUntil(start + c.due);
    }
    EXPECT_EQ(w.lblTxt.caption(), c.result) << "state " << c.state;
    EXPECT_TRUE(w.cmdOK.visible());
    EXPECT_FALSE(w.frameProgress.visible());
    EXPECT_FALSE(ResultTimer().enabled());
    EXPECT_FALSE(ProgressTimer().enabled());
  }
}

TEST_F(StatusWindowTest, ProgressFillsInTenStepsAndHolds) {
  frmState& w = open(operation_state::kSaving);
  std::vector<double> values;
  w.ProgressFile.changed.connect([&] { values.push_back(w.ProgressFile.value()); });
  fake.loop.RunUntil(999);
  EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(w.ProgressFile.value(), 9);
  // Hold the result back to see the bar stay full.
  ResultTimer().SetEnabled(false);
  fake.loop.RunUntil(1500);
  EXPECT_EQ(w.ProgressFile.value(), 10);
  EXPECT_EQ(values.back(), 10);
}

TEST_F(StatusWindowTest, CloseSetsIdleAndUnloads) {
  frmState& w = open(operation_state::kSaving);
  fake.loop.RunUntil(1000);
  w.cmdOK.click();
  EXPECT_EQ(state.OperationState, operation_state::kIdle);
  EXPECT_FALSE(w.window.visible());
}

TEST_F(StatusWindowTest, UploadWaitsForTheConnectionWithoutATimeLimit) {
  state.UploadHost = "10.77.0.20";
  frmState& w = open(operation_state::kUploading);
  EXPECT_EQ(upload().remoteHost(), "10.77.0.20");
  EXPECT_EQ(upload().remotePort(), 1470);
  EXPECT_EQ(upload().ConnectCalls(), 1);
  EXPECT_FALSE(ResultTimer().enabled() && ResultTimer().interval() > 0);
  fake.loop.RunFor(60000);
  EXPECT_EQ(w.lblTxt.caption(), "Processing ...");
  EXPECT_FALSE(w.cmdOK.visible());
  upload().CompleteConnect();
  // The transfer ran: the length first.
  ASSERT_FALSE(upload().sent().empty());
  EXPECT_EQ(upload().sent()[0].data, (Bytes{0, 0, 0, kImageSize}));
}

TEST_F(StatusWindowTest, RefusedUploadFailsAndCloseMakesIdle) {
  frmState& w = open(operation_state::kUploading);
  upload().RaiseError();
  EXPECT_EQ(w.lblTxt.caption(), "Fail to upload");
  EXPECT_TRUE(w.cmdOK.visible());
  EXPECT_EQ(upload().state(), socket_state::kClosed);
  EXPECT_EQ(state.OperationState, operation_state::kUploading);
  w.cmdOK.click();
  EXPECT_EQ(state.OperationState, operation_state::kIdle);
}

TEST_F(StatusWindowTest, UploadEndsAtTheFirstOfModuleCloseAndTimer3) {
  frmState& w = open(operation_state::kUploading);
  upload().CompleteConnect();  // the whole file goes; Timer3 runs from the last chunk
  ASSERT_TRUE(EndTimer().enabled());
  fake.loop.RunFor(200);
  upload().PeerClose();
  EXPECT_EQ(state.OperationState, operation_state::kUploadDone);
  EXPECT_EQ(w.lblTxt.caption(), "Waiting ...");
  EXPECT_FALSE(EndTimer().enabled());
  fake.loop.RunFor(100);
  EXPECT_EQ(w.lblTxt.caption(), "Complete uploading");
  EXPECT_TRUE(w.cmdOK.visible());

  int shows = 0;
  w.lblTxt.changed.connect([&] { ++shows; });
  fake.loop.RunUntil(10000);  // Timer3 does not end it a second time
  EXPECT_EQ(shows, 0);
}

TEST_F(StatusWindowTest, Timer3EndsTheUploadAndLateErrorsAreIgnored) {
  frmState& w = open(operation_state::kUploading);
  upload().CompleteConnect();
  const std::int64_t last_chunk = fake.loop.now();
  upload().RaiseError();  // after the last chunk: ignored
  EXPECT_EQ(w.lblTxt.caption(), "Processing ...");
  fake.loop.RunUntil(last_chunk + 2999);
  EXPECT_EQ(state.OperationState, operation_state::kUploading);
  fake.loop.RunUntil(last_chunk + 3000);
  EXPECT_EQ(state.OperationState, operation_state::kUploadDone);
  EXPECT_EQ(upload().state(), socket_state::kClosed);
  fake.loop.RunUntil(last_chunk + 3100);
  EXPECT_EQ(w.lblTxt.caption(), "Complete uploading");
}

TEST_F(StatusWindowTest, UploadSucceedsOnlyWhenEveryByteWentOut) {
  const struct {
    const char* name;
    bool handed_over;
    long unwritten;
    std::function<void(FakeSocket&)> end;  // nothing: Timer3 ends it
    const char* result;
  } cases[] = {
      {"closed before the last chunk", false, 0, [](FakeSocket& s) { s.PeerClose(); },
       "Fail to upload"},
      {"closed with bytes waiting", true, 100, [](FakeSocket& s) { s.PeerClose(); },
       "Fail to upload"},
      {"reset with bytes waiting", true, 100,
       [](FakeSocket& s) { s.RaiseError(socket_error::kConnectionReset); }, "Fail to upload"},
      {"Timer3 with bytes waiting", true, 100, nullptr, "Fail to upload"},
      {"closed after everything went out", true, 0, [](FakeSocket& s) { s.PeerClose(); },
       "Complete uploading"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t start = fake.loop.now();
    frmState& w = open(operation_state::kUploading);
    // Not handed over: the module hangs up during the pause before the only chunk.
    if (!c.handed_over) fake.loop.ScheduleAfter(400, [this] { upload().PeerClose(); });
    upload().CompleteConnect();
    upload().SetUnwritten(c.unwritten);
    if (c.end) c.end(upload());
    fake.loop.RunUntil(start + 10000);
    EXPECT_EQ(w.lblTxt.caption(), c.result);
    EXPECT_TRUE(w.cmdOK.visible());
    EXPECT_EQ(upload().state(), socket_state::kClosed);
  }
}

TEST_F(StatusWindowTest, FailedTransferIsNotTurnedIntoSuccessByALaterClose) {
  frmState& w = open(operation_state::kUploading);
  upload().CompleteConnect();  // every byte handed over
  w.UploadFailed();
  EXPECT_EQ(w.lblTxt.caption(), "Fail to upload");
  EXPECT_EQ(upload().state(), socket_state::kClosed);
  EndTimer().SetEnabled(true);
  fake.loop.RunFor(5000);
  EXPECT_EQ(w.lblTxt.caption(), "Fail to upload");
  EXPECT_EQ(state.OperationState, operation_state::kUploading);
}

}  // namespace
}  // namespace lanthorn::testing
