#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "config/firmware_upload.h"
#include "fake_window_services.h"

namespace lanthorn::testing {
namespace {

Bytes Image(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 11 + 5);
  return bytes;
}

// The SETT a module gets for `record`, laid out independently of the program's codec.
Bytes ExpectedSett(TestRecord record) {
  record.connected = 0;
  record.save_marker = 1;
  record.trailer = {0x40, 0x40, 0x40};
  Bytes message{'S', 'E', 'T', 'T'};
  const Bytes bytes = record.bytes();
  message.insert(message.end(), bytes.begin(), bytes.end());
  return message;
}

// The Modules window's batch actions on the main window's fakes.
class ModuleBatchesTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Each module takes its firmware connection 100 ms after the connect; some refuse.
    fake.sockets.OnConnect([this](FakeSocket& socket) {
      const bool refuse = refusing.count(socket.remoteHost()) != 0;
      fake.loop.ScheduleAfter(
          100, [&socket, refuse] { refuse ? socket.RaiseError() : socket.CompleteConnect(); });
    });
    fake.files.put("/fw/image.bin", image);
  }

  void search(const std::vector<TestRecord>& modules) {
    std::int64_t at = fake.loop.now() + 100;
    for (const TestRecord& m : modules) {
      fake.loop.ScheduleAt(at, [this, bytes = m.answer("IMIN")] {
        udp().DeliverDatagram(bytes, "10.77.0.2", InterfaceId{"lan0", 2});
      });
      at += 10;
    }
    app->configuration.SearchBoards();
  }
  void select(const std::vector<TestRecord>& modules, const TestRecord* current = nullptr) {
    std::vector<std::string> macs;
    for (const TestRecord& m : modules) macs.push_back(m.MacText());
    batches().SetSelection(macs, current != nullptr ? current->MacText() : std::string());
  }
  ModuleBatches& batches() { return app->modules.batches; }
  std::string status(const TestRecord& m) { return batches().StatusText(m.MacText()); }
  // The datagrams sent with the tag, in order.
  std::vector<SentData> sent(const std::string& tag) {
    std::vector<SentData> found;
    for (const SentData& d : udp().sent()) {
      if (std::string(d.data.begin(), d.data.begin() + std::min<std::size_t>(4, d.data.size())) ==
          tag) {
        found.push_back(d);
      }
    }
    return found;
  }
  std::string LastMessage() {
    return fake.dialogs.messages.empty() ? std::string() : fake.dialogs.messages.back().text;
  }
  void ConfirmWith(const std::string& path) {
    fake.dialogs.chosen_file = path;
    fake.dialogs.answers.push_back(MessageAnswer::kYes);
  }
  void AnswerSetc(std::int64_t time, const TestRecord& m) {
    fake.loop.ScheduleAt(time, [this, bytes = m.answer("SETC")] { udp().DeliverDatagram(bytes); });
  }

  std::set<std::string> refusing;
  const Bytes image = Image(2500);  // three chunks
  const TestRecord a = TestRecord::OnTestLan(0x0A, 10);
  const TestRecord b = TestRecord::OnTestLan(0x0B, 10);  // a's address
  const TestRecord c = TestRecord::OnTestLan(0x0C, 11);
  const TestRecord d = TestRecord::OnTestLan(0x0D, 12);
};

