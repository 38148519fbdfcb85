#include "engine/firmware_send_runner.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

namespace lanthorn {

struct FirmwareSendRunner::Job {
  enum class Stage { kAnnounced, kConnecting, kLengthCheck, kChunk, kEndWait };

  FirmwareTarget target;
  std::unique_ptr<FileReader> file;
  std::unique_ptr<FirmwareSend> send;
  std::unique_ptr<Socket> socket;
  std::unique_ptr<Timer> timer;
  Stage stage = Stage::kAnnounced;
};

// Marks a handler of ours as running, so that no job is freed under it.
class FirmwareSendRunner::Handling {
 public:
  explicit Handling(FirmwareSendRunner& runner) : runner_(runner) { ++runner_.handling_; }
  ~Handling() { --runner_.handling_; }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

 private:
  FirmwareSendRunner& runner_;
};

FirmwareSendRunner::FirmwareSendRunner(ConfigChannel& channel, SocketFactory& sockets,
                                       EventLoop& loop, FirmwareSendListener& listener)
    : channel_(channel), sockets_(sockets), loop_(loop), listener_(listener) {}

FirmwareSendRunner::~FirmwareSendRunner() {
  // Quietly: the listener may be going away too.
  for (auto& [mac, job] : jobs_) {
    job->timer->SetEnabled(false);
    job->socket->close();
  }
}

void FirmwareSendRunner::Start(const FirmwareTarget& target, std::unique_ptr<FileReader> file) {
  if (handling_ == 0) ended_.clear();
  auto job = std::make_unique<Job>();
  job->target = target;
  job->file = std::move(file);
  job->send = std::make_unique<FirmwareSend>(channel_, target.record);
  job->socket =
      sockets_.CreateSocket(SocketProtocol::kTcp, "firmware " + MacKeyText(target.record.Mac));
  job->timer = loop_.CreateTimer();
  Job& j = *job;
  SocketHandlers handlers;
  handlers.connect = [this, &j] {
    Handling handling(*this);
    Connected(j);
  };
  handlers.close = [this, &j] {
    Handling handling(*this);
    Judge(j, j.send->ConnectionEnded(j.socket->bytesToWrite()),
          "The module closed the connection after " + std::to_string(j.send->sent()) +
              " bytes handed over");
  };
  handlers.error = [this, &j](int, const std::string& description) {
    Handling handling(*this);
    Judge(j, j.send->ConnectionError(j.socket->bytesToWrite()), description);
  };
  j.socket->SetHandlers(std::move(handlers));
  j.timer->SetTickHandler([this, &j] {
    Handling handling(*this);
    j.timer->SetEnabled(false);
    if (j.stage == Job::Stage::kAnnounced) {
      Connect(j);
    } else {
      Step(j);
    }
  });
  jobs_.emplace(target.record.Mac, std::move(job));

  try {
    j.send->Announce(target.route);
  } catch (const SocketError&) {
    // As in the window: a lost announcement does not stop the send; the module may be
    // listening already.
  }
  Schedule(j, loop_.NowMs() + kAnnouncePauseMs);
}

void FirmwareSendRunner::Cancel(const MacBytes& mac) {
  const auto job = jobs_.find(mac);
  if (job == jobs_.end()) return;
  job->second->send->Cancel();
  End(*job->second, FirmwareOutcome::kCancelled, "cancelled");
}

void FirmwareSendRunner::CancelAll() {
  while (!jobs_.empty()) Cancel(jobs_.begin()->first);
}

void FirmwareSendRunner::Connect(Job& job) {
  job.stage = Job::Stage::kConnecting;
  try {
    job.socket->setRemoteHost(job.target.host);
    job.socket->setRemotePort(kFirmwarePort);
    job.socket->connect();
  } catch (const SocketError& error) {
    Judge(job, job.send->Fail(), error.what());
    return;
  }
  // A module that never answers would otherwise hold its place for the system's minutes.
  Schedule(job, loop_.NowMs() + kFirmwareConnectWaitMs);
}

void FirmwareSendRunner::Connected(Job& job) {
  try {
    const Bytes prefix = job.send->Begin(std::move(job.file), loop_.NowMs());
    job.socket->sendData(prefix);
  } catch (const std::exception& error) {
    Judge(job, job.send->Fail(), error.what());
    return;
  }
  job.stage = Job::Stage::kLengthCheck;
  Schedule(job, job.send->LengthCheckDue());
}

void FirmwareSendRunner::Step(Job& job) {
  try {
    if (job.stage == Job::Stage::kConnecting) {
      Judge(job, job.send->Fail(), kNoConnectionInTime);
      return;
    }
    if (job.stage == Job::Stage::kEndWait) {
      Judge(job, job.send->ConnectionEnded(job.socket->bytesToWrite()),
            "Bytes were still waiting to go out");
      return;
    }
    if (job.socket->state() != socket_state::kConnected) {
      Judge(job, job.send->Fail(), "Connection lost");
      return;
    }
    if (job.stage == Job::Stage::kChunk) {
      job.socket->sendData(job.send->NextChunk());
      job.send->ChunkHandedOver(loop_.NowMs());
      listener_.OnFirmwareProgress(job.target.record.Mac, job.send->sent(), job.send->length());
      if (job.send->ended()) return;  // the listener cancelled it
    }
    job.stage = Job::Stage::kChunk;
    if (job.send->MoreChunks()) {
      Schedule(job, job.send->NextChunkDue());
    } else {
      job.send->Finish();
      job.stage = Job::Stage::kEndWait;
      Schedule(job, loop_.NowMs() + kFirmwareEndWaitMs);
    }
  } catch (const std::exception& error) {
    Judge(job, job.send->Fail(), error.what());
  }
}

void FirmwareSendRunner::Schedule(Job& job, double due) {
  // Rounded up: a chunk may come a little late, never early; an interval of 0 never ticks.
  const double left = std::ceil(due - loop_.NowMs());
  job.timer->SetInterval(std::max(1, static_cast<int>(left)));
  job.timer->SetEnabled(true);
}

void FirmwareSendRunner::Judge(Job& job, FirmwareVerdict verdict, const std::string& detail) {
  switch (verdict) {
    case FirmwareVerdict::kPending:
      return;
    case FirmwareVerdict::kDelivered:
      End(job, FirmwareOutcome::kDelivered, {});
      return;
    case FirmwareVerdict::kFailed:
      End(job, FirmwareOutcome::kFailed, detail);
      return;
  }
}

void FirmwareSendRunner::End(Job& job, FirmwareOutcome outcome, const std::string& detail) {
  job.timer->SetEnabled(false);
  job.socket->close();
  const MacBytes mac = job.target.record.Mac;
  const auto entry = jobs_.find(mac);
  if (entry == jobs_.end() || entry->second.get() != &job) return;
  ended_.push_back(std::move(entry->second));
  jobs_.erase(entry);
  listener_.OnFirmwareResult(mac, outcome, detail);
}

}  // namespace lanthorn
