#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct ProgramRun {
  int exit_code = -1;
  QString out;
  QString err;
};

// Starts the program with no display at all, as from a bare terminal or an ssh session.
ProgramRun RunWithoutDisplay(const QStringList& arguments, const QString& config_home = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(name);
  }
  if (!config_home.isEmpty()) environment.insert("XDG_CONFIG_HOME", config_home);
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(LANTHORN_PROGRAM, arguments);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "lanthorn " << arguments.join(' ').toStdString() << " did not end normally";
    return {};
  }
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
          QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(CommandLine, HelpNeedsNoDisplayAndSaysWhatMatters) {
  const QTemporaryDir config_home;
  ASSERT_TRUE(config_home.isValid());
  for (const QString option : {"--help", "-h"}) {
    SCOPED_TRACE(option.toStdString());
    const ProgramRun run = RunWithoutDisplay({option}, config_home.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Usage: ")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("--version"));
    EXPECT_TRUE(run.out.contains("desktop session"));
    // The settings directory the program really uses for this user.
    EXPECT_TRUE(
        run.out.contains(QDir(config_home.path()).filePath("Lanthorn/Lanthorn Configurator")))
        << run.out.toStdString();
  }
}

TEST(CommandLine, VersionNeedsNoDisplay) {
  const ProgramRun run = RunWithoutDisplay({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "lanthorn 1.0\n");
  EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST(CommandLine, AnythingElseIsRefusedWithTheUsageOnStderr) {
  const QList<QStringList> refused = {
      {"--frobnicate"}, {"-x"},         {"some-file"},
      {"--version=2"},  {"--help-all"}, {"--version", "extra"},
  };
  for (const QStringList& arguments : refused) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const ProgramRun run = RunWithoutDisplay(arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith("lanthorn: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Usage: ")) << run.err.toStdString();
  }
}

TEST(CommandLine, NoArgumentsWithoutDisplaySaysSoAndFails) {
  const ProgramRun run = RunWithoutDisplay({});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains("no display found")) << run.err.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