TEST_F(ModuleBatchesTest, UploadAsksForTheFileThenPreviews_SharedAddressesAreRefusedAndNamed) {
  search({a, b, c, d});
  ASSERT_EQ(app->modules.table.rows().size(), 4u);
  select({a, b, c, d});
  EXPECT_TRUE(batches().cmdUpload.enabled());
  fake.dialogs.chosen_file = "/fw/image.bin";
  fake.dialogs.answers.push_back(MessageAnswer::kNo);
  batches().cmdUpload.click();

  ASSERT_EQ(fake.dialogs.file_requests.size(), 1u);
  EXPECT_EQ(fake.dialogs.file_requests[0].title, kOpenLogTitle);
  EXPECT_EQ(fake.dialogs.file_requests[0].filter, kOpenLogFilter);
  ASSERT_EQ(fake.dialogs.messages.size(), 1u);
  EXPECT_EQ(fake.dialogs.messages[0].buttons, MessageButtons::kYesNo);
  // Two modules, 16 at a time: 500 + 300 + 3 x 500 ms each, the second 50 ms later.
  EXPECT_EQ(LastMessage(),
            "Send /fw/image.bin (2500 bytes) to 2 modules, 16 at a time.\n"
            "It takes about 0:03.\n"
            "Refused, each sharing its address with another module:\n"
            "  " +
                a.MacText() + ": Same address as " + b.MacText() +
                "\n"
                "  " +
                b.MacText() + ": Same address as " + a.MacText() +
                "\n"
                "Start the upload?");
  // "No": nothing goes out.
  fake.loop.RunFor(10000);
  EXPECT_TRUE(sent("FIRS").empty());
  EXPECT_FALSE(fake.sockets.has("firmware " + c.MacText()));
  EXPECT_EQ(status(c), "");

  ConfirmWith("/fw/image.bin");
  batches().cmdUpload.click();
  EXPECT_EQ(status(d), "Waiting");  // announced 50 ms after c
  fake.loop.RunFor(1200);
  EXPECT_EQ(status(c), "0% - 0:02 left");
  fake.loop.RunFor(20000);
  for (const TestRecord* m : {&c, &d}) {
    SCOPED_TRACE(m->MacText());
    EXPECT_EQ(status(*m), "Complete uploading");
    Bytes body;
    const std::vector<SentData>& stream = fake.sockets.socket("firmware " + m->MacText()).sent();
    for (std::size_t i = 1; i < stream.size(); ++i) {
      body.insert(body.end(), stream[i].data.begin(), stream[i].data.end());
    }
    EXPECT_EQ(body, image);
  }
  // One FIRS each, for the module's own record.
  const std::vector<SentData> firs = sent("FIRS");
  ASSERT_EQ(firs.size(), 2u);
  EXPECT_EQ(Bytes(firs[0].data.begin() + 4, firs[0].data.begin() + 10),
            Bytes(c.mac.begin(), c.mac.end()));
  EXPECT_EQ(Bytes(firs[1].data.begin() + 4, firs[1].data.begin() + 10),
            Bytes(d.mac.begin(), d.mac.end()));
  EXPECT_EQ(status(a), "");
  EXPECT_FALSE(batches().cmdCancel.enabled());
}

TEST_F(ModuleBatchesTest, OnlyRefusedRowsSelectedSaysSoWithoutAskingForAFile) {
  search({a, b});
  select({a, b});
  batches().cmdUpload.click();
  EXPECT_TRUE(fake.dialogs.file_requests.empty());
  EXPECT_EQ(LastMessage(),
            "No selected module can take the firmware: each shares its address with another, "
            "and a connection would reach whichever answers first.\n"
            "  " +
                a.MacText() + ": Same address as " + b.MacText() +
                "\n"
                "  " +
                b.MacText() + ": Same address as " + a.MacText() +
                "\n"
                "Nothing was sent.");
  EXPECT_TRUE(sent("FIRS").empty());
}

TEST_F(ModuleBatchesTest, AFailedRowIsRetried_CancelEndsWaitingAndRunningRowsAlike) {
  search({c, d});
  fake.settings.SaveSetting("Lanthorn", "Modules", "UploadsAtOnce", "1");
  refusing.insert("10.77.0.11");  // c
  select({c, d});
  ConfirmWith("/fw/image.bin");
  batches().cmdUpload.click();
  EXPECT_NE(LastMessage().find("to 2 modules, 1 at a time.\nIt takes about 0:05."),
            std::string::npos)
      << LastMessage();
  fake.loop.RunFor(1000);
  EXPECT_EQ(status(c), "Fail to upload (Connection refused)");
  EXPECT_EQ(status(d), "0% - 0:02 left");
  EXPECT_TRUE(batches().cmdRetry.enabled());
  select({d});
  EXPECT_FALSE(batches().cmdRetry.enabled());  // d has not failed

  fake.loop.RunFor(20000);
  EXPECT_EQ(status(d), "Complete uploading");
  refusing.clear();
  select({c, d});
  batches().cmdRetry.click();
  fake.loop.RunFor(20000);
  EXPECT_EQ(status(c), "Complete uploading");
  EXPECT_EQ(sent("FIRS").size(), 3u);  // c, d, then c again; d was not sent twice

  // A second batch, cancelled while d streams and c waits its turn.
  ConfirmWith("/fw/image.bin");
  batches().cmdUpload.click();
  fake.loop.RunFor(1500);
  ASSERT_TRUE(batches().busy());
  EXPECT_TRUE(batches().cmdCancel.enabled());
  EXPECT_EQ(status(d), "Waiting");
  const std::size_t handed_over = fake.sockets.socket("firmware " + c.MacText()).sent().size();
  batches().cmdCancel.click();
  EXPECT_EQ(status(c), "Cancelled");
  EXPECT_EQ(status(d), "Cancelled");
  EXPECT_FALSE(batches().busy());
  fake.loop.RunFor(20000);
  EXPECT_EQ(fake.sockets.socket("firmware " + c.MacText()).sent().size(), handed_over);
  EXPECT_EQ(sent("FIRS").size(), 4u);
}

