#pragma once

#include <memory>
#include <string>

#include "common/window_services.h"
#include "controls/controls.h"
#include "engine/serial_relay.h"
#include "platform/window_platform.h"

namespace lanthorn {

inline constexpr int kRelistenMilliseconds = 3000;

// The name of a socket state code, colouring `TxtBox` to match; empty text and the colours
// left as they were for a code outside 0-9.
std::string WinsockStateDisplay(int WinsockState, TextBox& TxtBox);

// The number a text begins with, as the relay reads its port box: blanks anywhere are
// skipped, reading stops at the first character that cannot continue the number, and a
// text without a number gives 0. Halves round to even.
double LeadingNumber(const std::string& text);

// Panel 4's network side: the relay's listener, which takes one client at a time, shown
// by colour and listening again every 3 s while nobody is connected.
class TcpRelay : public RelayConnectionEvents {
 public:
  // `relay` is only used once built; the main window builds it after this unit.
  TcpRelay(WindowPlatform& platform, SerialRelay& relay, BrowserOpener& browser);
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  // Click of "Listen" (0) or "Close" (1).
  void Command25_Click(int index);
  void Timer21_Timer();
  void Label24_DblClick();

  void RelayClientConnected(const std::string& peer) override;
  void RelayConnected() override;
  void RelayClientGone() override {}
  void RelaySocketFailed(int number, const std::string& description) override;
  void RelayCancelled() override {}

  Frame Frame28{"Frame28"};
  Button Command25_0{"Command25_0"};  // "Listen"
  Button Command25_1{"Command25_1"};  // "Close"
  Label Text24Label{"Text24Label"};   // "Port"
  TextBox Text24_0{"Text24_0"};       // the port to listen on
  TextBox Text24_1{"Text24_1"};       // host part of the browser address, never shown
  Label Label24{"Label24"};           // "Double Click to Open Browser"

  bool RelayAutoListen = false;

 private:
  // `by_user`: a click, which is told why a listen failed; the timer's retries are not.
  void Listen(bool by_user);

  WindowPlatform& platform_;
  SerialRelay& relay_;
  BrowserOpener& browser_;
  std::unique_ptr<Timer> Timer21;
};

}  // namespace lanthorn
