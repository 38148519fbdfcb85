#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <vector>

#include "boardsim_process.h"
#include "scenario.h"
#include "test_records.h"
#include "wait.h"

namespace lanthorn::testing {
namespace {

constexpr quint16 kToolPort = 5001;
constexpr quint16 kModulePort = 1460;
constexpr quint16 kFirmwarePort = 1470;
const QHostAddress kLanAddress(QStringLiteral("10.77.0.1"));

QByteArray Message(const char* tag, const TestRecord& record) {
  return QByteArray(tag) + ToQt(record.bytes());
}

// The configurator's end of the wire: UDP port 5001, requests broadcast to port 1460.
class ToolSocket {
 public:
  bool Bind() {
    return socket_.bind(QHostAddress::AnyIPv4, kToolPort, QAbstractSocket::DontShareAddress);
  }

  void Broadcast(const QByteArray& message) {
    ASSERT_EQ(socket_.writeDatagram(message, QHostAddress::Broadcast, kModulePort), message.size());
  }

  // The next datagrams in arrival order; fewer when no more come.
  std::vector<QByteArray> Receive(std::size_t count) {
    std::vector<QByteArray> datagrams;
    const QDeadlineTimer deadline(kGuardMs);
    while (datagrams.size() < count && !deadline.hasExpired()) {
      if (!socket_.hasPendingDatagrams()) {
        socket_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
      }
      while (socket_.hasPendingDatagrams() && datagrams.size() < count) {
        QByteArray datagram(socket_.pendingDatagramSize(), '\0');
        socket_.readDatagram(datagram.data(), datagram.size());
        datagrams.push_back(datagram);
      }
    }
    return datagrams;
  }

 private:
  QUdpSocket socket_;
};

std::vector<std::string> HexAll(const std::vector<QByteArray>& datagrams) {
  std::vector<std::string> texts;
  for (const QByteArray& datagram : datagrams) texts.push_back(datagram.toHex().toStdString());
  return texts;
}

// Runs inside the private LAN only: it binds port 5001 and broadcasts.
class PrivateLanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qgetenv("LANTHORN_PRIVATE_LAN"), "ready")
        << "run through scripts/private-lan.sh: this test broadcasts";
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(tool.Bind());
  }

  QString WriteFile(const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }

  QString WriteScenario(const QJsonObject& scenario) {
    return WriteFile(QStringLiteral("scenario.json"), QJsonDocument(scenario).toJson());
  }

  // Starts boardsim and waits until it listens.
  void StartBoardsim(const QStringList& arguments) {
    boardsim.Start(arguments);
    ASSERT_FALSE(boardsim.TakeLine(QStringLiteral("ready")).isEmpty()) << boardsim.Output();
  }

  QTemporaryDir dir;
  ToolSocket tool;
  Boardsim boardsim;
};