TEST_F(ModuleBatchesTest, AddressPlanForModulesOnOneAddress_PreviewedThenOneSettEach) {
  TestRecord e = TestRecord::OnTestLan(0x0E, 10);
  e.dhcp = 1;
  search({a, b, e, c});
  ASSERT_EQ(app->boards.SelectedBoardKey, a.MacText());
  select({a, b, e});
  fake.dialogs.typed_texts.push_back(std::vector<std::string>{"10.77.0.60", "", ""});
  fake.dialogs.answers.push_back(MessageAnswer::kYes);
  batches().cmdAssign.click();

  ASSERT_EQ(fake.dialogs.text_requests.size(), 1u);
  const TextsRequest& asked = fake.dialogs.text_requests[0];
  EXPECT_EQ(asked.title, "Assign Addresses");
  ASSERT_EQ(asked.fields.size(), 3u);
  EXPECT_EQ(asked.fields[0].label, "First address");
  EXPECT_EQ(asked.fields[1].label, "Subnet mask");
  EXPECT_EQ(asked.fields[2].label, "Gateway");
  EXPECT_EQ(LastMessage(),
            "Each module gets one write, in this order:\n"
            "  " +
                a.MacText() +
                ": address 10.77.0.10 -> 10.77.0.60\n"
                "  " +
                b.MacText() +
                ": address 10.77.0.10 -> 10.77.0.61\n"
                "  " +
                e.MacText() +
                ": address 10.77.0.10 -> 10.77.0.62, dhcp on -> off\n"
                "DHCP goes off on 1 module that had it on, so that each keeps the address it is "
                "given.\n"
                "Send the settings?");

  AnswerSetc(fake.loop.now() + 200, a);
  AnswerSetc(fake.loop.now() + 300, b);
  fake.loop.RunFor(1500);
  const std::vector<SentData> sett = sent("SETT");
  ASSERT_EQ(sett.size(), 3u);
  TestRecord expected_a = a, expected_b = b, expected_e = e;
  expected_a.local_ip = {10, 77, 0, 60};
  expected_b.local_ip = {10, 77, 0, 61};
  expected_e.local_ip = {10, 77, 0, 62};
  expected_e.dhcp = 0;
  EXPECT_EQ(sett[0].data, ExpectedSett(expected_a));
  EXPECT_EQ(sett[1].data, ExpectedSett(expected_b));
  EXPECT_EQ(sett[2].data, ExpectedSett(expected_e));
  EXPECT_EQ(sett[0].remoteHost, "255.255.255.255");
  EXPECT_EQ(status(a), "Saved");
  EXPECT_EQ(status(b), "Saved");
  EXPECT_EQ(status(e), "Not confirmed");

  // The confirmed ones: stored, in the table without their flags, and in the editor.
  const ModuleRow* row_a = app->modules.table.Find(a.MacText());
  EXPECT_EQ(CellText(*row_a, ModuleColumn::kAddress), "10.77.0.60");
  EXPECT_TRUE(row_a->problems.empty());
  EXPECT_EQ(BoardConfig::Decode(app->boards.BoardTable.at(b.MacText())).LocalIp,
            (Address{10, 77, 0, 61}));
  EXPECT_EQ(app->configuration.fields.txtIP.text(), "10.77.0.60");
  EXPECT_EQ(CellText(*app->modules.table.Find(e.MacText()), ModuleColumn::kAddress), "10.77.0.10");

  // A late answer still counts.
  AnswerSetc(fake.loop.now() + 100, e);
  fake.loop.RunFor(200);
  EXPECT_EQ(status(e), "Saved (late)");
  EXPECT_EQ(CellText(*app->modules.table.Find(e.MacText()), ModuleColumn::kAddress), "10.77.0.62");
  EXPECT_EQ(CellText(*app->modules.table.Find(e.MacText()), ModuleColumn::kDhcp), "Off");
}

TEST_F(ModuleBatchesTest, ARefusedAddressPlanNamesTheAddressAndSendsNothing) {
  struct Case {
    std::vector<std::string> typed;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"10.77.0.1", "", ""}, "The plan is refused: 10.77.0.1 is this PC's address."},
      {{"10.77.0.11", "", ""},
       "The plan is refused: 10.77.0.11 is held by " + c.MacText() +
           ", which the plan does not re-address."},
      {{"10.77.0.254", "", ""},
       "The plan is refused: 10.77.0.255 is the broadcast address of 10.77.0.0/24."},
      {{"10.77.0.60", "255.255.0.0", "10.77.0.300"},
       "The plan is refused: Gateway \"10.77.0.300\" is not an address (four numbers 0 to 255 "
       "joined by \".\")."},
  };
  search({a, b, c});
  select({a, b});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed[0]);
    fake.dialogs.typed_texts.push_back(k.typed);
    batches().cmdAssign.click();
    EXPECT_EQ(LastMessage(), k.message + "\nNothing was sent.");
  }
  // Cancelling the form asks nothing more.
  const std::size_t messages = fake.dialogs.messages.size();
  batches().cmdAssign.click();
  EXPECT_EQ(fake.dialogs.messages.size(), messages);
  fake.loop.RunFor(3000);
  EXPECT_TRUE(sent("SETT").empty());
  EXPECT_FALSE(batches().busy());
}

