#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/main_window.h"
#include "fake_platform.h"
#include "fake_status_window.h"
#include "test_records.h"

namespace lanthorn::testing {

// The whole main window on fakes, loaded.
class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override { load(); }

  void load() {
    app = std::make_unique<frmNMCConf>(fake.platform, status_windows.factory());
    status_windows.watch(app->boards);
    app->Load();
  }

  FakeSocket& udp() { return fake.sockets.socket("WinsockUDP"); }

  // Delivers an answer from a module at the given virtual time.
  void AnswerAt(std::int64_t time, const TestRecord& record, const std::string& tag = "IMIN") {
    fake.loop.ScheduleAt(time,
                         [this, bytes = record.answer(tag)] { udp().DeliverDatagram(bytes); });
  }

  std::vector<std::string> RowKeys() const {
    std::vector<std::string> keys;
    for (const ListRow& row : app->configuration.fields.ListBoards.rows()) keys.push_back(row.key);
    return keys;
  }

  FakePlatform fake;
  FakeStatusWindows status_windows{fake.loop};
  std::unique_ptr<frmNMCConf> app;
};

}  // namespace lanthorn::testing