TEST_F(PrivateLanTest, ModulesAnswerFindWithTheirRecordsInScenarioOrder) {
  // Values the editor cannot show, a 32-byte domain without a terminator, numbers at the
  // top of their range: each must land at its own offset.
  TestRecord a = TestRecord::WithMac(0x01);
  TestRecord b = TestRecord::WithMac(0x02);
  b.op_mode = 3;
  b.data_bits = 7;
  b.parity = 0;
  b.local_ip = {10, 77, 0, 20};
  b.dns = 1;
  b.dns_server = {10, 77, 0, 53};
  b.domain = "example.test";
  b.version = {2, 10};
  // Every field apart from the generated defaults and from its neighbours, so a field
  // read into the wrong place shows; the 90-byte answer carries the whole record.
  TestRecord c;
  c.mac = {0x0A, 0x1B, 0x2C, 0x03, 0x40, 0xFF};
  c.op_mode = 6;
  c.local_ip = {10, 77, 0, 33};
  c.subnet = {255, 255, 0, 0};
  c.gateway = {10, 77, 0, 254};
  c.local_port = 65535;
  c.server_ip = {192, 0, 2, 7};
  c.server_port = 256;
  c.baud_code = 0xBB;
  c.data_bits = 7;
  c.parity = 2;
  c.stop_bits = 3;
  c.flow = 4;
  c.packing_char = 0xFE;
  c.packing_size = 255;
  c.packing_time = 1000;
  c.idle_time = 300;
  c.debug_off = 0;
  c.version = {3, 4};
  c.dhcp = 9;
  c.udp_mode = 10;
  c.connected = 11;
  c.dns = 12;
  c.dns_server = {10, 77, 0, 53};
  c.domain = "abcdefghijklmnopqrstuvwxyz.12345";
  c.save_marker = 13;
  c.trailer = {0x40, 0x41, 0x42};
  QJsonObject c_module = ScenarioModule(c);
  c_module["answerSize"] = 90;
  const QJsonObject scenario{
      {"modules", QJsonArray{ScenarioModule(a), ScenarioModule(b), c_module}},
      {"order", QJsonArray{MacOf(b), MacOf(a)}},
  };
  StartBoardsim({QStringLiteral("--scenario"), WriteScenario(scenario)});

  // A second search would start out of step after any stray datagram of the first.
  for (int search = 0; search < 2; ++search) {
    tool.Broadcast("FIND");

    EXPECT_EQ(HexAll(tool.Receive(3)),
              HexAll({ToQt(b.answer()), ToQt(a.answer()), Message("IMIN", c)}));
    EXPECT_FALSE(boardsim.TakeLine(QStringLiteral("received FIND from 10.77.0.1:5001")).isEmpty());
    for (const auto& [module, size] : {std::pair{&b, 86}, {&a, 86}, {&c, 90}}) {
      const QString line =
          QStringLiteral("sent IMIN %1 to 10.77.0.1:5001 (%2 bytes)").arg(MacOf(*module)).arg(size);
      EXPECT_FALSE(boardsim.TakeLine(line).isEmpty()) << boardsim.Output();
    }
  }
}

TEST_F(PrivateLanTest, SettChangesOnlyTheModuleItNamesAndIsConfirmed) {
  const TestRecord a = TestRecord::WithMac(0x01);
  const TestRecord b = TestRecord::WithMac(0x02);
  const TestRecord stranger = TestRecord::WithMac(0x99);
  TestRecord edited = a;
  edited.local_ip = {10, 77, 0, 77};
  edited.data_bits = 7;
  edited.parity = 1;
  edited.packing_char = 0x1B;
  edited.version = {9, 9};  // a module keeps its own firmware version
  edited.save_marker = 1;
  edited.trailer = {0x40, 0x40, 0x40};
  TestRecord stored = edited;
  stored.version = a.version;
  const QJsonObject scenario{{"modules", QJsonArray{ScenarioModule(a), ScenarioModule(b)}}};
  StartBoardsim({QStringLiteral("--scenario"), WriteScenario(scenario)});

  // A confirmation for the stranger would be due first and so arrive first.
  tool.Broadcast(Message("SETT", stranger));
  tool.Broadcast(Message("SETT", edited));

  EXPECT_EQ(HexAll(tool.Receive(1)), HexAll({ToQt(stored.answer("SETC"))}));
  EXPECT_FALSE(boardsim
                   .TakeLine(QStringLiteral("ignored SETT for 02:00:00:00:00:99 (no such "
                                            "module)"))
                   .isEmpty());
  EXPECT_FALSE(
      boardsim
          .TakeLine(QStringLiteral("received SETT for 02:00:00:00:00:01 (90 bytes) from "
                                   "10.77.0.1:5001: %1")
                        .arg(QString::fromLatin1(Message("SETT", edited).toHex().toUpper())))
          .isEmpty())
      << boardsim.Output();

  tool.Broadcast("FIND");
  EXPECT_EQ(HexAll(tool.Receive(2)), HexAll({ToQt(stored.answer()), ToQt(b.answer())}));
}

