#include "qt/qt_diagnostics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <QTemporaryFile>
#include <cstdio>
#include <string>

namespace lanthorn::testing {
namespace {

// What the process writes to standard error while it lives.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    file_.open();
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(static_cast<int>(file_.handle()), STDERR_FILENO);
  }
  ~StderrCapture() { restore(); }
  std::string text() {
    restore();
    file_.seek(0);
    return file_.readAll().toStdString();
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  QTemporaryFile file_;
  int saved_ = -1;
};

TEST(QtDiagnosticsTest, WarningsGoToStandardErrorByDefault_DetailsOnlyWhenAskedFor) {
  QtDiagnostics diagnostics;
  {
    StderrCapture capture;
    diagnostics.warning("12 datagrams dropped");
    diagnostics.detail("a step");
    EXPECT_EQ(capture.text(), "lanthorn: warning: 12 datagrams dropped\n");
  }
  // As QT_LOGGING_RULES="lanthorn.debug=true" would set it.
  QLoggingCategory::setFilterRules("lanthorn.debug=true");
  {
    StderrCapture capture;
    diagnostics.detail("a step");
    EXPECT_EQ(capture.text(), "lanthorn: detail: a step\n");
  }
  QLoggingCategory::setFilterRules("lanthorn.warning=false\nlanthorn.debug=false");
  {
    StderrCapture capture;
    diagnostics.warning("hidden");
    EXPECT_EQ(capture.text(), "");
  }
  QLoggingCategory::setFilterRules(QString());
  EXPECT_TRUE(DiagnosticsCategory().isWarningEnabled());
  EXPECT_FALSE(DiagnosticsCategory().isDebugEnabled());
}

}  // namespace
}  // namespace lanthorn::testing
