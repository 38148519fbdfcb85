#pragma once

#include "controls/controls.h"

namespace lanthorn {

// Option indexes of OptionDHCP and optClientMode.
namespace address_option {
inline constexpr int kStatic = 0;
inline constexpr int kDhcp = 1;
}  // namespace address_option
namespace mode_option {
inline constexpr int kClient = 0;
inline constexpr int kMixed = 1;
inline constexpr int kServer = 2;
}  // namespace mode_option

// The controls of the settings editor on the "Ethernet Only" panel, including those that
// lie outside the visible part of the window and only carry values from fill to save.
struct SettingsFields {
  SettingsFields();

  ListView ListBoards{"ListBoards"};
  Frame Frame3{"Frame3"};  // "IP Configuration Method"
  OptionGroup OptionDHCP{"OptionDHCP", {"Static", "DHCP"}};
  Label Label3{"Label3"};  // "Local IP "
  TextBox txtIP{"txtIP"};
  Label Label6{"Label6"};  // "Subnet "
  TextBox txtSubnet{"txtSubnet"};
  Label Label4{"Label4"};  // "Gateway "
  TextBox txtGW{"txtGW"};
  Label Label5{"Label5"};  // "Port"
  TextBox txtPort{"txtPort"};
  Label Label10{"Label10"};  // "Server IP "
  TextBox txtServerIP{"txtServerIP"};
  Label Label11{"Label11"};  // "Port"
  TextBox txtServerPort{"txtServerPort"};
  CheckBox ChkDNS{"ChkDNS"};
  Label Label15{"Label15"};  // "DNS Server IP"
  TextBox txt_DNS_ServerIP{"txt_DNS_ServerIP"};
  Label Label18{"Label18"};  // "Server(Domain)"
  TextBox txtServer_Domain{"txtServer_Domain"};
  Frame Frame2{"Frame2"};  // "Ethernet Mode"
  OptionGroup optClientMode{"optClientMode", {"Client Mode", "Mixed Mode", "Server Mode"}};
  Label Label13{"Label13"};  // "Version:"
  TextBox txtVersion{"txtVersion"};
  Label Label14{"Label14"};  // "Idle Time:"
  TextBox txtITime{"txtITime"};
  Button Command1{"Command1"};  // "Search"
  Button Command2{"Command2"};  // "Save Settings"
  Label Label25{"Label25"};     // "Double Click To Connect With Browser"

  // Outside the visible part of the window.
  Frame Frame1{"Frame1"};  // "Data Packing Condition"
  TextBox txtDTime{"txtDTime"};
  TextBox txtDSize{"txtDSize"};
  TextBox txtDChar{"txtDChar"};
  ComboBox cboSpeed2{"cboSpeed2"};
  ComboBox cboDataBits{"cboDataBits"};
  ComboBox cboParity{"cboParity"};
  ComboBox cboStopBits{"cboStopBits"};
  ComboBox cboFlow{"cboFlow"};
  CheckBox chkDHCP{"chkDHCP"};
  CheckBox chkUDPMode{"chkUDPMode"};
  CheckBox chkDebug{"chkDebug"};
  TextBox txtConnect{"txtConnect"};
  Button Command4{"Command4"};  // "Preset Data"
  CheckBox chkDirect{"chkDirect"};
  TextBox txtDirectIP{"txtDirectIP"};
};

}  // namespace lanthorn
