#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "config/status_window.h"
#include "fake_platform.h"
#include "fake_status_window.h"
#include "fake_window_services.h"
#include "ui/main_window_view.h"
#include "ui/status_window_dialog.h"
#include "view_test_support.h"

namespace lanthorn::ui {
namespace {

using testing::FakePlatform;
using testing::FakeStatusWindows;
using testing::NoFirmware;

// The main window's model and view on fakes, loaded.
class MainWindowViewTest : public MainWindowViewFixture {
 protected:
  MainWindowViewTest() { show(); }
};

TEST_F(MainWindowViewTest, EveryControlOfTheEthernetPanelHasItsWidget) {
  const SettingsFields& f = model.configuration.fields;
  const std::vector<const Control*> in_view = {
      &f.ListBoards,  &f.Command1,     &f.Frame3,           &f.Label3,    &f.txtIP,
      &f.Label5,      &f.txtPort,      &f.Label6,           &f.txtSubnet, &f.Label4,
      &f.txtGW,       &f.Label10,      &f.txtServerIP,      &f.Label11,   &f.txtServerPort,
      &f.ChkDNS,      &f.Label15,      &f.txt_DNS_ServerIP, &f.Label18,   &f.txtServer_Domain,
      &f.Frame2,      &f.Label13,      &f.txtVersion,       &f.Label14,   &f.txtITime,
      &f.Command2,    &f.Label25,      &model.Label20,      &model.Text5, &model.Label21,
      &model.Label22, &model.Command3, &model.TabStrip1};
  for (const Control* control : in_view) {
    EXPECT_NE(view.findChild<QWidget*>(QString::fromStdString(control->name())), nullptr)
        << control->name() << " has no widget";
  }
  for (const char* option :
       {"OptionDHCP_0", "OptionDHCP_1", "optClientMode_0", "optClientMode_1", "optClientMode_2"}) {
    EXPECT_NE(view.findChild<QWidget*>(option), nullptr) << option;
  }
}

TEST_F(MainWindowViewTest, EthernetPanelWidgetsAreNamedAsAPersonReadsThem) {
  const std::map<const char*, QString> expected = {
      {"ListBoards", "Boards"},
      {"Command1", "Search"},
      {"Frame3", "IP Configuration Method"},
      {"OptionDHCP_0", "Static"},
      {"OptionDHCP_1", "DHCP"},
      {"txtIP", "Local IP"},
      {"txtPort", "Port"},
      {"txtSubnet", "Subnet"},
      {"txtGW", "Gateway"},
      {"txtServerIP", "Server IP"},
      {"txtServerPort", "Port"},
      {"ChkDNS", "DNS"},
      {"txt_DNS_ServerIP", "DNS Server IP"},
      {"txtServer_Domain", "Server(Domain)"},
      {"Frame2", "Ethernet Mode"},
      {"optClientMode_0", "Client Mode"},
      {"optClientMode_1", "Mixed Mode"},
      {"optClientMode_2", "Server Mode"},
      {"txtVersion", "Version"},
      {"txtITime", "Idle Time"},
      {"Command2", "Save Settings"},
      {"Command3", "Exit"},
  };
  for (const auto& [name, spoken] : expected) {
    QWidget* w = widget(name);
    if (w != nullptr) {
      EXPECT_EQ(SpokenName(w), spoken) << name;
    }
  }
}

TEST_F(MainWindowViewTest, EveryWidgetTheKeyboardReachesHasAName) {
  for (int n = 1; n <= kPanelCount; ++n) {
    model.TabStrip1.ClickTab(n);
    for (QWidget* w : view.findChildren<QWidget*>()) {
      if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(&view)) continue;
      EXPECT_FALSE(SpokenName(w).trimmed().isEmpty())
          << "panel " << n << ": " << w->metaObject()->className() << " "
          << w->objectName().toStdString() << " has no name";
    }
  }
}

TEST_F(MainWindowViewTest, NamesFollowTheirCaptions) {
  SettingsFields& f = model.configuration.fields;
  f.Command1.SetCaption("Stop Search");
  f.Label3.SetCaption("Module IP: ");
  f.Frame2.SetCaption("Mode");
  EXPECT_EQ(SpokenName(widget("Command1")), "Stop Search");
  EXPECT_EQ(SpokenName(widget("Label3")), "Module IP: ");
  EXPECT_EQ(SpokenName(widget("txtIP")), "Module IP");
  EXPECT_EQ(SpokenName(widget("Frame2")), "Mode");
}

TEST_F(MainWindowViewTest, TabOrderOfTheEthernetPanelFollowsTheReadingOrder) {
  const QStringList reading_order = {"ListBoards",       "Command1",        "OptionDHCP_0",
                                     "OptionDHCP_1",     "txtIP",           "txtPort",
                                     "txtSubnet",        "txtGW",           "txtServerIP",
                                     "txtServerPort",    "ChkDNS",          "txt_DNS_ServerIP",
                                     "txtServer_Domain", "optClientMode_0", "optClientMode_1",
                                     "optClientMode_2",  "txtITime",        "Command2"};
  // Every box and option is enabled for the walk, as after a static board with DNS is shown;
  // the version box is never editable.
  SettingsFields& f = model.configuration.fields;
  for (Control* c : std::vector<Control*>{&f.txtIP, &f.txtSubnet, &f.txtGW, &f.txt_DNS_ServerIP,
                                          &f.txtServer_Domain, &f.OptionDHCP, &f.optClientMode}) {
    c->SetEnabled(true);
  }
  QWidget* first = widget("ListBoards");
  QStringList walked;
  QWidget* w = first;
  do {
    if (w->isVisibleTo(&view) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        w->window() == &view && w->parentWidget() != nullptr && w->objectName() != "TabStrip1" &&
        w->objectName() != "Command3") {
      walked << w->objectName();
    }
    w = w->nextInFocusChain();
  } while (w != first && walked.size() < 100);
  EXPECT_EQ(walked.join(' ').toStdString(), reading_order.join(' ').toStdString());
}

// The status window tells a screen reader the result it shows, not the text it opened with.
TEST(StatusWindowAccessibilityTest, ResultTextIsWhatAScreenReaderHears) {
  FakePlatform fake;
  BoardState state;
  state.OperationState = operation_state::kSaving;
  NoFirmware transfer;
  frmState window(fake.platform, state, transfer);
  window.ShowMsg();
  StatusWindowDialog dialog(window, nullptr);
  auto* text = dialog.findChild<QLabel*>("lblTxt");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SpokenName(text), "Processing ...");

  state.OperationState = operation_state::kSaved;
  fake.loop.RunFor(1000);
  EXPECT_EQ(SpokenName(text), "Saved Successfuly");
  auto* close = dialog.findChild<QPushButton*>("cmdOK");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(SpokenName(close), "Close");
  EXPECT_TRUE(close->isVisibleTo(&dialog));
}

}  // namespace
}  // namespace lanthorn::ui