TEST_F(ModuleBatchesTest, CopySettingsFromTheCurrentRow_ARecordTheEditorCannotShowIsNamed) {
  TestRecord source = c;
  source.op_mode = 2;
  source.server_port = 9100;
  source.baud_code = 0xA0;
  TestRecord odd = TestRecord::OnTestLan(0x0F, 13);
  odd.op_mode = 3;
  search({source, d, odd});
  select({source, d, odd}, &source);
  fake.dialogs.answers.push_back(MessageAnswer::kYes);
  batches().cmdCopy.click();
  const std::string preview = LastMessage();
  EXPECT_EQ(preview.substr(0, preview.find('\n')),
            "The shared settings of " + source.MacText() + " go to 1 module, one write each:");
  EXPECT_NE(preview.find("\nRefused:\n  " + odd.MacText() +
                         ": holds values the editor cannot show: mode 3"),
            std::string::npos)
      << preview;

  AnswerSetc(fake.loop.now() + 100, d);
  fake.loop.RunFor(1500);
  const std::vector<SentData> sett = sent("SETT");
  ASSERT_EQ(sett.size(), 1u);
  TestRecord expected = d;
  expected.op_mode = 2;
  expected.server_port = 9100;
  expected.baud_code = 0xA0;
  EXPECT_EQ(sett[0].data, ExpectedSett(expected));
  EXPECT_EQ(status(d), "Saved");
  EXPECT_EQ(status(odd), "");

  // Without the current row among the selected, there is no source.
  select({d, odd});
  batches().cmdCopy.click();
  EXPECT_NE(LastMessage().find("Select the module to copy from"), std::string::npos);
  EXPECT_EQ(sent("SETT").size(), 1u);
}

TEST_F(ModuleBatchesTest, ClosingWhileABatchRunsAsks_ANewSearchKeepsItsRows) {
  search({c, d});
  app->modules.Show();
  select({c, d});
  fake.dialogs.typed_texts.push_back(std::vector<std::string>{"10.77.0.70", "", ""});
  fake.dialogs.answers.push_back(MessageAnswer::kYes);
  batches().cmdAssign.click();
  ASSERT_TRUE(batches().busy());

  fake.dialogs.answers.push_back(MessageAnswer::kNo);
  app->modules.RequestClose();
  EXPECT_EQ(LastMessage(), kCloseWhileBusy);
  EXPECT_TRUE(app->modules.frmModules.visible());
  EXPECT_TRUE(batches().busy());

  // A new search in which neither module answers: their rows stay, as they were waiting.
  app->configuration.SearchBoards();
  ASSERT_NE(app->modules.table.Find(c.MacText()), nullptr);
  ASSERT_NE(app->modules.table.Find(d.MacText()), nullptr);
  EXPECT_EQ(status(c), "Not confirmed");

  // Retried, then closed with a yes that cancels it.
  batches().cmdRetry.click();
  ASSERT_TRUE(batches().busy());
  fake.dialogs.answers.push_back(MessageAnswer::kYes);
  app->modules.RequestClose();
  EXPECT_FALSE(app->modules.frmModules.visible());
  EXPECT_EQ(status(c), "Cancelled");
  EXPECT_EQ(status(d), "Cancelled");
  EXPECT_EQ(sent("SETT").size(), 3u);  // d was cancelled before its turn

  // Idle: it closes without asking, and the next search lets the rows go.
  app->modules.Show();
  const std::size_t messages = fake.dialogs.messages.size();
  app->modules.RequestClose();
  EXPECT_EQ(fake.dialogs.messages.size(), messages);
  EXPECT_FALSE(app->modules.frmModules.visible());
  app->configuration.SearchBoards();
  EXPECT_TRUE(app->modules.table.rows().empty());
}

TEST(BatchUploadTime, WavesOfTheLimitAtThePace) {
  struct Case {
    std::uint64_t bytes;
    std::size_t modules, at_once;
    std::uint64_t ms;
  };
  const std::vector<Case> cases = {
      {3000, 1, 16, 500 + 300 + 3 * 500},
      {65536, 20, 20, 500 + 300 + 64 * 500 + 19 * 50},
      {1024, 5, 2, 3 * (500 + 300 + 500) + 50},
      {1024, 0, 16, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(BatchUploadMs(k.bytes, k.modules, k.at_once), k.ms) << k.bytes << " " << k.modules;
  }
  EXPECT_EQ(DurationText(2300), "0:03");
  EXPECT_EQ(DurationText(65000), "1:05");
}

}  // namespace
}  // namespace lanthorn::testing