TEST_F(PrivateLanTest, FaultsShapeWhatTheModulesSend) {
  const TestRecord a = TestRecord::WithMac(0x01);
  const TestRecord b = TestRecord::WithMac(0x02);
  const TestRecord c = TestRecord::WithMac(0x03);
  const TestRecord d = TestRecord::WithMac(0x04);
  auto with = [](const TestRecord& record, const QJsonObject& behaviour) {
    QJsonObject module = ScenarioModule(record);
    for (auto it = behaviour.begin(); it != behaviour.end(); ++it) module[it.key()] = *it;
    return module;
  };
  // Listed first, d and c would answer first without their faults.
  const QJsonObject scenario{
      {"modules",
       QJsonArray{
           with(d, {{"faults", QJsonArray{"no-find"}}}),
           with(c, {{"findDelay", 300}, {"answerSize", 100}, {"faults", QJsonArray{"malformed"}}}),
           with(b, {{"faults", QJsonArray{"duplicate", "setc-other-mac"}}}),
           with(a, {{"faults", QJsonArray{"short", "no-setc"}}}),
       }},
  };
  StartBoardsim({QStringLiteral("--scenario"), WriteScenario(scenario)});

  tool.Broadcast("FIND");

  const std::vector<QByteArray> got = tool.Receive(6);
  ASSERT_EQ(got.size(), 6u) << boardsim.Output();
  const QByteArray a_answer = ToQt(a.answer());
  const QByteArray c_answer = Message("IMIN", c) + QByteArray(10, '\xA5');
  EXPECT_EQ(HexAll({got[0], got[1], got[2], got[3], got[5]}),
            HexAll({ToQt(b.answer()), ToQt(b.answer()), a_answer.left(85), a_answer, c_answer}));
  EXPECT_EQ(got[4].size(), 100);
  EXPECT_GE(static_cast<std::uint8_t>(got[4][0]), 0x80) << "a malformed datagram has no tag";
  EXPECT_FALSE(
      boardsim.TakeLine(QStringLiteral("no IMIN from 02:00:00:00:00:04 (fault)")).isEmpty());

  // a never confirms; b confirms under another MAC (last byte inverted).
  tool.Broadcast(Message("SETT", a));
  tool.Broadcast(Message("SETT", b));
  TestRecord other = b;
  other.mac[5] = 0xFD;
  EXPECT_EQ(HexAll(tool.Receive(1)), HexAll({ToQt(other.answer("SETC"))}));
}

// A firmware stream as the configurator sends it, and what boardsim makes of it.
struct FirmwareCase {
  const char* name;
  QStringList faults;
  qsizetype sent;        // bytes after the length prefix, which always announces 3000
  qsizetype corrupt_at;  // -1: the bytes are the expected file
  bool refused;
  const char* result;  // "%1" stands for the SHA-256 of the file
  int chunks = -1;     // 1024-byte pieces whose arrival is noted; -1: not checked
};

void PrintTo(const FirmwareCase& param, std::ostream* os) { *os << param.name; }

class FirmwareStreamTest : public PrivateLanTest,
                           public ::testing::WithParamInterface<FirmwareCase> {};

