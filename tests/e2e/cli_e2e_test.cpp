// lanthorn-cli run as a script runs it, inside the private LAN, against boardsim: what it
// prints is compared with boardsim's records, what it sends with boardsim's log.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include "boardsim_process.h"
#include "qt_test_support.h"
#include "scenario.h"
#include "test_records.h"
#include "wait.h"

namespace lanthorn::testing {
namespace {

struct CliRun {
  int exit_code = -1;
  QString out;
  QString err;
};

// Runs the program to its end, handling events meanwhile so that boardsim's log keeps coming.
CliRun RunCli(const QStringList& arguments) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(QStringLiteral(LANTHORN_CLI), arguments);
  const bool ended = WaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000);
  if (!ended || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "lanthorn-cli " << arguments.join(' ').toStdString() << " did not end";
    return {};
  }
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

class CliE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qgetenv("LANTHORN_PRIVATE_LAN"), "ready")
        << "run through scripts/private-lan.sh: these tests broadcast";
  }
  void StartBoardsim(const QStringList& arguments = {}) {
    sim = std::make_unique<Boardsim>(std::vector<TestRecord>{b, a, c}, arguments);
    ASSERT_TRUE(sim->ready()) << sim->Output();
  }
  // Lets boardsim's last lines in, for a check that something did NOT arrive.
  void SettleLog() { settle(300); }

  // Answering B, A, C; C shares B's address.
  const TestRecord b = TestRecord::OnTestLan(0x0B, 11);
  const TestRecord a = TestRecord::OnTestLan(0x0A, 10);
  const TestRecord c = TestRecord::OnTestLan(0x0C, 11);
  std::unique_ptr<Boardsim> sim;
};

TEST_F(CliE2eTest, DiscoverListsEveryModuleByMacInEachFormat) {
  StartBoardsim();
  const CliRun table = RunCli({"discover"});
  EXPECT_EQ(table.exit_code, 0) << table.err.toStdString();
  EXPECT_TRUE(table.err.isEmpty()) << table.err.toStdString();
  const QStringList lines = table.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << table.out.toStdString();
  EXPECT_EQ(lines[0].simplified(),
            "MAC Address Subnet Gateway Port Mode Server DHCP Firmware Connection Network "
            "Problems");
  // By MAC; B and C each flagged for the other's address.
  EXPECT_TRUE(lines[1].startsWith(MacOf(a) + "  10.77.0.10  255.255.255.0  10.77.0.1  10003"))
      << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith(MacOf(b) + "  10.77.0.11")) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].endsWith("Same address as " + MacOf(c))) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].endsWith("Same address as " + MacOf(b))) << lines[3].toStdString();
  EXPECT_FALSE(lines[1].contains("Same address")) << lines[1].toStdString();

  const CliRun json = RunCli({"discover", "--format", "json", "--wait", "500"});
  EXPECT_EQ(json.exit_code, 0) << json.err.toStdString();
  const QJsonArray modules = QJsonDocument::fromJson(json.out.toUtf8()).array();
  ASSERT_EQ(modules.size(), 3) << json.out.toStdString();
  const TestRecord* expected[] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    const QJsonObject module = modules[i].toObject();
    const TestRecord& record = *expected[i];
    EXPECT_EQ(module["mac"].toString(), MacOf(record));
    EXPECT_EQ(module["address"].toString(), AddressText(record.local_ip));
    EXPECT_EQ(module["server"].toString(), AddressText(record.server_ip));
    EXPECT_EQ(module["port"].toInt(), record.local_port);
    EXPECT_EQ(module["server-port"].toInt(), record.server_port);
    EXPECT_EQ(module["packing-size"].toInt(), record.packing_size);
    EXPECT_EQ(module["mode"].toString(), "mixed");
    EXPECT_EQ(module["firmware"].toString(), "1.5");
    EXPECT_EQ(module["network"].toString(), "lan0");
  }

  const CliRun csv = RunCli({"discover", "--format=csv"});
  EXPECT_EQ(csv.exit_code, 0) << csv.err.toStdString();
  const QStringList rows = csv.out.split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), 4) << csv.out.toStdString();
  EXPECT_TRUE(rows[0].startsWith("mac,address,subnet,gateway,port,mode,")) << rows[0].toStdString();
  EXPECT_TRUE(rows[1].startsWith(MacOf(a) + ",10.77.0.10,255.255.255.0,10.77.0.1,10003,mixed,"))
      << rows[1].toStdString();

  // One search each, and nothing but searches.
  SettleLog();
  EXPECT_EQ(sim->CountLinesStartingWith("received FIND"), 3) << sim->Output();
  EXPECT_EQ(sim->CountLinesStartingWith("received SETT"), 0);
}

