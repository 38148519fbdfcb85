#include "engine/subnet_sweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace lanthorn::testing {
namespace {

// Every event as a line, so that order is what the tests compare.
class SweepLog : public SweepEvents {
 public:
  void SweepProbeNext(const SweepProbe& probe) override {
    add("next " + probe.address + ":" + probe.port_text);
  }
  void SweepProbeDone(const SweepResult& result) override {
    add((result.accepted ? "open " : "shut ") + result.probe.address + ":" +
        result.probe.port_text);
    if (on_done) on_done(result);
  }
  void SweepPortNotANumber(const std::string& port_text) override { add("nan " + port_text); }
  void SweepFinished() override { add("finished"); }
  void SweepCancelled() override { add("cancelled"); }

  std::vector<std::string> lines;
  std::function<void(const SweepResult&)> on_done;
  // A new sweep may follow the end of one.
  bool restarts = false;

 private:
  void add(std::string line) {
    // Nothing may follow the end of a sweep.
    if (!restarts && !lines.empty() &&
        (lines.back() == "finished" || lines.back() == "cancelled")) {
      ADD_FAILURE() << line << " after " << lines.back();
    }
    lines.push_back(std::move(line));
  }
};

// The lines a sweep of `ports` gives when only the hosts in `open` accept.
std::vector<std::string> SweepLines(const std::string& prefix,
                                    const std::vector<std::string>& ports,
                                    const std::set<std::string>& open) {
  std::vector<std::string> lines;
  for (const std::string& port : ports) {
    if (!PortNumber(port)) {
      lines.push_back("nan " + port);
      continue;
    }
    for (int host = 1; host <= kLastHost; ++host) {
      const std::string target = prefix + std::to_string(host) + ":" + port;
      lines.push_back("next " + target);
      lines.push_back((open.count(target) != 0 ? "open " : "shut ") + target);
    }
  }
  lines.push_back("finished");
  return lines;
}

class SubnetSweepTest : public ::testing::Test {
 protected:
  SubnetSweepTest() {
    fake.sockets.OnConnect([this](FakeSocket& socket) {
      const std::string target = socket.remoteHost() + ":" + std::to_string(socket.remotePort());
      attempts.push_back(target);
      auto accept = accept_after.find(target);
      if (accept == accept_after.end()) return;  // silent
      const int attempt = socket.ConnectCalls();
      fake.loop.ScheduleAfter(accept->second, [&socket, attempt] {
        if (socket.ConnectCalls() == attempt) socket.CompleteConnect();
      });
    });
  }
  void RunToEnd(SubnetSweep& sweep) {
    while (sweep.running()) fake.loop.WaitForEvents();
  }

  FakePlatform fake;
  std::map<std::string, int> accept_after;  // "host:port" -> ms
  std::vector<std::string> attempts;
  SweepLog log;
  SubnetSweep sweep{fake.loop, fake.sockets, log};
};

TEST_F(SubnetSweepTest, ReportsInSweepOrderWhateverOrderTheHostsAnswerIn) {
  // Host 1 answers near the end of its budget, host 3 at once: 3 is known long before 1
  // but reported after it; 9 answers too late to count.
  accept_after = {{"10.0.0.1:80", 90}, {"10.0.0.3:80", 1},   {"10.0.0.200:80", 40},
                  {"10.0.0.9:80", 96}, {"10.0.0.7:8080", 2}, {"10.0.0.7:81", 2}};
  PortList ports({"80", "8080", "x", "81"});
  std::size_t attempts_at_first_report = 0;
  log.on_done = [&](const SweepResult&) {
    if (attempts_at_first_report == 0) attempts_at_first_report = attempts.size();
  };

  sweep.Start("10.0.0.", ports);
  RunToEnd(sweep);

  EXPECT_EQ(log.lines, SweepLines("10.0.0.", {"80", "8080", "x", "81"},
                                  {"10.0.0.1:80", "10.0.0.3:80", "10.0.0.200:80", "10.0.0.7:8080",
                                   "10.0.0.7:81"}));
  // Probes run ahead of the reports, each host once per port in sweep order.
  EXPECT_GE(attempts_at_first_report, static_cast<std::size_t>(kProbesInFlight));
  ASSERT_EQ(attempts.size(), 3u * 255u);
  EXPECT_EQ(attempts.front(), "10.0.0.1:80");
  EXPECT_EQ(attempts[255], "10.0.0.1:8080");
  EXPECT_EQ(attempts.back(), "10.0.0.255:81");
  EXPECT_EQ(fake.sockets.socket("Winsock2").state(), socket_state::kClosed);
}

TEST_F(SubnetSweepTest, StopLaunchesNothingMoreAndReportsWhatWasUnderWay) {
  PortList ports({"80"});
  std::size_t attempts_at_stop = 0;
  fake.loop.ScheduleAt(30, [&] {
    attempts_at_stop = attempts.size();
    sweep.Stop();
  });
  sweep.Start("10.0.0.", ports);
  RunToEnd(sweep);

  ASSERT_GT(attempts_at_stop, 1u);
  ASSERT_LT(attempts_at_stop, 255u);
  EXPECT_EQ(attempts.size(), attempts_at_stop);
  // Every probe launched is reported, in order, and then the end.
  ASSERT_EQ(log.lines.size(), 2 * attempts_at_stop + 1);
  for (std::size_t i = 0; i < attempts_at_stop; ++i) {
    EXPECT_EQ(log.lines[2 * i + 1], "shut 10.0.0." + std::to_string(i + 1) + ":80");
  }
  EXPECT_EQ(log.lines.back(), "finished");
}

TEST_F(SubnetSweepTest, CancelClosesEveryProbeAndNothingFollows) {
  accept_after = {{"10.0.0.2:80", 200}};  // would come after the cancel
  PortList ports({"80"});

  // From outside, while probes are under way...
  fake.loop.ScheduleAt(30, [&] { sweep.Cancel(); });
  sweep.Start("10.0.0.", ports);
  RunToEnd(sweep);
  fake.loop.RunFor(1000);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back(), "cancelled");
  for (std::size_t i = 0; i < kProbesInFlight; ++i) {
    const std::string name = i == 0 ? "Winsock2" : "Winsock2_probe" + std::to_string(i);
    EXPECT_EQ(fake.sockets.socket(name).state(), socket_state::kClosed) << name;
  }

