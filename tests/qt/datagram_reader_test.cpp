#include "qt/datagram_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QUdpSocket>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <vector>

namespace lanthorn::testing {
namespace {

using ::testing::ElementsAre;

// What a reader reports it dropped, from its own thread.
struct DropReports {
  void add(std::size_t count) {
    std::lock_guard lock(mutex);
    counts.push_back(count);
    changed.notify_all();
  }
  // The reports once they add up to `total`; less when that does not come within a generous
  // limit.
  std::vector<std::size_t> await(std::size_t total) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return sum() >= total; });
    return counts;
  }
  std::size_t sum() const { return std::accumulate(counts.begin(), counts.end(), std::size_t{0}); }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::size_t> counts;
};

TEST(DatagramReaderTest, DatagramsBeyondTheQueueLimitAreReportedOncePerBurst) {
  QUdpSocket receiver;
  ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
  QUdpSocket sender;
  const auto send = [&](int count, char first) {
    for (int i = 0; i < count; ++i) {
      sender.writeDatagram(QByteArray(100, static_cast<char>(first + i)), QHostAddress::LocalHost,
                           receiver.localPort());
    }
  };
  // Waiting before the reader starts, so the first burst is all ten.
  send(10, 'a');
  DropReports reports;
  DatagramReader reader(
      receiver.socketDescriptor(), [] {}, [&](std::size_t count) { reports.add(count); }, 300);

  EXPECT_THAT(reports.await(7), ElementsAre(7u));
  // The first three were kept, whole and in order.
  for (char expected : {'a', 'b', 'c'}) {
    std::optional<ReceivedDatagram> datagram = reader.take();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->data, QByteArray(100, expected));
  }
  EXPECT_FALSE(reader.take());

  // Later bursts are counted afresh (the reader may see these five as more than one burst).
  send(5, 'k');
  const std::vector<std::size_t> counts = reports.await(9);
  ASSERT_GE(counts.size(), 2u);
  EXPECT_EQ(counts[0], 7u);
  EXPECT_EQ(std::accumulate(counts.begin() + 1, counts.end(), std::size_t{0}), 2u);
}

}  // namespace
}  // namespace lanthorn::testing