TEST_F(CliE2eTest, DiscoverThatFindsNothingSaysSoAndSucceeds) {
  const CliRun run = RunCli({"discover", "--wait", "300"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  EXPECT_EQ(run.err, "No module answered the search.\n");
}

TEST_F(CliE2eTest, ShowPrintsEveryFieldOfOneModule) {
  StartBoardsim();
  const CliRun run = RunCli({"show", MacOf(a).toLower().replace(':', '-')});
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  QStringList fields;
  for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
    fields << line.simplified();
  }
  EXPECT_EQ(fields, (QStringList{"mac " + MacOf(a),
                                 "address 10.77.0.10",
                                 "subnet 255.255.255.0",
                                 "gateway 10.77.0.1",
                                 "port 10003",
                                 "mode mixed",
                                 "server 10.77.0.4",
                                 "server-port 8083",
                                 "dns off",
                                 "dns-server 0.0.0.0",
                                 "domain",
                                 "baud 19200",
                                 "data-bits 8",
                                 "parity none",
                                 "stop-bits 1",
                                 "flow none",
                                 "packing-char 0D",
                                 "packing-size 64",
                                 "packing-time 100",
                                 "idle-time 5",
                                 "debug off",
                                 "udp-mode off",
                                 "dhcp off",
                                 "firmware 1.5",
                                 "connection Connected",
                                 "network lan0",
                                 "problems"}));

  const CliRun absent = RunCli({"show", "02:00:00:00:00:77"});
  EXPECT_EQ(absent.exit_code, 1);
  EXPECT_TRUE(absent.out.isEmpty());
  EXPECT_TRUE(absent.err.contains("No module with MAC 02:00:00:00:00:77 answered."))
      << absent.err.toStdString();
}

TEST_F(CliE2eTest, SetSendsTheAnsweredRecordWithTheFieldsChanged) {
  StartBoardsim();
  const CliRun run = RunCli({"set", MacOf(b), "port=10004", "address=10.77.0.33", "mode=server"});
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, MacOf(b) + " Saved\n");
  EXPECT_TRUE(run.err.contains("port 10003 -> 10004")) << run.err.toStdString();

  TestRecord sent = b;
  sent.local_ip = {10, 77, 0, 33};
  sent.local_port = 10004;
  sent.op_mode = 2;
  sent.connected = 0;
  sent.save_marker = 1;
  sent.trailer = {0x40, 0x40, 0x40};
  Bytes expected = {'S', 'E', 'T', 'T'};
  const Bytes record = sent.bytes();
  expected.insert(expected.end(), record.begin(), record.end());
  ASSERT_TRUE(WaitFor([&] { return sim->CountLinesStartingWith("received SETT") > 0; }));
  EXPECT_EQ(sim->HexAfter("received SETT for " + MacOf(b)), expected) << sim->Output();
  SettleLog();
  EXPECT_EQ(sim->CountLinesStartingWith("received SETT"), 1);
}

