#include "config/firmware_upload.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "fake_network_interfaces.h"
#include "fake_platform.h"
#include "fake_status_window.h"
#include "fake_window_services.h"
#include "protocol/config_messages.h"
#include "test_records.h"

namespace lanthorn::testing {
namespace {

// Firmware files in memory, counting what the upload reads.
class MemoryFiles : public Files {
 public:
  std::optional<std::uint64_t> Probe(const std::string& path) override {
    if (unreadable.count(path)) throw FileError("Device not ready: " + path);
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return claimed_size.value_or(it->second.size());
  }
  std::unique_ptr<FileReader> Open(const std::string& path) override {
    ++opens;
    const std::optional<std::uint64_t> size = Probe(path);
    if (!size) throw FileError("No such file: " + path);
    return std::make_unique<Reader>(*this, files.at(path), *size);
  }
  void WriteAtomically(const std::string& path, const Bytes& contents) override {
    files[path] = contents;
  }

  std::map<std::string, Bytes> files;
  std::set<std::string> unreadable;
  std::optional<std::uint64_t> claimed_size;  // a size the disk would report
  std::optional<std::size_t> fail_read_at;    // reading past this offset fails
  int opens = 0;
  std::size_t bytes_read = 0;

 private:
  class Reader : public FileReader {
   public:
    Reader(MemoryFiles& owner, const Bytes& bytes, std::uint64_t size)
        : owner_(owner), bytes_(bytes), size_(size) {}
    std::uint64_t size() const override { return size_; }
    Bytes Read(std::size_t count) override {
      if (owner_.fail_read_at && offset_ + count > *owner_.fail_read_at) throw FileError("read");
      if (offset_ + count > bytes_.size()) throw FileError("short file");
      Bytes out(bytes_.begin() + static_cast<long>(offset_),
                bytes_.begin() + static_cast<long>(offset_ + count));
      offset_ += count;
      owner_.bytes_read += count;
      return out;
    }

   private:
    MemoryFiles& owner_;
    const Bytes& bytes_;
    std::uint64_t size_;
    std::size_t offset_ = 0;
  };
};

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

struct Handover {
  double value;
  std::int64_t time;
};

// The upload with the status window it opens, played on the fakes: the module accepts the
// connection 100 ms after the window opens unless a test scripts otherwise.
struct UploadRig {
  UploadRig() {
    state.BoardSelected = kTrue;
    state.SelectedBoard = BoardConfig::Decode(record.bytes());
    fields.txtIP.SetText("10.77.0.20");
    fields.txtDirectIP.SetText("10.77.0.30");
    status_windows.watch(state);
    status_windows.close_after = 0;
  }

  void AddFile(const std::string& path, std::size_t size) { files.files[path] = Pattern(size); }

  void upload() { unit.UploadFirmware(); }

  FakeSocket& winsockUP() { return fake.sockets.socket("winsockUP"); }
  // What the transfer handed to the socket, each send as one entry.
  std::vector<Bytes> sends() {
    std::vector<Bytes> out;
    if (!fake.sockets.has("winsockUP")) return out;
    for (const SentData& s : winsockUP().sent()) out.push_back(s.data);
    return out;
  }
  const StatusWindowRecord& result() {
    EXPECT_EQ(status_windows.shown.size(), 1u);
    return status_windows.shown.at(0);
  }

