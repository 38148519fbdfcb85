#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "config/board_state.h"
#include "controls/controls.h"
#include "engine/firmware_send.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace lanthorn {

// Texts of the status window.
inline constexpr char kStatusWindowCaption[] = "Status Window";
inline constexpr char kProcessingSearch[] = "Processing ... ";
inline constexpr char kProcessing[] = "Processing ...";
inline constexpr char kWaiting[] = "Waiting ...";
inline constexpr char kInvalidState[] = "Invalid state";
inline constexpr char kNoSearchResult[] = "No search result";
inline constexpr char kSearchComplete[] = "Search Complete";
inline constexpr char kSaveFailed[] = "Save Failed!";
inline constexpr char kSavedSuccessfully[] = "Saved Successfuly";

inline constexpr int kUploadEndInterval = kFirmwareEndWaitMs;
// How long a save waits for the module's confirmation.

// The firmware an upload has prepared for the status window to send.
class FirmwareTransfer {
 public:
  virtual ~FirmwareTransfer() = default;
  // The send of the upload under way, its module taken; nothing when none is.
  virtual FirmwareSend* PreparedSend() = 0;
  // The chosen file, opened for reading. Throws FileError.
  virtual std::unique_ptr<FileReader> OpenFirmware() = 0;
};

// The small modal window that reports a save or an upload. It decides its text from
// OperationState at the moment a result is due, and owns the firmware connection: once it
// stands, the window streams the prepared firmware over it, blocking between chunks.
// Constructing it is its Load event; "Close" hides `window`, which is the view's cue to
// take it off the screen; destroying it is the unload.
class frmState {
 public:
  frmState(Platform& platform, BoardState& state, FirmwareTransfer& transfer);
  ~frmState();

  // Prepares text, progress bar, timers and, for an upload, the connection.
  void ShowMsg();
  // Stops the timers and shows the result of the current state with "Close".
  void CloseWindow();
  // Ends the upload as failed: the connection is closed and, the state being Uploading,
  // "Fail to upload" shown. Nothing that happens later turns it into a success.
  void UploadFailed();

  WindowState window{"frmState"};
  Label lblTxt{"lblTxt"};
  Frame frameProgress{"frameProgress"};
  ProgressBar ProgressFile{"ProgressFile"};
  Button cmdOK{"cmdOK"};

 private:
  void ResetProgress();
  void Timer1Tick();
  void Timer2Tick();
  // The Connect event of winsockUP: the length, then the file at the pace.
  void Transfer();
  // Blocks until `due` on the loop's clock; returns at once when that has passed.
  void PauseUntil(double due);
  void UploadOver();
  void OnUploadError();
  void Judge(FirmwareVerdict verdict);
  void OnCloseClicked();

  EventLoop& loop_;
  Diagnostics& diagnostics_;
  BoardState& state_;
  FirmwareTransfer& transfer_;
  std::int16_t ten_ = 0;  // the progress animation's step
  bool upload_ended_ = false;
  std::unique_ptr<Timer> Timer1;
  std::unique_ptr<Timer> Timer2;
  std::unique_ptr<Timer> Timer3;
  std::unique_ptr<Socket> winsockUP;
};

// Puts a status window on screen modally over the main window.
class StatusWindowView {
 public:
  virtual ~StatusWindowView() = default;
  // Returns once the status window's `window` has been hidden.
  virtual void ShowModal() = 0;
};

using StatusWindowViewFactory = std::function<std::unique_ptr<StatusWindowView>(frmState&)>;

}  // namespace lanthorn