TEST_F(CliE2eTest, SetWithoutConfirmationFails) {
  StartBoardsim({"--fault", "no-setc@" + MacOf(a)});
  const CliRun run = RunCli({"set", MacOf(a), "idle-time=9", "--wait", "400"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, MacOf(a) + " Not confirmed\n");
  EXPECT_EQ(sim->CountLinesStartingWith("received SETT for " + MacOf(a)), 1) << sim->Output();

  const CliRun absent = RunCli({"set", "02:00:00:00:00:77", "idle-time=9"});
  EXPECT_EQ(absent.exit_code, 1);
  EXPECT_TRUE(absent.err.contains("No module with MAC 02:00:00:00:00:77 answered."));
}

TEST_F(CliE2eTest, BadInputSendsNothingAndExitsTwo) {
  StartBoardsim();
  const QString mac = MacOf(a);
  struct Case {
    QStringList arguments;
    QString message;
  };
  const Case cases[] = {
      {{"set", "02:00:00:00:00:0G", "port=1"}, "is not a MAC address"},
      {{"set", "02:00:00:00:00", "port=1"}, "is not a MAC address"},
      {{"show", "02.00.00.00.00.0A"}, "is not a MAC address"},
      {{"set", mac, "address=10.77.0.256"}, "address: \"10.77.0.256\" is not an address"},
      {{"set", mac, "port=65536"}, "port: \"65536\" is not a number from 0 to 65535"},
      {{"set", mac, "mode=bridge"}, "mode: \"bridge\" is not one of client, mixed, server"},
      {{"set", mac, "baud=12345"}, "baud: \"12345\" is not one of"},
      {{"set", mac, "packing-char=1G"}, "is not one or two hex digits"},
      {{"set", mac, "domain=" + QString(33, 'x')}, "is longer than 32 bytes"},
      {{"set", mac, "colour=red"}, "unknown field \"colour\""},
      {{"set", mac, "firmware=2.0"}, "firmware cannot be set; it is read-only"},
      {{"set", mac, "port=1", "port=2"}, "port is given twice"},
      {{"set", mac}, "set needs a MAC address and FIELD=VALUE"},
      {{"discover", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"discover", "--wait", "0"}, "--wait \"0\" is not a number from 1 to 600000"},
      {{"discover", "--format", "xml"}, "--format \"xml\" is not table, csv or json"},
      {{"frobnicate"}, "unknown subcommand 'frobnicate'"},
      {{}, "a subcommand is needed"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.arguments.join(' ').toStdString());
    const CliRun run = RunCli(test.arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(test.message)) << run.err.toStdString();
  }
  // Not even a search went out.
  SettleLog();
  EXPECT_EQ(sim->CountLinesStartingWith("received"), 0) << sim->Output();

  // What the module's own record makes impossible is known after the search; still no SETT.
  const Case after_search[] = {
      {{"set", mac, "data-bits=7"}, "data-bits: \"7\" needs parity odd or even"},
      {{"set", mac, "domain=example.test"}, "domain: \"example.test\" needs dns on"},
      {{"set", mac, "dns=on"}, "domain: \"\" cannot be empty while dns is on"},
  };
  for (const Case& test : after_search) {
    SCOPED_TRACE(test.arguments.join(' ').toStdString());
    const CliRun run = RunCli(test.arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.err.contains(test.message)) << run.err.toStdString();
  }
  SettleLog();
  EXPECT_EQ(sim->CountLinesStartingWith("received SETT"), 0) << sim->Output();
}

TEST_F(CliE2eTest, ApplyOfAnExportChangedInTwoCellsSendsTwoSaves) {
  StartBoardsim();
  const CliRun exported = RunCli({"discover", "--format", "csv"});
  ASSERT_EQ(exported.exit_code, 0) << exported.err.toStdString();
  QStringList rows = exported.out.split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), 4) << exported.out.toStdString();
  // A's port and B's mode; C stays as it is.
  ASSERT_TRUE(rows[1].startsWith(MacOf(a)) && rows[2].startsWith(MacOf(b)));
  rows[1].replace(",10003,", ",10004,");
  rows[2].replace(",mixed,", ",server,");
  QTemporaryDir dir;
  const QString plan = dir.filePath("site.csv");
  {
    QFile file(plan);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((rows.join("\r\n") + "\r\n").toUtf8());
  }

  const CliRun dry = RunCli({"apply", plan, "--dry-run"});
  EXPECT_EQ(dry.exit_code, 0) << dry.err.toStdString();
  EXPECT_EQ(dry.out, MacOf(a) + ": port 10003 -> 10004\n" + MacOf(b) + ": mode mixed -> server\n" +
                         MacOf(a) + " Would save\n" + MacOf(b) + " Would save\n" + MacOf(c) +
                         " Unchanged\n");
  SettleLog();
  EXPECT_EQ(sim->CountLinesStartingWith("received SETT"), 0) << sim->Output();

  const CliRun run = RunCli({"apply", plan});
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_TRUE(
      run.out.endsWith(MacOf(a) + " Saved\n" + MacOf(b) + " Saved\n" + MacOf(c) + " Unchanged\n"))
      << run.out.toStdString();
  SettleLog();
  EXPECT_EQ(sim->CountLinesStartingWith("received SETT"), 2) << sim->Output();
  TestRecord sent = a;
  sent.local_port = 10004;
  sent.connected = 0;
  sent.save_marker = 1;
  sent.trailer = {0x40, 0x40, 0x40};
  Bytes expected = {'S', 'E', 'T', 'T'};
  const Bytes record = sent.bytes();
  expected.insert(expected.end(), record.begin(), record.end());
  EXPECT_EQ(sim->HexAfter("received SETT for " + MacOf(a)), expected) << sim->Output();
  EXPECT_EQ(sim->CountLinesStartingWith("received SETT for " + MacOf(b)), 1);

  // A MAC named twice: the file, line and column are named, and nothing at all goes out.
  {
    QFile file(plan);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString("mac,port\r\n%1,10005\r\n%1,10006\r\n").arg(MacOf(a)).toUtf8());
  }
  const int finds = sim->CountLinesStartingWith("received FIND");
  const CliRun repeated = RunCli({"apply", plan});
  EXPECT_EQ(repeated.exit_code, 2);
  EXPECT_TRUE(repeated.err.contains(plan + ", line 3, column 1: ")) << repeated.err.toStdString();
  SettleLog();
  EXPECT_EQ(sim->CountLinesStartingWith("received FIND"), finds) << sim->Output();
  EXPECT_EQ(sim->CountLinesStartingWith("received SETT"), 2);
}