  FakePlatform fake;
  BoardState state;
  SettingsFields fields;
  MemoryFiles files;
  TestRecord record;
  ConfigChannel channel{fake.sockets, fake.interfaces, fake.diagnostics};
  std::size_t broadcasts_seen = 0;
  // What went out on the configuration socket since the last clearBroadcasts().
  std::vector<Bytes> broadcasts() {
    std::vector<Bytes> out;
    if (!fake.sockets.has("WinsockUDP")) return out;
    const auto& sent = fake.sockets.socket("WinsockUDP").sent();
    for (std::size_t i = broadcasts_seen; i < sent.size(); ++i) out.push_back(sent[i].data);
    return out;
  }
  void ClearBroadcasts() {
    broadcasts_seen =
        fake.sockets.has("WinsockUDP") ? fake.sockets.socket("WinsockUDP").sent().size() : 0;
  }
  FakeStatusWindows status_windows{fake.loop};
  std::vector<Handover> handovers;
  std::function<void()> on_connected = [this] { winsockUP().CompleteConnect(); };
  std::function<void()> on_progress;
  std::unique_ptr<frmState> window;
  FunctionStatusHost host{[this] {
    window = std::make_unique<frmState>(fake.platform, state, unit);
    window->ProgressFile.changed.connect([this] {
      const double value = window->ProgressFile.value();
      if (window->ProgressFile.maximum() > 10 && value > 0 &&
          (handovers.empty() || handovers.back().value != value)) {
        handovers.push_back({value, fake.loop.now()});
        if (on_progress) on_progress();
      }
    });
    window->ShowMsg();
    fake.loop.ScheduleAfter(100, [this] { on_connected(); });
    status_windows.factory()(*window)->ShowModal();
  }};
  FirmwareUpload unit{fake.platform, state, fields, channel, host, files};
};

class FirmwareUploadTest : public ::testing::Test, public UploadRig {};

TEST_F(FirmwareUploadTest, StreamIsTheLengthThenTheFileInPacedChunks) {
  const struct {
    std::size_t size;
    Bytes prefix;
    std::size_t chunks;
    std::size_t last;
  } cases[] = {
      {3000, {0x00, 0x00, 0x0B, 0xB8}, 3, 952},
      {2048, {0x00, 0x00, 0x08, 0x00}, 2, 1024},
      {1024, {0x00, 0x00, 0x04, 0x00}, 1, 1024},
      {100000, {0x00, 0x01, 0x86, 0xA0}, 98, 672},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    FakePlatform& f = fake;  // one program, uploading one file after another
    const std::string path = "/fw/image" + std::to_string(c.size) + ".bin";
    AddFile(path, c.size);
    f.dialogs.chosen_file = path;
    handovers.clear();
    status_windows.shown.clear();
    ClearBroadcasts();
    const std::size_t pauses_before = f.loop.pauses().size();
    const std::int64_t start = f.loop.now();
    upload();

    ASSERT_EQ(broadcasts().size(), 1u);
    EXPECT_EQ(broadcasts()[0], BuildFirsMessage(state.SelectedBoard));
    EXPECT_EQ(broadcasts()[0].size(), 90u);
    EXPECT_EQ(state.UploadHost, "10.77.0.20");
    EXPECT_EQ(unit.FirmwarePath, path);

    const std::vector<Bytes> sent = sends();
    ASSERT_EQ(sent.size(), c.chunks + 1);
    EXPECT_EQ(sent[0], c.prefix);
    Bytes body;
    for (std::size_t i = 1; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].size(), i == sent.size() - 1 ? c.last : 1024u) << "chunk " << i;
      body.insert(body.end(), sent[i].begin(), sent[i].end());
    }
    EXPECT_EQ(body, files.files[path]);

    // Announce, 500 ms; connected 100 ms later; 300 ms after the prefix and 500 ms before
    // each chunk; progress counts the file's bytes only.
    std::vector<int> expected_pauses{500, 300};
    expected_pauses.insert(expected_pauses.end(), c.chunks, 500);
    EXPECT_EQ(std::vector<int>(f.loop.pauses().begin() + static_cast<long>(pauses_before),
                               f.loop.pauses().end()),
              expected_pauses);
    ASSERT_EQ(handovers.size(), c.chunks);
    const std::int64_t prefix_time = start + 500 + 100;
    for (std::size_t k = 0; k < c.chunks; ++k) {
      EXPECT_EQ(handovers[k].value,
                std::min<double>(1024.0 * static_cast<double>(k + 1), static_cast<double>(c.size)));
      EXPECT_EQ(handovers[k].time, prefix_time + 300 + 500 * static_cast<std::int64_t>(k + 1));
    }
    // Timer3 ends the upload 3000 ms after the last chunk, the result 100 ms later.
    EXPECT_EQ(result().result_text, "Complete uploading");
    EXPECT_EQ(result().state_at_result, operation_state::kUploadDone);
    EXPECT_EQ(result().result_time, handovers.back().time + 3000 + 100);
    EXPECT_EQ(state.OperationState, operation_state::kIdle);  // after "Close"
  }
}

TEST_F(FirmwareUploadTest, TimeSpentBetweenChunksDoesNotAddUp) {
  AddFile("/fw/a.bin", 4096);
  fake.dialogs.chosen_file = "/fw/a.bin";
  // Showing the first chunk's progress (at 1400) is slow.
  on_progress = [this] {
    if (handovers.size() == 1) fake.loop.pause(120);
  };
  upload();
  // The next pause is shortened by what the event took; the last chunk is on time.
  EXPECT_EQ(fake.loop.pauses(), (std::vector<int>{500, 300, 500, 120, 380, 500, 500}));
  ASSERT_EQ(handovers.size(), 4u);
  EXPECT_EQ(handovers.back().time, 500 + 100 + 300 + 4 * 500);
}

