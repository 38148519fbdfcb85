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
  void SetUp() override { ASSERT_TRUE(directory.isValid()); }
  QString path(const QString& name) const { return QDir(directory.path()).filePath(name); }
  QByteArray FileText(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir directory;
};

TEST_F(QtSettingsStoreTest, ValuesRoundTripThroughAnIniFilePerApplication) {
  const std::string values[] = {
      "3",           "",          "  blanks around  ", "a=b;c#d,e", "\"quoted\"",
      "back\\slash", "Ünïcödé €", "[not a section]",
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    QtSettingsStore(directory.path()).SaveSetting("ZANTE", "startup", "ComPort", value);
    EXPECT_EQ(QtSettingsStore(directory.path()).GetSetting("ZANTE", "startup", "ComPort"), value);
  }

  QtSettingsStore store(directory.path());
  store.SaveSetting("ZANTE", "startup", "ComPort", "3");
  store.SaveSetting("TCP Relay", "startup", "LocalPort2", "80");
  EXPECT_EQ(QtSettingsStore(directory.path()).GetSetting("TCP Relay", "startup", "LocalPort2"),
            "80");
  EXPECT_EQ(store.GetSetting("ZANTE", "startup", "LocalPort2"), "");
  EXPECT_EQ(store.FilePath("ZANTE"), path("ZANTE.ini"));
  const QByteArray zante = FileText("ZANTE.ini");
  EXPECT_TRUE(zante.contains("[startup]")) << zante.toStdString();
  EXPECT_TRUE(zante.contains("ComPort=3")) << zante.toStdString();
  EXPECT_TRUE(FileText("TCP Relay.ini").contains("LocalPort2=80"));
}

TEST_F(QtSettingsStoreTest, MissingValuesReadAsEmptyText) {
  QtSettingsStore store(directory.path());
  EXPECT_EQ(store.GetSetting("ZANTE", "startup", "ComPort"), "");
  EXPECT_FALSE(QFile::exists(path("ZANTE.ini")));
  store.SaveSetting("ZANTE", "startup", "Other", "1");
  EXPECT_EQ(store.GetSetting("ZANTE", "startup", "ComPort"), "");
  EXPECT_EQ(store.GetSetting("ZANTE", "elsewhere", "Other"), "");
}

TEST_F(QtSettingsStoreTest, ApplicationNamesThatAreNoPlainFileNameAreRefused) {
  QtSettingsStore store(path("settings"));
  for (const std::string name : {"", ".", "..", "../ZANTE", "a/b", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(store.SaveSetting(name, "startup", "ComPort", "1"), std::invalid_argument);
    EXPECT_THROW(store.GetSetting(name, "startup", "ComPort"), std::invalid_argument);
  }
  EXPECT_TRUE(QDir(directory.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(QtSettingsStoreTest, ASaveThatCannotBeWrittenFails) {
  QFile blocker(path("not-a-directory"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QtSettingsStore store(path("not-a-directory"));
  EXPECT_THROW(store.SaveSetting("ZANTE", "startup", "ComPort", "3"), std::runtime_error);
}

}  // namespace
}  // namespace lanthorn::testing
