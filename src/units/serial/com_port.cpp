#include "serial/com_port.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <set>
#include <string_view>

#include "common/show_info.h"
#include "controls/colors.h"
#include "platform/failures.h"

namespace lanthorn {

namespace {

constexpr char kComPortApplication[] = "ZANTE";
constexpr char kComPortSection[] = "startup";
constexpr char kComPortKey[] = "ComPort";

constexpr char kFindPortError[] = "FindPort Error";
constexpr char kNoComPortFound[] = "No COM Port Found";
constexpr char kClickToSelect[] = "Click to Select";
constexpr char kClickHint[] = "Click the port number to select";
constexpr char kSetTo[] = "Set to COM ";
constexpr char kNoPortSelected[] = "No COM port selected. Try \"Find COM Port\" utility";
constexpr char kErrorOpening[] = "Error opening COM port";
constexpr char kComError[] = "Com error";
constexpr char kInvalidPortQuestion[] =
    "Invalid COM port. Would you like to search for available ports?";
constexpr char kCaptionStart[] = "COM Port # ";
constexpr char kCaptionOpen[] = " is now open.";
constexpr char kNoLongerAvailable[] = " is no longer available.";
constexpr char kAdaptersNotStored[] = "Could not store the COM numbers of the USB adapters: ";
constexpr char kDialoutHint[] =
    "Access was refused to: %s. You may need to be in the \"dialout\" group to use serial "
    "ports (add yourself with \"sudo usermod -aG dialout $USER\", then log in again).";

// A whole number in the 16-bit range, blanks around it allowed; 0 for anything else.
std::int16_t ParseComPort(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  const auto last = text.find_last_not_of(' ');
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  if (*begin == '+') ++begin;
  int value = 0;
  const auto [ptr, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || ptr != end || value < -32768 || value > 32767) return 0;
  return static_cast<std::int16_t>(value);
}

}  // namespace

ComPort::ComPort(WindowPlatform& platform, Delay& delay, SerialRelay& relay, WindowState& window)
    : platform_(platform), delay_(delay), relay_(relay), window_(window) {
  Frame27.SetCaption("Serial Bridge");
  Label9.SetCaption("serial");
  Command20_0.SetCaption("Open");
  Command20_1.SetCaption("Close");
  Command28.SetCaption("Find COM Ports");
  Text23Label.SetCaption("Port");
  List24.SetVisible(false);

  Command20_0.clicked.connect([this] { Command20_Click(0); });
  Command20_1.clicked.connect([this] { Command20_Click(1); });
  Command28.clicked.connect([this] { Command28_Click(); });
  List23.item_clicked.connect([this](const std::string& key) {
    const auto& rows = List23.rows();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&key](const ListRow& r) { return r.key == key; });
    if (row != rows.end()) List23_Click(static_cast<int>(row - rows.begin()));
  });
}

void ComPort::ReadStoredComPort() {
  SelectedComPort = ParseComPort(
      platform_.settings.GetSetting(kComPortApplication, kComPortSection, kComPortKey));
  Text23.SetText(std::to_string(SelectedComPort));
}

bool ComPort::TestPort(std::int16_t PortNumb) {
  bool opened = false;
  try {
    if (PortNumb == 1 && relay_.PortHeld()) {
      relay_.ClosePort();
      // The bridge's port is closed now; its box must not go on saying it is open.
      Text23.SetBackColor(kWhite);
    }
    platform_.event_loop.ProcessEvents();
    const std::string path = ComDevicePath(platform_.settings, platform_.serial_ports, PortNumb);
    relay_.SetProbeDevice(path);
    platform_.event_loop.ProcessEvents();
    try {
      relay_.OpenProbe();
    } catch (const SerialPortError& failure) {
      if (failure.failure() == SerialPortFailure::kPermissionDenied) refused_.push_back(path);
      throw;
    }
    opened = true;
    platform_.event_loop.ProcessEvents();
    relay_.ClosePort();
    platform_.event_loop.ProcessEvents();
    return true;
  } catch (const std::exception& failure) {
    ReportUnexpected<SerialPortError>(platform_.diagnostics, "TestPort", failure);
    if (opened) relay_.ClosePort();
    return false;
  }
}

void ComPort::MapNewAdapters() {
  const std::vector<std::string> present = platform_.serial_ports.PresentDevicePaths();
  const std::set<std::string> present_set(present.begin(), present.end());
  std::set<std::string> reached;
  std::vector<int> free_numbers;
  for (int n = 1; n <= kComPortCount; ++n) {
    const std::string mapped =
        platform_.settings.GetSetting(kComPortsApplication, kComPortsSection, ComPortMappingKey(n));
    const std::string own = platform_.serial_ports.DefaultDevicePath(n);
    if (!mapped.empty()) {
      reached.insert(mapped);
    } else {
      reached.insert(own);
      // A number whose own device is absent is free for an adapter.
      if (present_set.count(own) == 0) free_numbers.push_back(n);
    }
  }
  auto next_free = free_numbers.begin();
  for (const std::string& path : present) {
    if (reached.count(path) != 0) continue;
    if (next_free == free_numbers.end()) return;
    try {
      platform_.settings.SaveSetting(kComPortsApplication, kComPortsSection,
                                     ComPortMappingKey(*next_free++), path);
    } catch (const std::exception& failure) {
      // The ports that have a number are still searched; the rest wait for a store that
      // can be written.
      ReportUnexpected<SettingsError>(platform_.diagnostics, "MapNewAdapters", failure);
      unstored_adapters_ = failure.what();
      return;
    }
  }
}