TEST_P(FirmwareStreamTest, BoardsimChecksTheStreamAnnouncedByFirs) {
  const FirmwareCase& param = GetParam();
  constexpr qsizetype kLength = 3000;
  QByteArray file(kLength, '\0');
  for (qsizetype i = 0; i < kLength; ++i) file[i] = static_cast<char>(i * 7 % 251);
  QStringList arguments{QStringLiteral("--modules"), QStringLiteral("1"),
                        QStringLiteral("--expect-firmware"),
                        WriteFile(QStringLiteral("firmware.bin"), file)};
  for (const QString& fault : param.faults) arguments << QStringLiteral("--fault") << fault;
  const bool stalls = param.faults.contains(QStringLiteral("stall-firmware=1024"));
  if (stalls) arguments << QStringLiteral("--firmware-timeout") << QStringLiteral("300");
  StartBoardsim(arguments);

  tool.Broadcast(Message("FIRS", TestRecord::WithMac(0x01)));
  ASSERT_FALSE(boardsim
                   .TakeLine(param.refused
                                 ? QStringLiteral("firmware refused for 02:00:00:00:00:01 (fault)")
                                 : QStringLiteral("firmware armed for 02:00:00:00:00:01 on tcp "
                                                  "0.0.0.0:1470"))
                   .isEmpty())
      << boardsim.Output();

  QTcpSocket upload;
  upload.connectToHost(kLanAddress, kFirmwarePort);
  if (param.refused) {
    EXPECT_FALSE(upload.waitForConnected(kGuardMs));
    EXPECT_EQ(upload.error(), QAbstractSocket::ConnectionRefusedError);
    return;
  }
  ASSERT_TRUE(upload.waitForConnected(kGuardMs)) << upload.errorString().toStdString();
  QByteArray stream("\x00\x00\x0B\xB8", 4);
  QByteArray body = file.leftJustified(param.sent, '\x55', true);
  if (param.corrupt_at >= 0) body[param.corrupt_at] = static_cast<char>(~body[param.corrupt_at]);
  upload.write(stream + body);
  ASSERT_TRUE(upload.waitForBytesWritten(kGuardMs));
  if (param.sent < kLength) upload.disconnectFromHost();

  const QString sha =
      QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex());
  EXPECT_FALSE(boardsim.TakeLine(QStringLiteral("firmware length 3000 announced")).isEmpty());
  const QString result = boardsim.TakeLine(QStringLiteral("firmware "));
  EXPECT_TRUE(result.startsWith(QString::fromLatin1(param.result).arg(sha)))
      << result.toStdString();
  if (param.chunks >= 0) {
    const QString output = QString::fromStdString(boardsim.Output());
    EXPECT_EQ(output.count(QStringLiteral("\nchunk ")), param.chunks) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("\nchunk %1 at ").arg(param.chunks)));
  }
  if (stalls) {
    // The rest is never read; the module's idle timeout ends the connection.
    EXPECT_FALSE(
        boardsim.TakeLine(QStringLiteral("firmware failed: no data for 300 ms after 1024 of 3000"))
            .isEmpty())
        << boardsim.Output();
    EXPECT_TRUE(upload.state() == QAbstractSocket::UnconnectedState ||
                upload.waitForDisconnected(kGuardMs));
    return;
  }
  if (param.sent >= kLength) {
    EXPECT_TRUE(upload.state() == QAbstractSocket::UnconnectedState ||
                upload.waitForDisconnected(kGuardMs))
        << "the module ends the connection";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FirmwareStreamTest,
    ::testing::Values(
        FirmwareCase{"Complete",
                     {},
                     3000,
                     -1,
                     false,
                     "firmware ok 3000 bytes for 02:00:00:00:00:01 sha256 %1",
                     3},
        FirmwareCase{
            "ContentDiffers", {}, 3000, 1500, false, "firmware failed: byte 1500 differs from "},
        FirmwareCase{"ShorterThanAnnounced",
                     {},
                     2000,
                     -1,
                     false,
                     "firmware failed: connection closed after 2000 of 3000 bytes"},
        FirmwareCase{"LongerThanAnnounced",
                     {},
                     3010,
                     -1,
                     false,
                     "firmware failed: 10 bytes beyond the announced length 3000"},
        FirmwareCase{"BrokenByModule",
                     {QStringLiteral("break-firmware=1024")},
                     3000,
                     -1,
                     false,
                     "firmware broken after 1024 bytes (fault)"},
        FirmwareCase{"ClosedByModule",
                     {QStringLiteral("close-firmware=1500")},
                     3000,
                     -1,
                     false,
                     "firmware closed after 1500 bytes (fault)",
                     2},
        // It stops reading: what the configurator sent beyond stays unread until it hangs up.
        FirmwareCase{"StalledByModule",
                     {QStringLiteral("stall-firmware=1024")},
                     3000,
                     -1,
                     false,
                     "firmware stalled after 1024 bytes (fault)",
                     1},
        FirmwareCase{"RefusedByModule", {QStringLiteral("refuse-firmware")}, 3000, -1, true, ""}),
    [](const ::testing::TestParamInfo<FirmwareCase>& info) { return info.param.name; });