TEST_F(CliE2eTest, HeldConfigurationPortIsRefusedWithThree) {
  StartBoardsim();
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 5001, QUdpSocket::DontShareAddress));
  for (const QStringList& arguments : {QStringList{"discover"}, QStringList{"show", MacOf(a)},
                                       QStringList{"set", MacOf(a), "port=1"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("UDP port 5001 is in use by another program."))
        << run.err.toStdString();
  }
  SettleLog();
  EXPECT_EQ(sim->CountLinesStartingWith("received"), 0) << sim->Output();
}

// TCP servers on addresses of this namespace, each counting the connections it was offered.
TEST_F(CliE2eTest, ScanListsEveryServerByPortInThePanelsOrderThenByHost) {
  TcpListeners listeners;
  ASSERT_TRUE(listeners.add("127.0.0.9", 8000));
  ASSERT_TRUE(listeners.add("127.0.0.200", 80));
  ASSERT_TRUE(listeners.add("127.0.0.3", 8000));
  ASSERT_TRUE(listeners.add("127.0.0.7", 8080));
  ASSERT_TRUE(listeners.add("127.0.0.8", 8001));  // a port not asked for
  ASSERT_TRUE(listeners.add("127.0.1.5", 80));    // another /24
  const struct {
    QStringList arguments;
    QString out;
  } cases[] = {
      // The panel's default: port 80 alone.
      {{"scan", "127.0.0.1"}, "127.0.0.200:80\n"},
      // The panel's own ports in its order, then the others; the last part may be empty.
      {{"scan", "127.0.0.", "--ports", "8080,8000,80"},
       "127.0.0.200:80\n127.0.0.3:8000\n127.0.0.9:8000\n127.0.0.7:8080\n"},
      {{"scan", "127.0.0.250", "--ports=8080"}, "127.0.0.7:8080\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.arguments.join(' ').toStdString());
    const CliRun run = RunCli(test.arguments);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, test.out);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
  }

  // On the private LAN the other hosts are absent: their probes run out of time.
  ASSERT_TRUE(listeners.add("10.77.0.1", 8002));
  const CliRun lan = RunCli({"scan", "010.077.000.9", "--ports", "8002"});
  EXPECT_EQ(lan.exit_code, 0);
  EXPECT_EQ(lan.out, "10.77.0.1:8002\n");
}

