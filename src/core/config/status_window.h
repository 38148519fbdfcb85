#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "config/board_state.h"
#include "controls/controls.h"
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
inline constexpr char kFailToUpload[] = "Fail to upload";
inline constexpr char kCompleteUploading[] = "Complete uploading";

inline constexpr int kFirmwarePort = 1470;
inline constexpr int kUploadEndInterval = 3000;

class frmState;

// Sends the firmware file over the status window's connection once it is connected.
class FirmwareTransfer {
 public:
  virtual ~FirmwareTransfer() = default;
  // Runs inside the Connect event of `window.winsockUP()`.
  virtual void Transfer(frmState& window) = 0;
};

// The small modal window that reports a save or an upload. It decides its text from
// OperationState at the moment a result is due, and owns the firmware connection.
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

  Timer& Timer3() { return *timer3_; }
  Socket& winsockUP() { return *winsock_up_; }

  std::int16_t ten = 0;
  bool sockerr_en = false;
  // Set by the transfer once the last byte of the file has been handed to winsockUP. The
  // upload succeeded only if this holds and the socket has written everything out when the
  // module ends the connection (or Timer3 ticks).
  bool firmwareHandedOver = false;

 private:
  void ResetProgress();
  void Timer1Tick();
  void Timer2Tick();
  void UploadOver();
  void OnUploadError();
  bool FirmwareDelivered() const;
  void OnCloseClicked();

  BoardState& state_;
  FirmwareTransfer& transfer_;
  bool upload_ended_ = false;
  std::unique_ptr<Timer> timer1_;
  std::unique_ptr<Timer> timer2_;
  std::unique_ptr<Timer> timer3_;
  std::unique_ptr<Socket> winsock_up_;
};

// Puts a status window on screen modally over the main window.
class StatusWindowView {
 public:
  virtual ~StatusWindowView() = default;
  // Returns once the status window's `window` has been hidden.
  virtual void showModal() = 0;
};

using StatusWindowViewFactory = std::function<std::unique_ptr<StatusWindowView>(frmState&)>;

}  // namespace lanthorn
