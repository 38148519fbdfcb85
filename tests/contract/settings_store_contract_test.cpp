// What the logic relies on from the settings store, held against the fake and the INI files
// of the Qt store.
#include <gtest/gtest.h>

#include <string>

#include "platform_driver.h"

namespace lanthorn::testing {
namespace {

using DriverMaker = std::unique_ptr<SettingsDriver> (*)();

class SettingsStoreContract : public ::testing::TestWithParam<DriverMaker> {
 protected:
  std::unique_ptr<SettingsDriver> driver = GetParam()();
};

TEST_P(SettingsStoreContract, ValuesComeBackExactly_AlsoInTheNextRun) {
  const std::string values[] = {
      "3",           "",          "  blanks around  ", "a=b;c#d,e", "\"quoted\"",
      "back\\slash", "Ünïcödé €", "/dev/pts/7",
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    driver->store().SaveSetting("ZANTE", "ComPorts", "COM1", value);
    EXPECT_EQ(driver->store().GetSetting("ZANTE", "ComPorts", "COM1"), value);
    driver->reopen();
    EXPECT_EQ(driver->store().GetSetting("ZANTE", "ComPorts", "COM1"), value);
  }
}

TEST_P(SettingsStoreContract, ApplicationSectionAndKeyEachTellValuesApart) {
  SettingsStore& store = driver->store();
  EXPECT_EQ(store.GetSetting("ZANTE", "startup", "ComPort"), "");
  store.SaveSetting("ZANTE", "startup", "ComPort", "1");
  store.SaveSetting("TCP Relay", "startup", "ComPort", "2");
  store.SaveSetting("ZANTE", "other", "ComPort", "3");
  store.SaveSetting("ZANTE", "startup", "LocalPort", "4");
  store.SaveSetting("ZANTE", "startup", "ComPort", "5");  // replaces the first
  driver->reopen();

  const struct {
    const char* application;
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"ZANTE", "startup", "ComPort", "5"},    {"TCP Relay", "startup", "ComPort", "2"},
      {"ZANTE", "other", "ComPort", "3"},      {"ZANTE", "startup", "LocalPort", "4"},
      {"TCP Relay", "other", "LocalPort", ""}, {"Nobody", "startup", "ComPort", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.application) + "/" + c.section + "/" + c.key);
    EXPECT_EQ(driver->store().GetSetting(c.application, c.section, c.key), c.value);
  }
}

std::string named(const ::testing::TestParamInfo<DriverMaker>&) { return "Store"; }

INSTANTIATE_TEST_SUITE_P(Fake, SettingsStoreContract, ::testing::Values(&MakeFakeSettingsDriver),
                         named);
INSTANTIATE_TEST_SUITE_P(Qt, SettingsStoreContract, ::testing::Values(&MakeQtSettingsDriver),
                         named);

}  // namespace
}  // namespace lanthorn::testing