TEST_F(CliE2eTest, ToolsRefuseBadInputWithTwoAndConnectNowhere) {
  TcpListeners listeners;
  for (const quint16 port : {80, 8000, 8080}) ASSERT_TRUE(listeners.add("127.0.0.1", port));
  const struct {
    QStringList arguments;
    QString message;
  } cases[] = {
      {{"scan"}, "scan needs an ADDRESS"},
      {{"scan", "127.0.0"}, "\"127.0.0\" is not an address"},
      {{"scan", "127.0.0.1.2"}, "\"127.0.0.1.2\" is not an address"},
      {{"scan", "127.0.256.1"}, "is not an address"},
      {{"scan", "127.0.0.x"}, "is not an address"},
      {{"scan", "127.0.0.1", "127.0.0.2"}, "unexpected argument '127.0.0.2'"},
      {{"scan", "127.0.0.1", "--ports", "80,http"}, "--ports \"http\" is not a number"},
      {{"scan", "127.0.0.1", "--ports", "80,0"}, "--ports \"0\" is not a number from 1 to 65535"},
      {{"scan", "127.0.0.1", "--ports", "65536"}, "is not a number from 1 to 65535"},
      {{"scan", "127.0.0.1", "--ports", "80,,8000"}, "--ports \"\" is not a number"},
      {{"scan", "127.0.0.1", "--ports", "80,8080,80"}, "--ports: 80 is given twice"},
      {{"scan", "127.0.0.1", "--wait", "5"}, "unknown option '--wait'"},
      {{"listen-wifi", "--seconds", "0"}, "--seconds \"0\" is not a number from 1 to 86400"},
      {{"listen-wifi", "--seconds", "1s"}, "--seconds \"1s\" is not a number"},
      {{"listen-wifi", "now"}, "unexpected argument 'now'"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.arguments.join(' ').toStdString());
    const CliRun run = RunCli(test.arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(test.message)) << run.err.toStdString();
  }
  settle(300);
  EXPECT_FALSE(listeners.AnyConnected());
}

// Sends what a WiFi module announces: `size` bytes carrying `port` at bytes 8 and 9.
void Announce(const char* from, int size, quint16 port) {
  QUdpSocket sender;
  EXPECT_TRUE(sender.bind(QHostAddress(QString::fromLatin1(from)), 0));
  QByteArray datagram(size, 'x');
  if (size >= 10) {
    datagram[8] = static_cast<char>(port >> 8);
    datagram[9] = static_cast<char>(port & 0xFF);
  }
  sender.writeDatagram(datagram, QHostAddress::LocalHost, 55555);
}

TEST_F(CliE2eTest, ListenWifiPrintsEachModuleOnceAndEndsCleanlyOnAStopSignal) {
  for (const int stop_signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(stop_signal);
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(LANTHORN_CLI), {"listen-wifi"});
    QString err;
    ASSERT_TRUE(WaitFor([&] {
      err += QString::fromUtf8(process.readAllStandardError());
      return err.contains("until SIGINT or SIGTERM") || process.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(process.state(), QProcess::Running) << err.toStdString();
    // At the length edges, a repeat, and an entry that another one contains.
    Announce("127.0.0.5", 11, 81);
    Announce("127.0.0.6", 12, 80);
    Announce("127.0.0.7", 163, 82);
    Announce("127.0.0.8", 164, 8080);
    Announce("127.0.0.6", 12, 80);
    Announce("127.0.0.66", 12, 80);
    Announce("127.0.0.9", 0, 0);
    Announce("127.0.0.10", 1500, 8000);
    QString out;
    ASSERT_TRUE(WaitFor([&] {
      out += QString::fromUtf8(process.readAllStandardOutput());
      return out.contains("127.0.0.10:");
    })) << out.toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), stop_signal), 0);
    ASSERT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }));
    out += QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(out, "127.0.0.6:80\n127.0.0.8:8080\n127.0.0.66:80\n127.0.0.10:8000\n");
  }

  // With --seconds it ends by itself.
  const CliRun timed = RunCli({"listen-wifi", "--seconds", "1"});
  EXPECT_EQ(timed.exit_code, 0);
  EXPECT_TRUE(timed.out.isEmpty()) << timed.out.toStdString();
  EXPECT_TRUE(timed.err.contains("Listening on UDP port 55555 for 1 second."))
      << timed.err.toStdString();
}

TEST_F(CliE2eTest, ListenWifiOnAHeldPortIsRefusedWithThree) {
  QUdpSocket holder;
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 55555, QUdpSocket::DontShareAddress));
  const CliRun run = RunCli({"listen-wifi"});
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_EQ(run.err, "lanthorn-cli listen-wifi: UDP port 55555 is in use by another program.\n");
}

}  // namespace
}  // namespace lanthorn::testing

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
