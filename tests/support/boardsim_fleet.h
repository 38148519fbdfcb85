#pragma once

// Several modules played by one boardsim on the far side of the private LAN, each on its own
// address with its own firmware port 1470, its own expected firmware and its own faults, so
// that a test can send firmware to several modules at once over real sockets.
//
// The test runs through `scripts/private-lan.sh --fleet` (in CMake:
// CROSSCOMPILING_EMULATOR "${LANTHORN_PRIVATE_LAN};--fleet"): the test holds lan0,
// 10.77.0.1/24; boardsim runs behind lan0peer with every module's address added there.
//
//   const TestRecord a = FleetRecord(10), b = FleetRecord(11);  // 10.77.0.10, 10.77.0.11
//   BoardsimFleet fleet({{a, firmware_a}, {b, firmware_b, {"refuse-firmware"}}});
//   ASSERT_TRUE(fleet.ready()) << fleet.boardsim().Output();
//   ... search, then send firmware_a to a and firmware_b to b at once ...
//   EXPECT_THAT(fleet.WaitForResult(a), StartsWith("firmware ok"));
//   EXPECT_EQ(fleet.Received(a), firmware_a);  // byte-exact, whatever boardsim checked
//   EXPECT_EQ(fleet.WaitForResult(b), "firmware refused for 02:00:00:00:00:0B (fault)");
//
// Waits handle events (QTest::qWaitFor), so a test that drives sockets from the event loop
// keeps running while it waits. boardsim checks each stream against the module's firmware
// when one is given: its result then says "firmware ok" only for those exact bytes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "boardsim_process.h"
#include "test_records.h"
#include "wait.h"

namespace lanthorn::testing {

struct FleetModule {
  FleetModule(const TestRecord& record, const QByteArray& firmware = {},
              const QStringList& faults = {})
      : record(record), firmware(firmware), faults(faults) {}

  // Its localIp (10.77.0.2 to 10.77.0.254) is where it answers and takes its firmware.
  TestRecord record;
  // The stream it must receive; empty: any stream is taken.
  QByteArray firmware;
  // boardsim's fault names, as in a scenario: "refuse-firmware", "break-firmware=1024", ...
  QStringList faults;
};

// A record for the far side: MAC 02:00:00:00:00:<host>, address 10.77.0.<host>.
TestRecord FleetRecord(std::uint8_t host);

class BoardsimFleet {
 public:
  // Starts boardsim (with `arguments` added) and handles events until it listens or ends.
  explicit BoardsimFleet(const std::vector<FleetModule>& modules,
                         const QStringList& arguments = {});
  BoardsimFleet(const BoardsimFleet&) = delete;
  BoardsimFleet& operator=(const BoardsimFleet&) = delete;

  bool ready() const { return boardsim_.ready(); }
  Boardsim& boardsim() { return boardsim_; }

  // Every line boardsim printed so far that names this module: its answers, the FIRS for
  // it, its firmware connection and the lines of its stream (those start "MAC: ").
  QStringList Log(const TestRecord& module) const;
  // Handles events until the module's firmware has a result and returns that line without
  // the "MAC: " in front: "firmware ok 3000 bytes for MAC sha256 ...", "firmware failed:
  // ...", "firmware broken after 1024 bytes (fault)", "firmware refused for MAC (fault)".
  // Empty when none comes in time.
  QString WaitForResult(const TestRecord& module, int timeout_ms = kGuardMs);
  // The bytes of the module's last firmware stream, all that arrived (also of a failed
  // one); written before its result line, empty before any stream.
  QByteArray Received(const TestRecord& module) const;

 private:
  QString ResultLine(const TestRecord& module) const;

  QTemporaryDir dir_;
  Boardsim boardsim_;
};

}  // namespace lanthorn::testing
