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
  Frame3.setCaption("IP Configuration Method");
  Label3.setCaption("Local IP ");
  Label6.setCaption("Subnet ");
  Label4.setCaption("Gateway ");
  Label5.setCaption("Port");
  Label10.setCaption("Server IP ");
  Label11.setCaption("Port");
  ChkDNS.setCaption("DNS");
  Label15.setCaption("DNS Server IP");
  Label18.setCaption("Server(Domain)");
  Frame2.setCaption("Ethernet Mode");
  Label13.setCaption("Version:");
  Label14.setCaption("Idle Time:");
  Command1.setCaption("Search");
  Command2.setCaption("Save Settings");
  Label25.setCaption("Double Click To Connect With Browser");
  Frame1.setCaption("Data Packing Condition");
  chkDHCP.setCaption("DHCP Mode");
  chkUDPMode.setCaption("UDP mode");
  chkDebug.setCaption("Enable Serial Debug Mode");
  Command4.setCaption("Preset Data");
  chkDirect.setCaption("Direct IP Search");

  Label25.setForeColor(kBlue);
  Label25.setVisible(false);
  chkDebug.setVisible(false);

  // As the DNS rule leaves them while "DNS" is unticked.
  txt_DNS_ServerIP.setEnabled(false);
  txtServer_Domain.setEnabled(false);
  Label18.setEnabled(false);
  Label15.setEnabled(false);

  txtVersion.setEnabled(false);
  txtVersion.setReadOnly(true);
  txtConnect.setEnabled(false);
  txtConnect.setReadOnly(true);

  // Nothing listens yet, so this start value runs no rule.
  optClientMode.select(1);

  for (TextBox* box : {&txtIP, &txtServerIP, &txt_DNS_ServerIP, &txtDirectIP}) {
    box->keyFilter = AddressKey;
  }
  for (TextBox* box : {&txtPort, &txtServerPort, &txtITime, &txtDTime, &txtDSize}) {
    box->keyFilter = DigitKey;
  }
  txtDChar.keyFilter = HexKey;
  txtVersion.keyFilter = NoKey;
  txtConnect.keyFilter = NoKey;

  for (TextBox* box : {&txtIP, &txtSubnet, &txtGW, &txtPort, &txtServerIP, &txtServerPort,
                       &txtVersion, &txtITime, &txtDTime, &txtDSize, &txtConnect, &txtDirectIP}) {
    box->setMaxLength(15);
  }
  txtDChar.setMaxLength(2);
}

}  // namespace lanthorn