  // ...and from inside a report, as the window does on a stop request.
  log.lines.clear();
  log.on_done = [&](const SweepResult& result) {
    if (result.probe.address == "10.0.0.3") sweep.Cancel();
  };
  sweep.Start("10.0.0.", ports);
  RunToEnd(sweep);
  fake.loop.RunFor(1000);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"next 10.0.0.1:80", "shut 10.0.0.1:80", "next 10.0.0.2:80",
                                      "shut 10.0.0.2:80", "next 10.0.0.3:80", "shut 10.0.0.3:80",
                                      "cancelled"}));
  // Cancelling what has ended says nothing.
  sweep.Cancel();
  EXPECT_EQ(log.lines.back(), "cancelled");
  EXPECT_EQ(log.lines.size(), 7u);
}

TEST_F(SubnetSweepTest, ARestartCancelsTheSweepUnderWay) {
  PortList first({"80"});
  PortList second({"8080"});
  log.restarts = true;
  log.on_done = [&](const SweepResult& result) {
    if (result.probe.address == "10.0.0.2" && result.probe.port_text == "80") {
      sweep.Start("10.0.1.", second);
    }
  };
  sweep.Start("10.0.0.", first);
  RunToEnd(sweep);
  std::vector<std::string> expected = {"next 10.0.0.1:80", "shut 10.0.0.1:80", "next 10.0.0.2:80",
                                       "shut 10.0.0.2:80", "cancelled"};
  const std::vector<std::string> rest = SweepLines("10.0.1.", {"8080"}, {});
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(log.lines, expected);
}

TEST_F(SubnetSweepTest, TwoSweepsRunAtOnceEachInItsOwnOrder) {
  SweepLog other_log;
  SubnetSweep other(fake.loop, fake.sockets, other_log, "Other");
  accept_after = {{"10.0.0.9:80", 50}, {"10.0.1.4:8000", 10}};
  PortList ports_a({"80"});
  PortList ports_b({"8000"});
  sweep.Start("10.0.0.", ports_a);
  other.Start("10.0.1.", ports_b);
  while (sweep.running() || other.running()) fake.loop.WaitForEvents();
  EXPECT_EQ(log.lines, SweepLines("10.0.0.", {"80"}, {"10.0.0.9:80"}));
  EXPECT_EQ(other_log.lines, SweepLines("10.0.1.", {"8000"}, {"10.0.1.4:8000"}));
}

TEST_F(SubnetSweepTest, NoPortChosenEndsAtOnce) {
  struct NoneChosen : SweepPorts {
    std::size_t PortCount() const override { return 5; }
    bool PortChosen(std::size_t) override { return false; }
    std::string PortText(std::size_t) override { return "80"; }
  } ports;
  sweep.Start("10.0.0.", ports);
  EXPECT_FALSE(sweep.running());
  EXPECT_EQ(log.lines, std::vector<std::string>{"finished"});
  EXPECT_TRUE(attempts.empty());
}

}  // namespace
}  // namespace lanthorn::testing
