#include "config/settings_fields.h"

#include "controls/colors.h"

namespace lanthorn {

namespace {

constexpr int kBackspace = 8;

bool IsDigit(int code) { return code >= '0' && code <= '9'; }

// Key filters of the editor's boxes: each gives the typed code back or 0 to swallow it.
int AddressKey(int code) { return code == kBackspace || code == '.' || IsDigit(code) ? code : 0; }

int DigitKey(int code) { return code == kBackspace || IsDigit(code) ? code : 0; }

int HexKey(int code) {
  const bool hex_letter = (code >= 'A' && code <= 'F') || (code >= 'a' && code <= 'f');
  return code == kBackspace || IsDigit(code) || hex_letter ? code : 0;
}

int NoKey(int) { return 0; }

}  // namespace

SettingsFields::SettingsFields() {
  Frame3.SetCaption("IP Configuration Method");
  Label3.SetCaption("Local IP ");
  Label6.SetCaption("Subnet ");
  Label4.SetCaption("Gateway ");
  Label5.SetCaption("Port");
  Label10.SetCaption("Server IP ");
  Label11.SetCaption("Port");
  ChkDNS.SetCaption("DNS");
  Label15.SetCaption("DNS Server IP");
  Label18.SetCaption("Server(Domain)");
  Frame2.SetCaption("Ethernet Mode");
  Label13.SetCaption("Version:");
  Label14.SetCaption("Idle Time:");
  Command1.SetCaption("Search");
  Command2.SetCaption("Save Settings");
  Label25.SetCaption("Double Click To Connect With Browser");
  Frame1.SetCaption("Data Packing Condition");
  chkDHCP.SetCaption("DHCP Mode");
  chkUDPMode.SetCaption("UDP mode");
  chkDebug.SetCaption("Enable Serial Debug Mode");
  Command4.SetCaption("Preset Data");
  chkDirect.SetCaption("Direct IP Search");

  Label25.SetForeColor(kBlue);
  Label25.SetVisible(false);
  chkDebug.SetVisible(false);

  // As the DNS rule leaves them while "DNS" is unticked.
  txt_DNS_ServerIP.SetEnabled(false);
  txtServer_Domain.SetEnabled(false);
  Label18.SetEnabled(false);
  Label15.SetEnabled(false);

  txtVersion.SetEnabled(false);
  txtVersion.SetReadOnly(true);
  txtConnect.SetEnabled(false);
  txtConnect.SetReadOnly(true);

  // Nothing listens yet, so this start value runs no rule.
  optClientMode.select(1);

  for (TextBox* box : {&txtIP, &txtServerIP, &txt_DNS_ServerIP, &txtDirectIP}) {
    box->key_filter = AddressKey;
  }
  for (TextBox* box : {&txtPort, &txtServerPort, &txtITime, &txtDTime, &txtDSize}) {
    box->key_filter = DigitKey;
  }
  txtDChar.key_filter = HexKey;
  txtVersion.key_filter = NoKey;
  txtConnect.key_filter = NoKey;

  for (TextBox* box : {&txtIP, &txtSubnet, &txtGW, &txtPort, &txtServerIP, &txtServerPort,
                       &txtVersion, &txtITime, &txtDTime, &txtDSize, &txtConnect, &txtDirectIP}) {
    box->SetMaxLength(15);
  }
  txtDChar.SetMaxLength(2);
}

}  // namespace lanthorn