TEST(FirmwareUploadFailure, EachEndsInFailToUploadAndStaysSo) {
  const struct {
    const char* name;
    std::function<void(UploadRig&)> script;
    std::size_t bytes_read_at_most;
  } cases[] = {
      {"refused", [](UploadRig& t) { t.on_connected = [&t] { t.winsockUP().RaiseError(); }; }, 0},
      // The module hangs up after the first chunk: no "Complete uploading" for half an image.
      {"closed part way",
       [](UploadRig& t) {
         t.fake.loop.ScheduleAt(500 + 100 + 800 + 1, [&t] { t.winsockUP().PeerClose(); });
       },
       2048},
      {"reset part way",
       [](UploadRig& t) {
         t.fake.loop.ScheduleAt(500 + 100 + 800 + 1,
                                [&t] { t.winsockUP().RaiseError(socket_error::kConnectionReset); });
       },
       2048},
      {"file unreadable part way", [](UploadRig& t) { t.files.fail_read_at = 1024; }, 1024},
      {"larger than the prefix can tell",
       [](UploadRig& t) { t.files.claimed_size = 0x100000000ull; }, 0},
      // Everything handed over, but the module closes before the socket wrote it out.
      {"closed with bytes unwritten",
       [](UploadRig& t) {
         t.fake.loop.ScheduleAt(500 + 100 + 300 + 1500 + 10, [&t] {
           t.winsockUP().SetUnwritten(400);
           t.winsockUP().PeerClose();
         });
       },
       3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UploadRig t;
    t.AddFile("/fw/a.bin", 3000);
    t.fake.dialogs.chosen_file = "/fw/a.bin";
    c.script(t);
    t.upload();
    EXPECT_EQ(t.result().result_text, "Fail to upload");
    EXPECT_EQ(t.result().state_at_result, operation_state::kUploading);
    EXPECT_LE(t.files.bytes_read, c.bytes_read_at_most);
    if (c.bytes_read_at_most == 0) {
      EXPECT_TRUE(t.sends().empty());
    }
    // Nothing later turns the failure into a success.
    EXPECT_EQ(t.status_windows.shown.size(), 1u);
    EXPECT_EQ(t.state.OperationState, operation_state::kIdle);
  }
}

TEST_F(FirmwareUploadTest, ModuleRestartingAfterEveryByteWentOutIsSuccess) {
  AddFile("/fw/a.bin", 3000);
  fake.dialogs.chosen_file = "/fw/a.bin";
  // The last chunk goes at 500+100+300+1500; the module closes right after.
  fake.loop.ScheduleAt(500 + 100 + 300 + 1500 + 10, [this] { winsockUP().PeerClose(); });
  upload();
  EXPECT_EQ(result().result_text, "Complete uploading");
  EXPECT_EQ(result().result_time, 500 + 100 + 300 + 1500 + 10 + 100);
}

TEST_F(FirmwareUploadTest, ChecksBeforeTheDialogLeaveEverythingAsItWas) {
  state.OperationState = operation_state::kIdle;
  unit.FirmwarePath = "/fw/old.bin";
  state.BoardSelected = kFalse;
  upload();
  EXPECT_TRUE(fake.dialogs.file_requests.empty());
  EXPECT_TRUE(fake.dialogs.messages.empty());

  state.BoardSelected = kTrue;
  int focus = 0;
  fields.txtIP.focus_requested.connect([&] { ++focus; });
  for (const char* address : {"192.168.1.300", "192.168.1", "192..1.2", "1.2.3.4.5", "a.b.c.d",
                              "1.2.3.-4", "1.2.3. 4", ""}) {
    SCOPED_TRACE(address);
    fields.txtIP.SetText(address);
    fake.dialogs.messages.clear();
    upload();
    ASSERT_EQ(fake.dialogs.texts(), std::vector<std::string>{"Invalid IP Address."});
    EXPECT_EQ(fake.dialogs.messages[0].title, "VORuvo NMC Information");
  }
  EXPECT_EQ(focus, 8);
  EXPECT_TRUE(fake.dialogs.file_requests.empty());
  EXPECT_TRUE(broadcasts().empty());
  EXPECT_EQ(state.OperationState, operation_state::kIdle);
  EXPECT_EQ(unit.FirmwarePath, "/fw/old.bin");
}

TEST_F(FirmwareUploadTest, DialogAsksAgainForMissingOrEmptyFilesAndCancelEndsQuietly) {
  state.OperationState = operation_state::kIdle;
  AddFile("/fw/empty.bin", 0);
  fake.dialogs.chosen_files = {"/fw/missing.bin", "/fw/empty.bin", std::nullopt};
  upload();
  ASSERT_EQ(fake.dialogs.file_requests.size(), 3u);
  for (const FileOpenRequest& request : fake.dialogs.file_requests) {
    EXPECT_EQ(request.title, "File Select");
    EXPECT_EQ(request.filter, "Bin File (*.bin)|*.bin|All File (*.*)|*.*");
    EXPECT_EQ(request.initial_file_name, "");
  }
  EXPECT_EQ(fake.dialogs.texts(),
            (std::vector<std::string>{"No existing /fw/missing.bin", "Empty file /fw/empty.bin"}));
  EXPECT_EQ(unit.FirmwarePath, "/fw/empty.bin");  // the last choice stays
  EXPECT_EQ(state.OperationState, operation_state::kIdle);
  EXPECT_TRUE(broadcasts().empty());
  EXPECT_TRUE(status_windows.shown.empty());
  EXPECT_EQ(files.opens, 0);
}

TEST_F(FirmwareUploadTest, PathThatCannotBeLookedAtShowsWhyAndStops) {
  files.unreadable.insert("/media/cd/fw.bin");
  fake.dialogs.chosen_files = {"/media/cd/fw.bin", "/never/asked.bin"};
  upload();
  EXPECT_EQ(fake.dialogs.file_requests.size(), 1u);
  EXPECT_EQ(fake.dialogs.texts(), std::vector<std::string>{"Device not ready: /media/cd/fw.bin"});
  EXPECT_EQ(state.OperationState, operation_state::kIdle);
  EXPECT_TRUE(broadcasts().empty());
}

TEST_F(FirmwareUploadTest, FailedAnnouncementDoesNotStopTheUpload) {
  AddFile("/fw/a.bin", 100);
  fake.dialogs.chosen_file = "/fw/a.bin";
  fake.sockets.socket("WinsockUDP").FailNext("sendData", socket_error::kNetworkUnreachable);
  upload();
  EXPECT_EQ(result().result_text, "Complete uploading");
  EXPECT_EQ(sends().size(), 2u);
}

TEST_F(FirmwareUploadTest, FirsGoesOutOfTheInterfaceTheBoardAnsweredOn) {
  // One network reached by lan0 and wlan0.
  fake.interfaces.interfaces = {Loopback(), Lan("lan0", 2, "10.77.0.1/24"),
                                Lan("wlan0", 3, "10.77.0.2/24")};
  state.SelectedBoardKey = record.MacText();
  AddFile("/fw/a.bin", 100);
  fake.dialogs.chosen_file = "/fw/a.bin";
  const struct {
    const char* name;
    std::optional<InterfaceId> heard;
    std::vector<int> via;
  } cases[] = {
      {"heard on wlan0", InterfaceId{"wlan0", 3}, {3}},
      {"the system did not tell", InterfaceId{}, {2, 3}},
      {"not heard at all", std::nullopt, {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.board_interfaces.clear();
    if (c.heard) state.board_interfaces[record.MacText()] = *c.heard;
    status_windows.shown.clear();
    ClearBroadcasts();
    upload();
    std::vector<int> via;
    const auto& sent = fake.sockets.socket("WinsockUDP").sent();
    for (std::size_t i = broadcasts_seen; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].data, BuildFirsMessage(state.SelectedBoard));
      via.push_back(sent[i].interface_index);
    }
    EXPECT_EQ(via, c.via);
  }
}

TEST_F(FirmwareUploadTest, DirectModeWaitsBoundedForTheGoAhead) {
  AddFile("/fw/a.bin", 100);
  fake.dialogs.chosen_file = "/fw/a.bin";
  fields.chkDirect.SetValue(1);
  state.OperationState = operation_state::kIdle;

  // No go-ahead: given up after the wait, nothing sent, the state as before.
  upload();
  EXPECT_EQ(fake.loop.now(), kDirectGoAheadWaitMs);
  EXPECT_EQ(fake.dialogs.texts(), std::vector<std::string>{kDirectNotReady});
  EXPECT_EQ(state.OperationState, operation_state::kIdle);
  EXPECT_TRUE(status_windows.shown.empty());

  // With it: no FIRS, the direct address, a 3000 ms pause, then the window.
  const std::int64_t start = fake.loop.now();
  fake.loop.ScheduleAfter(2000, [this] { unit.DirectUploadReady(); });
  upload();
  EXPECT_TRUE(broadcasts().empty());
  EXPECT_EQ(state.UploadHost, "10.77.0.30");
  ASSERT_EQ(status_windows.shown.size(), 1u);
  EXPECT_EQ(status_windows.shown[0].opened_at, start + 2000 + 3000);
  EXPECT_EQ(status_windows.shown[0].result_text, "Complete uploading");
}

TEST(UploadProgressText, ShowsShareAndTimeLeftAtThePace) {
  EXPECT_EQ(UploadProgressText(0, 3000), "0% - 0:02 left");
  EXPECT_EQ(UploadProgressText(1024, 3000), "34% - 0:01 left");
  EXPECT_EQ(UploadProgressText(3000, 3000), "100%");
  EXPECT_EQ(UploadProgressText(0, 512 * 1024), "0% - 4:17 left");
  EXPECT_EQ(UploadProgressText(256 * 1024, 512 * 1024), "50% - 2:08 left");
}

}  // namespace
}  // namespace lanthorn::testing
