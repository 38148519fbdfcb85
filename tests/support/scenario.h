#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "test_records.h"

namespace lanthorn::testing {

QByteArray ToQt(const Bytes& bytes);
QString MacOf(const TestRecord& record);
QString AddressText(const std::array<std::uint8_t, 4>& address);

// One boardsim scenario module with every field of the record, by the scenario's names.
QJsonObject ScenarioModule(const TestRecord& record);

// The modules of a scenario, in the order they are listed (and so answer).
QJsonArray ScenarioModules(const std::vector<TestRecord>& records);

}  // namespace lanthorn::testing
