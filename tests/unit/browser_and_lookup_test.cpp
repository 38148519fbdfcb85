#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "tools/browser_launcher.h"

namespace lanthorn::testing {
namespace {

using BrowserTest = AppFixture;

TEST_F(BrowserTest, AddressGoesToTheHtmlViewerAsItsOneArgumentUnchanged) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"192.168.1.20:8000", {"192.168.1.20:8000"}},
      {"10.0.0.1", {"10.0.0.1"}},
      {"a b; rm -rf ~ $(x)", {"a b; rm -rf ~ $(x)"}},
      {"", {}},  // nothing selected: the browser starts on its own page
  };
  for (const auto& [address, arguments] : cases) {
    fake.shell.starts.clear();
    app->browser_launcher.OpenInBrowser(address);
    ASSERT_EQ(fake.shell.starts.size(), 1u);
    EXPECT_EQ(fake.shell.starts[0], (StartRequest{"/usr/bin/test-browser", arguments}));
    EXPECT_EQ(app->browser_launcher.BrowserAddress, address);
  }
  EXPECT_TRUE(fake.dialogs.messages.empty());
}

TEST_F(BrowserTest, FailuresAreWarnedAboutWithTheirOwnTitles) {
  fake.shell.html_viewer.reset();
  app->browser_launcher.OpenInBrowser("10.0.0.1");
  fake.shell.html_viewer = "";
  app->browser_launcher.OpenInBrowser("10.0.0.2");
  fake.shell.html_viewer = "/usr/bin/test-browser";
  fake.shell.starts_succeed = false;
  app->browser_launcher.OpenInBrowser("10.0.0.3");

  ASSERT_EQ(fake.dialogs.messages.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(fake.dialogs.messages[i].text, "Could not find associated Browser");
    EXPECT_EQ(fake.dialogs.messages[i].title, "Browser Not Found");
    EXPECT_EQ(fake.dialogs.messages[i].icon, MessageIcon::kWarning);
  }
  EXPECT_EQ(fake.dialogs.messages[2].text, "Web Page not Opened");
  EXPECT_EQ(fake.dialogs.messages[2].title, "URL Failed");
  EXPECT_EQ(fake.dialogs.messages[2].icon, MessageIcon::kWarning);
  EXPECT_EQ(fake.shell.starts.size(), 1u);
  EXPECT_EQ(app->browser_launcher.BrowserAddress, "10.0.0.3");
}

TEST_F(BrowserTest, Label25OpensTheModulesAddress) {
  app->configuration.fields.txtIP.SetText("192.168.1.50");
  app->configuration.fields.Label25.double_clicked.notify();
  ASSERT_EQ(fake.shell.starts.size(), 1u);
  EXPECT_EQ(fake.shell.starts[0].arguments, std::vector<std::string>{"192.168.1.50"});
}

TEST_F(BrowserTest, LookupStartsTheTerminalWithTheListingOrSaysItCannot) {
  app->address_lookup.Command7.click();
  app->address_lookup.Command7.click();  // each click opens one more window
  ASSERT_EQ(fake.shell.starts.size(), 2u);
  EXPECT_EQ(fake.shell.starts[0], (StartRequest{"/usr/bin/test-terminal", {"--list-addresses"}}));
  EXPECT_TRUE(fake.dialogs.messages.empty());
  EXPECT_EQ(app->server_scan.Text3_0.text(), "");

  fake.shell.starts_succeed = false;
  app->address_lookup.Command7.click();
  fake.shell.terminal.reset();
  app->address_lookup.Command7.click();
  EXPECT_EQ(fake.shell.starts.size(), 3u);
  ASSERT_EQ(fake.dialogs.messages.size(), 2u);
  for (const MessageBoxRequest& box : fake.dialogs.messages) {
    EXPECT_EQ(box.text, "GetIP error");
    EXPECT_EQ(box.title, "Lanthorn Configurator");
    EXPECT_EQ(box.icon, MessageIcon::kNone);
  }
}

}  // namespace
}  // namespace lanthorn::testing
