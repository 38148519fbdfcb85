#include "config/status_window.h"

#include <cmath>

#include "common/failures.h"

namespace lanthorn {

namespace {

constexpr double kProgressSteps = 10;

}  // namespace

frmState::frmState(Platform& platform, BoardState& state, FirmwareTransfer& transfer)
    : loop_(platform.eventLoop),
      diagnostics_(platform.diagnostics),
      state_(state),
      transfer_(transfer),
      Timer1(platform.eventLoop.createTimer()),
      Timer2(platform.eventLoop.createTimer()),
      Timer3(platform.eventLoop.createTimer()),
      winsockUP(platform.sockets.createSocket(SocketProtocol::Tcp, "winsockUP")) {
  window.setCaption(kStatusWindowCaption);
  lblTxt.setCaption(kWaiting);
  ProgressFile.setMaximum(100);
  cmdOK.setCaption("Close");

  Timer1->setTickHandler([this] { Timer1Tick(); });
  Timer2->setTickHandler([this] { Timer2Tick(); });
  Timer3->setTickHandler([this] { UploadOver(); });
  Timer3->setInterval(kUploadEndInterval);
  SocketHandlers handlers;
  handlers.connect = [this] { Transfer(); };
  handlers.close = [this] { UploadOver(); };
  handlers.error = [this](int, const std::string&) { OnUploadError(); };
  winsockUP->setHandlers(std::move(handlers));
  cmdOK.clicked.connect([this] { OnCloseClicked(); });

  // Load event.
  cmdOK.setVisible(false);
  frameProgress.setVisible(true);
  ResetProgress();
  Timer1->setInterval(0);
  Timer2->setInterval(0);
  Timer1->setEnabled(false);
  Timer2->setEnabled(false);
  Timer3->setEnabled(false);
}

frmState::~frmState() {
  // The connection ends with the window.
  winsockUP->close();
}

void frmState::ResetProgress() {
  ten = 0;
  ProgressFile.setMaximum(kProgressSteps);
  ProgressFile.setMinimum(0);
  ProgressFile.setValue(0);
  ProgressFile.setText("");
}

void frmState::ShowMsg() {
  int result_interval = 0;
  switch (state_.OperationState) {
    case operation_state::kSearching:
      lblTxt.setCaption(kProcessingSearch);
      result_interval = 1000;
      break;
    case operation_state::kSaving:
      lblTxt.setCaption(kProcessing);
      result_interval = kSaveResultInterval;
      break;
    case operation_state::kUploading:
      lblTxt.setCaption(kProcessing);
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
      lblTxt.setCaption(kWaiting);
      result_interval = 100;
      break;
    default:  // Idle, Saved and anything else: the result is known now.
      CloseWindow();
      return;
  }
  cmdOK.setVisible(false);
  frameProgress.setVisible(true);
  ResetProgress();
  Timer1->setInterval(result_interval);
  Timer2->setInterval(static_cast<int>(std::lround(result_interval / kProgressSteps)));
  Timer1->setEnabled(true);
  Timer2->setEnabled(true);
}

void frmState::CloseWindow() {
  Timer1->setEnabled(false);
  Timer2->setEnabled(false);
  switch (state_.OperationState) {
    case operation_state::kIdle:
      lblTxt.setCaption(kInvalidState);
      break;
    case operation_state::kSearching:
      lblTxt.setCaption(state_.NextBoardIndex <= 1 ? kNoSearchResult : kSearchComplete);
      break;
    case operation_state::kSaving:
      lblTxt.setCaption(kSaveFailed);
      break;
    case operation_state::kSaved:
      lblTxt.setCaption(kSavedSuccessfully);
      break;
    case operation_state::kUploading:
      lblTxt.setCaption(kFailToUpload);
      break;
    case operation_state::kUploadDone:
      lblTxt.setCaption(kCompleteUploading);
      break;
    default:
      break;
  }
  cmdOK.setVisible(true);
  frameProgress.setVisible(false);
}

void frmState::Timer1Tick() {
  Timer1->setEnabled(false);
  Timer2->setEnabled(false);
  CloseWindow();
}

void frmState::Timer2Tick() {
  if (ten >= ProgressFile.maximum()) {
    ten = static_cast<std::int16_t>(std::lround(ProgressFile.maximum()));
  } else {
    ++ten;
  }
  ProgressFile.setValue(ten);
}

void frmState::PauseUntil(double due) {
  const double left = due - loop_.nowMs();
  // Rounded up: a chunk may come a little late, never early.
  if (left > 0) loop_.pause(static_cast<int>(std::ceil(left)));
}

void frmState::Transfer() {
  FirmwareSend* send = transfer_.PreparedSend();
  try {
    if (send == nullptr) throw FileError("No firmware was prepared");
    const Bytes prefix = send->Begin(transfer_.OpenFirmware(), loop_.nowMs());
    const std::uint64_t length = send->length();
    ProgressFile.setMaximum(static_cast<double>(length));
    ProgressFile.setMinimum(0);
    ProgressFile.setValue(0);
    ProgressFile.setText(UploadProgressText(0, length));

    winsockUP->sendData(prefix);
    PauseUntil(send->lengthCheckDue());
    if (winsockUP->state() != socket_state::kConnected) {
      throw SocketError(socket_error::kInvalidOperation, "Connection lost before the file");
    }
    while (send->moreChunks()) {
      const Bytes bytes = send->NextChunk();
      PauseUntil(send->nextChunkDue());
      // A module that hung up during the pause is heard of only through its Close event;
      // without looking first, the next chunk would go out as if it had been taken.
      loop_.processEvents();
      if (winsockUP->state() != socket_state::kConnected) {
        throw SocketError(socket_error::kInvalidOperation, "Connection lost during the file");
      }
      winsockUP->sendData(bytes);
      send->ChunkHandedOver(loop_.nowMs());
      loop_.processEvents();
      ProgressFile.setValue(static_cast<double>(send->sent()));
      ProgressFile.setText(UploadProgressText(send->sent(), length));
    }
    send->Finish();
    Timer3->setEnabled(true);
  } catch (const std::exception& failure) {
    ReportUnexpected<SocketError, FileError>(diagnostics_, "Transfer", failure);
    ProgressFile.setValue(0);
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
      Timer3->setEnabled(false);
      winsockUP->close();
      state_.UploadEnded();
      ShowMsg();
      return;
  }
}

// Timer3, or the module closing the connection. A close before the whole file went out is
// a failed upload, not a module restarting with its new firmware.
void frmState::UploadOver() {
  Timer3->setEnabled(false);
  if (upload_ended_) return;
  FirmwareSend* send = transfer_.PreparedSend();
  Judge(send != nullptr ? send->ConnectionEnded(winsockUP->bytesToWrite())
                        : FirmwareVerdict::kFailed);
}

void frmState::UploadFailed() {
  if (upload_ended_) return;
  upload_ended_ = true;
  if (FirmwareSend* send = transfer_.PreparedSend()) send->Fail();
  Timer3->setEnabled(false);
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
  window.setVisible(false);
}

}  // namespace lanthorn
