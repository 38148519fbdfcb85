#include "qt/qt_settings_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>

namespace lanthorn::testing {
namespace {

class QtSettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(directory_.isValid()); }
  QString path(const QString& name) const { return QDir(directory_.path()).filePath(name); }
  QByteArray fileText(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir directory_;
};

TEST_F(QtSettingsStoreTest, ValuesRoundTripThroughAnIniFilePerApplication) {
  const std::string values[] = {
      "3",           "",          "  blanks around  ", "a=b;c#d,e", "\"quoted\"",
      "back\\slash", "Ünïcödé €", "[not a section]",
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    QtSettingsStore(directory_.path()).saveSetting("ZANTE", "startup", "ComPort", value);
    EXPECT_EQ(QtSettingsStore(directory_.path()).getSetting("ZANTE", "startup", "ComPort"), value);
  }

  QtSettingsStore store(directory_.path());
  store.saveSetting("ZANTE", "startup", "ComPort", "3");
  store.saveSetting("TCP Relay", "startup", "LocalPort2", "80");
  EXPECT_EQ(QtSettingsStore(directory_.path()).getSetting("TCP Relay", "startup", "LocalPort2"),
            "80");
  EXPECT_EQ(store.getSetting("ZANTE", "startup", "LocalPort2"), "");
  EXPECT_EQ(store.filePath("ZANTE"), path("ZANTE.ini"));
  const QByteArray zante = fileText("ZANTE.ini");
  EXPECT_TRUE(zante.contains("[startup]")) << zante.toStdString();
  EXPECT_TRUE(zante.contains("ComPort=3")) << zante.toStdString();
  EXPECT_TRUE(fileText("TCP Relay.ini").contains("LocalPort2=80"));
}

TEST_F(QtSettingsStoreTest, MissingValuesReadAsEmptyText) {
  QtSettingsStore store(directory_.path());
  EXPECT_EQ(store.getSetting("ZANTE", "startup", "ComPort"), "");
  EXPECT_FALSE(QFile::exists(path("ZANTE.ini")));
  store.saveSetting("ZANTE", "startup", "Other", "1");
  EXPECT_EQ(store.getSetting("ZANTE", "startup", "ComPort"), "");
  EXPECT_EQ(store.getSetting("ZANTE", "elsewhere", "Other"), "");
}

TEST_F(QtSettingsStoreTest, ApplicationNamesThatAreNoPlainFileNameAreRefused) {
  QtSettingsStore store(path("settings"));
  for (const std::string name : {"", ".", "..", "../ZANTE", "a/b", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(store.saveSetting(name, "startup", "ComPort", "1"), std::invalid_argument);
    EXPECT_THROW(store.getSetting(name, "startup", "ComPort"), std::invalid_argument);
  }
  EXPECT_TRUE(QDir(directory_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(QtSettingsStoreTest, ASaveThatCannotBeWrittenFails) {
  QFile blocker(path("not-a-directory"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QtSettingsStore store(path("not-a-directory"));
  EXPECT_THROW(store.saveSetting("ZANTE", "startup", "ComPort", "3"), std::runtime_error);
}

}  // namespace
}  // namespace lanthorn::testing