void ComPort::FindPort() {
  try {
    FoundPortCount = 0;
    refused_.clear();
    unstored_adapters_.reset();
    MapNewAdapters();
    for (int n = 1; n <= kComPortCount; ++n) {
      platform_.mouse_pointer.SetShape(PointerShape::kHourglass);
      platform_.event_loop.ProcessEvents();
      if (TestPort(static_cast<std::int16_t>(n))) {
        ++FoundPortCount;
        FoundPorts[static_cast<std::size_t>(FoundPortCount - 1)] = static_cast<std::int16_t>(n);
        platform_.event_loop.ProcessEvents();
      }
    }
    platform_.mouse_pointer.SetShape(PointerShape::kDefault);
  } catch (const std::exception& failure) {
    ReportUnexpected<SerialPortError, SettingsError>(platform_.diagnostics, "FindPort", failure);
    platform_.mouse_pointer.SetShape(PointerShape::kDefault);
    ShowPlainMessage(platform_.dialogs, kFindPortError);
  }
}

void ComPort::Command28_Click() { SearchAndList(); }

void ComPort::SearchAndList() {
  FindPort();
  platform_.event_loop.ProcessEvents();
  List23.clear();
  if (FoundPortCount != 0) {
    List24.clear();
    List24.SetVisible(true);
    List24.AddRow(1, kClickHint, kClickHint);
    for (int i = 0; i < FoundPortCount; ++i) {
      platform_.event_loop.ProcessEvents();
      const std::string number = std::to_string(FoundPorts[static_cast<std::size_t>(i)]);
      List23.AddRow(i + 1, number, number);
      Command28.SetCaption(kClickToSelect);
    }
  } else {
    std::string text = kNoComPortFound;
    if (!refused_.empty()) {
      std::string devices;
      for (const std::string& path : refused_) {
        if (!devices.empty()) devices += ", ";
        devices += path;
      }
      const std::string_view hint = kDialoutHint;
      const std::size_t slot = hint.find("%s");
      text += "\n\n";
      text += hint.substr(0, slot);
      text += devices;
      text += hint.substr(slot + 2);
    }
    ShowPlainMessage(platform_.dialogs, text);
  }
  if (unstored_adapters_) {
    ShowPlainMessage(platform_.dialogs, kAdaptersNotStored + *unstored_adapters_);
  }
}

void ComPort::List23_Click(int index) {
  if (index < 0 || index >= FoundPortCount) return;
  SelectedComPort = FoundPorts[static_cast<std::size_t>(index)];
  platform_.event_loop.ProcessEvents();
  const std::string number = std::to_string(SelectedComPort);
  try {
    platform_.settings.SaveSetting(kComPortApplication, kComPortSection, kComPortKey, number);
  } catch (const std::exception& failure) {
    // The pick still holds for this run.
    ReportUnexpected<SettingsError>(platform_.diagnostics, "List23_Click", failure);
    ShowPlainMessage(platform_.dialogs, failure.what());
  }
  Text23.SetText(number);
  ShowPlainMessage(platform_.dialogs, kSetTo + number);
  List24.SetVisible(false);
  platform_.event_loop.ProcessEvents();
}

bool ComPort::OpenCOM() {
  bool result = false;
  try {
    relay_.OpenPort(ComDevicePath(platform_.settings, platform_.serial_ports, SelectedComPort));
    open_port_ = SelectedComPort;
    Text23.SetBackColor(kGreen);
    Text23.SetForeColor(kBlack);
    result = true;
  } catch (const std::exception& failure) {
    ReportUnexpected<SerialPortError>(platform_.diagnostics, "OpenCOM", failure);
    relay_.ClosePort();
    const MessageAnswer answer =
        platform_.dialogs.MessageBox({kInvalidPortQuestion, kApplicationTitle,
                                      MessageButtons::kYesNo, MessageIcon::kNone, false});
    if (answer == MessageAnswer::kYes) SearchAndList();
    return result;
  }
  delay_.Dly(500);
  window_.SetCaption(kCaptionStart + std::to_string(open_port_) + kCaptionOpen);
  return result;
}

void ComPort::Command20_Click(int index) {
  if (index == 0) {
    List24.SetVisible(false);
    try {
      if (SelectedComPort < 1 || SelectedComPort > kComPortCount) {
        ShowPlainMessage(platform_.dialogs, kNoPortSelected);
        return;
      }
      if (!OpenCOM()) {
        ShowPlainMessage(platform_.dialogs, kErrorOpening);
        return;
      }
      if (relay_.PortOpen()) {
        Text23.SetBackColor(kGreen);
        Text23.SetForeColor(kBlack);
      }
    } catch (const std::exception& failure) {
      ReportUnexpected<SerialPortError>(platform_.diagnostics, "Command20_Click", failure);
      ShowPlainMessage(platform_.dialogs, kComError);
    }
    return;
  }
  if (relay_.PortOpen()) {
    Text23.SetBackColor(kRed);
    Text23.SetText(std::to_string(SelectedComPort));
    relay_.ClosePort();
    Text23.SetBackColor(kWhite);
  }
  platform_.event_loop.ProcessEvents();
}

void ComPort::RelayPortLost(const SerialPortError&) {
  Text23.SetBackColor(kWhite);
  ShowPlainMessage(platform_.dialogs,
                   kCaptionStart + std::to_string(open_port_) + kNoLongerAvailable);
}

}  // namespace lanthorn
