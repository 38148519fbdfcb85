// boardsim's modules on their own addresses, behind the far side of the private LAN: each
// takes its own firmware stream while the others take theirs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <vector>

#include "boardsim_fleet.h"
#include "scenario.h"
#include "test_records.h"
#include "wait.h"

namespace lanthorn::testing {
namespace {

constexpr quint16 kToolPort = 5001;
constexpr quint16 kModulePort = 1460;
constexpr quint16 kFirmwarePort = 1470;
constexpr qsizetype kChunk = 1024;

// Distinct bytes for each seed, so that one module's file is never another's.
QByteArray Firmware(qsizetype size, int seed) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed * 101) % 251);
  return bytes;
}

QByteArray LengthPrefix(qsizetype length) {
  QByteArray prefix(4, '\0');
  for (int i = 0; i < 4; ++i) prefix[i] = static_cast<char>(length >> (24 - 8 * i));
  return prefix;
}

QString Sha256(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool HasLine(const QStringList& lines, const QString& start) {
  for (const QString& line : lines) {
    if (line.startsWith(start)) return true;
  }
  return false;
}

// One firmware stream from the configurator's side to a module's own address.
class Upload {
 public:
  void Connect(const TestRecord& module) {
    socket_.connectToHost(AddressText(module.local_ip), kFirmwarePort);
  }
  QTcpSocket& socket() { return socket_; }
  void Write(const QByteArray& bytes) { socket_.write(bytes); }
  bool Flushed() const { return socket_.bytesToWrite() == 0; }

 private:
  QTcpSocket socket_;
};

class FleetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qgetenv("LANTHORN_PRIVATE_LAN"), "ready")
        << "run through scripts/private-lan.sh --fleet: this test broadcasts";
    ASSERT_FALSE(qgetenv("LANTHORN_PRIVATE_LAN_FAR_SIDE").isEmpty())
        << "run through scripts/private-lan.sh --fleet: boardsim runs on its far side";
    ASSERT_TRUE(tool.bind(QHostAddress::AnyIPv4, kToolPort, QAbstractSocket::DontShareAddress));
  }

  void Broadcast(const QByteArray& message) {
    ASSERT_EQ(tool.writeDatagram(message, QHostAddress::Broadcast, kModulePort), message.size());
  }

  // FIRS for each module, and waits until boardsim took each one.
  void Announce(BoardsimFleet& fleet, const std::vector<TestRecord>& modules) {
    for (const TestRecord& module : modules) Broadcast("FIRS" + ToQt(module.bytes()));
    for (const TestRecord& module : modules) {
      const QString mac = MacOf(module);
      ASSERT_TRUE(WaitFor([&] {
        return HasLine(fleet.Log(module), QStringLiteral("firmware armed for ") + mac) ||
               HasLine(fleet.Log(module), QStringLiteral("firmware refused for ") + mac);
      })) << fleet.boardsim().Output();
    }
  }

  QUdpSocket tool;
};

TEST_F(FleetTest, EachModuleAnswersFromItsOwnAddress) {
  const TestRecord a = FleetRecord(10);
  const TestRecord b = FleetRecord(11);
  BoardsimFleet fleet({{a}, {b}});
  ASSERT_TRUE(fleet.ready()) << fleet.boardsim().Output();

  Broadcast("FIND");
  std::vector<std::pair<QString, QByteArray>> answers;  // sender, MAC bytes
  ASSERT_TRUE(WaitFor([&] {
    while (tool.hasPendingDatagrams()) {
      const QNetworkDatagram datagram = tool.receiveDatagram();
      answers.emplace_back(datagram.senderAddress().toString(), datagram.data().mid(4, 6));
    }
    return answers.size() >= 2;
  })) << fleet.boardsim().Output();
  ASSERT_EQ(answers.size(), 2u);
  for (const TestRecord& module : {a, b}) {
    const QByteArray mac = ToQt(Bytes(module.mac.begin(), module.mac.end()));
    EXPECT_NE(std::find(answers.begin(), answers.end(),
                        std::make_pair(AddressText(module.local_ip), mac)),
              answers.end())
        << MacOf(module).toStdString();
  }
}

