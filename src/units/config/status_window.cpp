#include "config/status_window.h"

#include <cmath>

#include "engine/settings_write.h"
#include "platform/failures.h"

namespace lanthorn {

namespace {

constexpr double kProgressSteps = 10;

}  // namespace

frmState::frmState(Platform& platform, BoardState& state, FirmwareTransfer& transfer)
    : loop_(platform.event_loop),
      diagnostics_(platform.diagnostics),
      state_(state),
      transfer_(transfer),
      Timer1(platform.event_loop.CreateTimer()),
      Timer2(platform.event_loop.CreateTimer()),
      Timer3(platform.event_loop.CreateTimer()),
      winsockUP(platform.sockets.CreateSocket(SocketProtocol::kTcp, "winsockUP")) {
  window.SetCaption(kStatusWindowCaption);
  lblTxt.SetCaption(kWaiting);
  ProgressFile.SetMaximum(100);
  cmdOK.SetCaption("Close");

  Timer1->SetTickHandler([this] { Timer1Tick(); });
  Timer2->SetTickHandler([this] { Timer2Tick(); });
  Timer3->SetTickHandler([this] { UploadOver(); });
  Timer3->SetInterval(kUploadEndInterval);
  SocketHandlers handlers;
  handlers.connect = [this] { Transfer(); };
  handlers.close = [this] { UploadOver(); };
  handlers.error = [this](int, const std::string&) { OnUploadError(); };
  winsockUP->SetHandlers(std::move(handlers));
  cmdOK.clicked.connect([this] { OnCloseClicked(); });

  // Load event.
  cmdOK.SetVisible(false);
  frameProgress.SetVisible(true);
  ResetProgress();
  Timer1->SetInterval(0);
  Timer2->SetInterval(0);
  Timer1->SetEnabled(false);
  Timer2->SetEnabled(false);
  Timer3->SetEnabled(false);
}

frmState::~frmState() {
  // The connection ends with the window.
  winsockUP->close();
}

void frmState::ResetProgress() {
  ten_ = 0;
  ProgressFile.SetMaximum(kProgressSteps);
  ProgressFile.SetMinimum(0);
  ProgressFile.SetValue(0);
  ProgressFile.SetText("");
}

void frmState::ShowMsg() {
  int result_interval = 0;
  switch (state_.OperationState) {
    case operation_state::kSearching:
      lblTxt.SetCaption(kProcessingSearch);
      result_interval = 1000;
      break;
    case operation_state::kSaving:
      lblTxt.SetCaption(kProcessing);
      result_interval = kSaveResultInterval;
      break;
    case operation_state::kUploading:
      lblTxt.SetCaption(kProcessing);
      result_interval = 0;
      winsockUP->setRemoteHost(state_.UploadHost);
      winsockUP->setRemotePort(kFirmwarePort);
      try {
        winsockUP->connect();
      } catch (const SocketError&) {
        // A connect that cannot even start is a refused connection.
        OnUploadError();
        return;
      }
      break;
    case operation_state::kUploadDone:
      lblTxt.SetCaption(kWaiting);
      result_interval = 100;
      break;
    default:  // Idle, Saved and anything else: the result is known now.
      CloseWindow();
      return;
  }
  cmdOK.SetVisible(false);
  frameProgress.SetVisible(true);
  ResetProgress();
  Timer1->SetInterval(result_interval);
  Timer2->SetInterval(static_cast<int>(std::lround(result_interval / kProgressSteps)));
  Timer1->SetEnabled(true);
  Timer2->SetEnabled(true);
}

void frmState::CloseWindow() {
  Timer1->SetEnabled(false);
  Timer2->SetEnabled(false);
  switch (state_.OperationState) {
    case operation_state::kIdle:
      lblTxt.SetCaption(kInvalidState);
      break;
    case operation_state::kSearching:
      lblTxt.SetCaption(state_.NextBoardIndex <= 1 ? kNoSearchResult : kSearchComplete);
      break;
    case operation_state::kSaving:
      lblTxt.SetCaption(kSaveFailed);
      break;
    case operation_state::kSaved:
      lblTxt.SetCaption(kSavedSuccessfully);
      break;
    case operation_state::kUploading:
      lblTxt.SetCaption(kFailToUpload);
      break;
    case operation_state::kUploadDone:
      lblTxt.SetCaption(kCompleteUploading);
      break;
    default:
      break;
  }
  cmdOK.SetVisible(true);
  frameProgress.SetVisible(false);
}

void frmState::Timer1Tick() {
  Timer1->SetEnabled(false);
  Timer2->SetEnabled(false);
  CloseWindow();
}

void frmState::Timer2Tick() {
  if (ten_ >= ProgressFile.maximum()) {
    ten_ = static_cast<std::int16_t>(std::lround(ProgressFile.maximum()));
  } else {
    ++ten_;
  }
  ProgressFile.SetValue(ten_);
}

void frmState::PauseUntil(double due) {
  const double left = due - loop_.NowMs();
  // Rounded up: a chunk may come a little late, never early.
  if (left > 0) loop_.pause(static_cast<int>(std::ceil(left)));
}

void frmState::Transfer() {
  FirmwareSend* send = transfer_.PreparedSend();
  try {
    if (send == nullptr) throw FileError("No firmware was prepared");
    const Bytes prefix = send->Begin(transfer_.OpenFirmware(), loop_.NowMs());
    const std::uint64_t length = send->length();
    ProgressFile.SetMaximum(static_cast<double>(length));
    ProgressFile.SetMinimum(0);
    ProgressFile.SetValue(0);
    ProgressFile.SetText(UploadProgressText(0, length));

    winsockUP->sendData(prefix);
    PauseUntil(send->LengthCheckDue());
    if (winsockUP->state() != socket_state::kConnected) {
      throw SocketError(socket_error::kInvalidOperation, "Connection lost before the file");
    }
    while (send->MoreChunks()) {
      const Bytes bytes = send->NextChunk();
      PauseUntil(send->NextChunkDue());
      // A module that hung up during the pause is heard of only through its Close event;
      // without looking first, the next chunk would go out as if it had been taken.
      loop_.ProcessEvents();
      if (winsockUP->state() != socket_state::kConnected) {
        throw SocketError(socket_error::kInvalidOperation, "Connection lost during the file");
      }
      winsockUP->sendData(bytes);
      send->ChunkHandedOver(loop_.NowMs());
      loop_.ProcessEvents();
      ProgressFile.SetValue(static_cast<double>(send->sent()));
      ProgressFile.SetText(UploadProgressText(send->sent(), length));
    }
    send->Finish();
    Timer3->SetEnabled(true);
  } catch (const std::exception& failure) {
    ReportUnexpected<SocketError, FileError>(diagnostics_, "Transfer", failure);
    ProgressFile.SetValue(0);
    UploadFailed();
  }
}

void frmState::Judge(FirmwareVerdict verdict) {
  switch (verdict) {
    case FirmwareVerdict::kPending:
      return;
    case FirmwareVerdict::kFailed:
      UploadFailed();
      return;
    case FirmwareVerdict::kDelivered:
      upload_ended_ = true;
      Timer3->SetEnabled(false);
      winsockUP->close();
      state_.UploadEnded();
      ShowMsg();
      return;
  }
}

// Timer3, or the module closing the connection. A close before the whole file went out is
// a failed upload, not a module restarting with its new firmware.
void frmState::UploadOver() {
  Timer3->SetEnabled(false);
  if (upload_ended_) return;
  FirmwareSend* send = transfer_.PreparedSend();
  Judge(send != nullptr ? send->ConnectionEnded(winsockUP->bytesToWrite())
                        : FirmwareVerdict::kFailed);
}

void frmState::UploadFailed() {
  if (upload_ended_) return;
  upload_ended_ = true;
  if (FirmwareSend* send = transfer_.PreparedSend()) send->Fail();
  Timer3->SetEnabled(false);
  winsockUP->close();
  CloseWindow();
}

void frmState::OnUploadError() {
  if (upload_ended_) return;
  FirmwareSend* send = transfer_.PreparedSend();
  // After the last chunk an error is the module restarting, unless bytes were still
  // waiting to go out.
  Judge(send != nullptr ? send->ConnectionError(winsockUP->bytesToWrite())
                        : FirmwareVerdict::kFailed);
}

void frmState::OnCloseClicked() {
  state_.ReturnToIdle();
  window.SetVisible(false);
}

}  // namespace lanthorn
