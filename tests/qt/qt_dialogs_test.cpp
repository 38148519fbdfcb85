#include "qt/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "qt/qt_mouse_pointer.h"

namespace lanthorn::testing {
namespace {

// Acts on the modal dialog of type T once it is open, as the user would.
template <typename T>
void WhenOpen(std::function<void(T&)> act) {
  QTimer::singleShot(0, [act] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      act(*dialog);
    } else {
      ADD_FAILURE() << "no dialog open";
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
    }
  });
}

TEST(QtFileFilter, WindowsStylePairsBecomeQtFilters) {
  const struct {
    const char* given;
    const char* expected;
  } cases[] = {
      {"Bin File (*.bin)|*.bin|All File (*.*)|*.*", "Bin File (*.bin);;All File (*.*)"},
      {"Firmware|*.bin;*.hex", "Firmware (*.bin *.hex)"},
      {"Images (*.png)|*.png|Loose description", "Images (*.png);;Loose description"},
      {"Qt style (*.bin);;All (*)", "Qt style (*.bin);;All (*)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(QtFileFilter(c.given), c.expected) << c.given;
}

TEST(QtDialogsTest, MessageBoxShowsTheRequestAndGivesTheAnswer) {
  const struct {
    MessageButtons buttons;
    QMessageBox::StandardButton press;  // NoButton: closed without a button
    MessageAnswer expected;
  } cases[] = {
      {MessageButtons::kOk, QMessageBox::Ok, MessageAnswer::kOk},
      {MessageButtons::kOk, QMessageBox::NoButton, MessageAnswer::kOk},
      {MessageButtons::kOkCancel, QMessageBox::Ok, MessageAnswer::kOk},
      {MessageButtons::kOkCancel, QMessageBox::Cancel, MessageAnswer::kCancel},
      {MessageButtons::kOkCancel, QMessageBox::NoButton, MessageAnswer::kCancel},
      {MessageButtons::kYesNo, QMessageBox::Yes, MessageAnswer::kYes},
      {MessageButtons::kYesNo, QMessageBox::No, MessageAnswer::kNo},
      {MessageButtons::kYesNo, QMessageBox::NoButton, MessageAnswer::kNo},
  };
  QtDialogs dialogs;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.buttons) * 100 + static_cast<int>(c.press));
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    WhenOpen<QMessageBox>([&, press = c.press](QMessageBox& box) {
      title = box.windowTitle();
      text = box.text();
      icon = box.icon();
      format = box.textFormat();
      if (press == QMessageBox::NoButton) {
        box.close();
      } else {
        box.button(press)->click();
      }
    });
    const MessageAnswer answer = dialogs.MessageBox(
        {"Save <b>Failed!</b>", "VORuvo NMC Information", c.buttons, MessageIcon::kWarning, true});
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(title, "VORuvo NMC Information");
    EXPECT_EQ(text, "Save <b>Failed!</b>");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(icon, QMessageBox::Warning);
  }
}

TEST(QtDialogsTest, OpenFileGivesTheChosenPath_OrNothingOnCancel) {
  QTemporaryDir directory;
  ASSERT_TRUE(directory.isValid());
  const QString firmware = directory.filePath("image.bin");
  QFile file(firmware);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const FileOpenRequest request{"File Select", "Bin File (*.bin)|*.bin|All File (*.*)|*.*", ""};
  QtDialogs dialogs;

  QStringList filters;
  QString title;
  WhenOpen<QFileDialog>([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    title = dialog.windowTitle();
    dialog.reject();
  });
  EXPECT_EQ(dialogs.OpenFile(request), std::nullopt);
  EXPECT_EQ(title, "File Select");
  EXPECT_EQ(filters, (QStringList{"Bin File (*.bin)", "All File (*.*)"}));

  WhenOpen<QFileDialog>([&](QFileDialog& dialog) {
    // The user goes to the folder and types the name; a dialog that does not take it is
    // closed, so that the test fails rather than waits.
    dialog.setDirectory(directory.path());
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, "image.bin");
    QTest::keyClick(name, Qt::Key_Return);
    if (!QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 2000)) dialog.reject();
  });
  EXPECT_EQ(dialogs.OpenFile(request), firmware.toStdString());
}

TEST(QtMousePointerTest, HourglassIsOneOverrideThatDefaultTakesBack) {
  QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);  // someone else's
  {
    QtMousePointer pointer;
    pointer.SetShape(PointerShape::kHourglass);
    pointer.SetShape(PointerShape::kHourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    pointer.SetShape(PointerShape::kDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    pointer.SetShape(PointerShape::kDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    pointer.SetShape(PointerShape::kHourglass);
  }
  // Gone with its owner.
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace lanthorn::testing
