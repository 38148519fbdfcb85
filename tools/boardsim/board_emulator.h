#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "firmware_session.h"
#include "scenario.h"
#include "sim_options.h"

class QNetworkDatagram;

namespace lanthorn {

// Plays the modules on the configuration port: answers FIND, applies SETT and takes the
// firmware stream that a FIRS announces.
class BoardEmulator : public QObject {
  Q_OBJECT

 public:
  // `expected_firmware` holds one entry per module, or none.
  BoardEmulator(std::vector<SimModule> modules, const SimOptions& options,
                std::vector<std::optional<ExpectedFirmware>> expected_firmware,
                QObject* parent = nullptr);
  ~BoardEmulator() override;

  // Binds the configuration port; false with the reason when it cannot.
  bool Start(QString* error);
  // "listening udp 0.0.0.0:1460, firmware tcp port 1470"
  QString ListeningText() const;

 private:
  // A datagram waiting for its time; log is what it is, for the event line.
  struct Outgoing {
    QByteArray bytes;
    QHostAddress to;
    quint16 port;
    QString log;
    QUdpSocket* via;
  };

  // Where firmware streams arrive: one port for every module, or (--own-addresses) one
  // per module address. Each takes one stream at a time, for the module a FIRS armed.
  struct FirmwarePort {
    QHostAddress address;
    QTcpServer server;
    std::optional<std::size_t> armed_module;
    FirmwareSession* session = nullptr;
  };

  void ReadDatagrams(QUdpSocket& socket);
  void HandleDatagram(const QNetworkDatagram& datagram);
  void AnswerFind(const QHostAddress& sender, quint16 port);
  void ApplySett(const QByteArray& message, const QHostAddress& sender, quint16 port);
  void ArmFirmware(const QByteArray& message, const QHostAddress& sender, quint16 port);
  void AcceptFirmwareConnection(FirmwarePort& port);
  bool CheckOwnAddresses(QString* error) const;
  QUdpSocket* AnswerSocket(const SimModule& module);
  std::vector<std::size_t> ModulesWithMac(const MacBytes& mac) const;
  QByteArray Answer(const SimModule& module, const char* tag, const MacBytes& mac) const;
  QHostAddress ReplyAddress(const QHostAddress& sender) const;
  QHostAddress BindAddress() const;

  void Schedule(qint64 delay_ms, Outgoing outgoing);
  void SendDue();

  std::vector<SimModule> modules_;
  SimOptions options_;
  std::vector<std::optional<ExpectedFirmware>> expected_firmware_;
  uint interface_index_ = 0;  // of --interface; 0 for all
  QUdpSocket udp_;
  // --own-addresses: a socket on each module address, so that its answers come from there.
  std::map<quint32, std::unique_ptr<QUdpSocket>> module_udp_;
  std::vector<std::unique_ptr<FirmwarePort>> firmware_ports_;
  std::vector<FirmwarePort*> port_of_module_;
  std::vector<quint32> home_address_of_module_;  // with --own-addresses, else 0
  QElapsedTimer clock_;
  QTimer send_timer_;
  std::multimap<qint64, Outgoing> outbox_;  // by due time on clock_
};

}  // namespace lanthorn