TEST_F(FleetTest, TwoModulesTakeTheirOwnStreamsAtOnceByteExact) {
  const TestRecord a = FleetRecord(10);
  const TestRecord b = FleetRecord(11);
  const QByteArray firmware_a = Firmware(5000, 1);
  const QByteArray firmware_b = Firmware(3000, 2);
  BoardsimFleet fleet({{a, firmware_a}, {b, firmware_b}});
  ASSERT_TRUE(fleet.ready()) << fleet.boardsim().Output();
  Announce(fleet, {a, b});

  Upload to_a;
  Upload to_b;
  to_a.Connect(a);
  to_b.Connect(b);
  to_a.Write(LengthPrefix(firmware_a.size()) + firmware_a.left(kChunk));
  to_b.Write(LengthPrefix(firmware_b.size()) + firmware_b.left(kChunk));
  // Both streams are part way at once before either goes on.
  ASSERT_TRUE(WaitFor([&] {
    return HasLine(fleet.Log(a), MacOf(a) + QStringLiteral(": chunk 1 at ")) &&
           HasLine(fleet.Log(b), MacOf(b) + QStringLiteral(": chunk 1 at "));
  })) << fleet.boardsim().Output();
  EXPECT_TRUE(fleet.Received(a).isEmpty() && fleet.Received(b).isEmpty());
  to_a.Write(firmware_a.mid(kChunk));
  to_b.Write(firmware_b.mid(kChunk));

  EXPECT_EQ(
      fleet.WaitForResult(a),
      QStringLiteral("firmware ok 5000 bytes for %1 sha256 %2").arg(MacOf(a), Sha256(firmware_a)));
  EXPECT_EQ(
      fleet.WaitForResult(b),
      QStringLiteral("firmware ok 3000 bytes for %1 sha256 %2").arg(MacOf(b), Sha256(firmware_b)));
  EXPECT_EQ(fleet.Received(a), firmware_a);
  EXPECT_EQ(fleet.Received(b), firmware_b);
  // Each connection reached its own module's port.
  EXPECT_TRUE(HasLine(fleet.Log(a), QStringLiteral("firmware connection from 10.77.0.1:")));
  EXPECT_TRUE(HasLine(fleet.Log(b), QStringLiteral("firmware connection from 10.77.0.1:")));
  EXPECT_EQ(fleet.Log(a).filter(QStringLiteral(": chunk ")).size(), 5);
  EXPECT_EQ(fleet.Log(b).filter(QStringLiteral(": chunk ")).size(), 3);
}

// Module b misbehaves (or is sent the wrong file) while a takes its stream.
struct FaultCase {
  const char* name;
  QStringList faults_b;
  bool send_a_file_to_b;
  bool refused;
  const char* result_b;  // its start; %1 is b's MAC
};

void PrintTo(const FaultCase& param, std::ostream* os) { *os << param.name; }

class FleetFaultTest : public FleetTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FleetFaultTest, OneModuleFailsTheOtherTakesItsStream) {
  const FaultCase& param = GetParam();
  const TestRecord a = FleetRecord(10);
  const TestRecord b = FleetRecord(11);
  const QByteArray firmware_a = Firmware(3000, 1);
  const QByteArray firmware_b = Firmware(2500, 2);
  BoardsimFleet fleet({{a, firmware_a}, {b, firmware_b, param.faults_b}});
  ASSERT_TRUE(fleet.ready()) << fleet.boardsim().Output();
  Announce(fleet, {a, b});

  Upload to_a;
  Upload to_b;
  to_a.Connect(a);
  to_b.Connect(b);
  const QByteArray stream_b = param.send_a_file_to_b ? firmware_a : firmware_b;
  to_a.Write(LengthPrefix(firmware_a.size()) + firmware_a);
  if (param.refused) {
    EXPECT_TRUE(
        WaitFor([&] { return to_b.socket().error() != QAbstractSocket::UnknownSocketError; }));
    EXPECT_EQ(to_b.socket().error(), QAbstractSocket::ConnectionRefusedError);
  } else {
    to_b.Write(LengthPrefix(stream_b.size()) + stream_b);
  }

  EXPECT_TRUE(fleet.WaitForResult(b).startsWith(QString::fromLatin1(param.result_b).arg(MacOf(b))))
      << fleet.boardsim().Output();
  EXPECT_EQ(
      fleet.WaitForResult(a),
      QStringLiteral("firmware ok 3000 bytes for %1 sha256 %2").arg(MacOf(a), Sha256(firmware_a)));
  EXPECT_EQ(fleet.Received(a), firmware_a);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FleetFaultTest,
    ::testing::Values(
        FaultCase{"Refuses",
                  {QStringLiteral("refuse-firmware")},
                  false,
                  true,
                  "firmware refused for %1 (fault)"},
        FaultCase{"BreaksPartWay",
                  {QStringLiteral("break-firmware=1024")},
                  false,
                  false,
                  "firmware broken after 1024 bytes (fault)"},
        FaultCase{"GetsTheOtherModulesFile", {}, true, false, "firmware failed: 3000 bytes, "}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST(FleetStartTest, RefusesAModuleAddressThatIsNotThisHosts) {
  ASSERT_EQ(qgetenv("LANTHORN_PRIVATE_LAN"), "ready");
  // Here, on the PC's side, only 10.77.0.1 is ours.
  Boardsim boardsim(std::vector<TestRecord>{FleetRecord(10)}, {QStringLiteral("--own-addresses")});
  ASSERT_TRUE(boardsim.process().state() == QProcess::NotRunning ||
              boardsim.process().waitForFinished(kGuardMs));
  EXPECT_EQ(boardsim.process().exitCode(), 1);
  EXPECT_TRUE(boardsim.errors().contains(
      QStringLiteral("module 02:00:00:00:00:0A: address 10.77.0.10 is not this host's")))
      << boardsim.errors().toStdString();
  EXPECT_FALSE(boardsim.ready());
}

}  // namespace
}  // namespace lanthorn::testing

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