// A start that boardsim must refuse, with the reason it gives.
struct RefusalCase {
  const char* name;
  QStringList arguments;
  const char* scenario;  // nullptr: no scenario file
  bool outside_private_lan;
  int exit_code;
  const char* reason;
};

void PrintTo(const RefusalCase& param, std::ostream* os) { *os << param.name; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, ExitsWithTheReasonAndNeverListens) {
  const RefusalCase& param = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QStringList arguments = param.arguments;
  if (param.scenario) {
    QFile file(dir.filePath(QStringLiteral("scenario.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(param.scenario);
    arguments << QStringLiteral("--scenario") << file.fileName();
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (param.outside_private_lan) environment.remove(QStringLiteral("LANTHORN_PRIVATE_LAN"));

  Boardsim boardsim;
  boardsim.Start(arguments, environment);
  ASSERT_TRUE(boardsim.process().waitForFinished(kGuardMs));

  EXPECT_EQ(boardsim.process().exitCode(), param.exit_code);
  const QString errors = boardsim.errors();
  EXPECT_TRUE(errors.contains(QLatin1String(param.reason))) << errors.toStdString();
  EXPECT_TRUE(boardsim.TakeLine(QStringLiteral("ready")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Starts, RefusalTest,
    ::testing::Values(
        RefusalCase{"OutsideThePrivateLan",
                    {QStringLiteral("--modules"), QStringLiteral("2")},
                    nullptr,
                    true,
                    3,
                    "refusing to run outside the private LAN"},
        RefusalCase{"BroadcastOnLoopback",
                    {QStringLiteral("--loopback-only"), QStringLiteral("--answer-broadcast")},
                    nullptr,
                    false,
                    2,
                    "--answer-broadcast is not allowed with --loopback-only"},
        RefusalCase{
            "TwoPacesAtOnce",
            {QStringLiteral("--burst"), QStringLiteral("--answers-per-ms"), QStringLiteral("78")},
            nullptr,
            false,
            2,
            "--burst, --answer-gap and --answers-per-ms exclude each other"},
        RefusalCase{"FaultForAnUnknownMac",
                    {QStringLiteral("--fault"), QStringLiteral("duplicate@0A:1B:2C:03:40:FF")},
                    nullptr,
                    false,
                    2,
                    "no module has that MAC"},
        RefusalCase{"UnknownField",
                    {},
                    R"([{"DataBit": 7}])",
                    false,
                    2,
                    R"(scenario module 1: "DataBit" is not a record field)"},
        RefusalCase{"ByteOutOfRange",
                    {},
                    R"([{}, {"Parity": 256}])",
                    false,
                    2,
                    R"(scenario module 2: "Parity" expects a number 0..255)"},
        RefusalCase{"ShortAddress",
                    {},
                    R"([{"LocalIp": "10.77.0"}])",
                    false,
                    2,
                    R"("LocalIp" expects an address)"},
        RefusalCase{"DomainTooLong",
                    {},
                    R"([{"ServerDomain": "abcdefghijklmnopqrstuvwxyz.1234567"}])",
                    false,
                    2,
                    R"("ServerDomain" is longer than 32 bytes)"},
        RefusalCase{"OrderNamesNoModule",
                    {},
                    R"({"modules": [{}], "order": ["0A:1B:2C:03:40:FF"]})",
                    false,
                    2,
                    "no module has MAC 0A:1B:2C:03:40:FF"},
        RefusalCase{"UnknownFault",
                    {},
                    R"([{"faults": ["explode"]}])",
                    false,
                    2,
                    R"(unknown fault "explode")"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lanthorn::testing

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
