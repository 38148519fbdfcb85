#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <cctype>
#include <vector>

#include "controls/controls.h"
#include "ui/bindings.h"

namespace lanthorn::ui {
namespace {

QStringList ShownRows(const QTreeWidget& widget) {
  QStringList rows;
  for (int i = 0; i < widget.topLevelItemCount(); ++i) rows << widget.topLevelItem(i)->text(0);
  return rows;
}

// The list widget adds only the rows that are new; whatever else changes must still show.
TEST(ListViewBindingTest, WidgetShowsTheModelRowsAfterEveryKindOfChange) {
  ListView list{"ListBoards"};
  list.AddColumn("MAC Address");
  QTreeWidget widget;
  BindListView(&widget, list);
  EXPECT_EQ(widget.objectName(), "ListBoards");
  EXPECT_EQ(widget.headerItem()->text(0), "MAC Address");

  list.AddRow(1, "B", "row B");
  list.AddRow(2, "A", "row A");
  EXPECT_EQ(ShownRows(widget), QStringList({"row B", "row A"}));

  list.clear();
  list.AddRow(1, "C", "row C");
  list.AddRow(2, "B", "row B");
  list.AddRow(3, "A", "row A");
  EXPECT_EQ(ShownRows(widget), QStringList({"row C", "row B", "row A"}));

  list.AddRow(2, "D", "row D");  // not at the end
  EXPECT_EQ(ShownRows(widget), QStringList({"row C", "row D", "row B", "row A"}));

  list.clear();
  list.AddRow(1, "C", "row C");  // the same first row as before the clear
  EXPECT_EQ(ShownRows(widget), QStringList({"row C"}));
}

TEST(ListViewBindingTest, RowWarningShowsAsIconTooltipAndSpokenDescription) {
  ListView list{"ListBoards"};
  list.AddColumn("MAC Address");
  QTreeWidget widget;
  BindListView(&widget, list);
  list.AddRow(1, "A", "row A");
  list.AddRow(2, "B", "row B", "Out of reach");

  const QTreeWidgetItem* plain = widget.topLevelItem(0);
  const QTreeWidgetItem* warned = widget.topLevelItem(1);
  EXPECT_EQ(plain->toolTip(0), "");
  EXPECT_EQ(plain->data(0, Qt::AccessibleDescriptionRole).toString(), "");
  EXPECT_EQ(warned->toolTip(0), "Out of reach");
  EXPECT_EQ(warned->data(0, Qt::AccessibleDescriptionRole).toString(), "Out of reach");
  const QImage plain_icon = plain->icon(0).pixmap(16).toImage();
  const QImage warned_icon = warned->icon(0).pixmap(16).toImage();
  EXPECT_FALSE(warned_icon.isNull());
  EXPECT_NE(plain_icon, warned_icon);

  // A shown row's warning comes and goes with its module's address.
  list.SetRowWarning("A", "Out of reach");
  list.SetRowWarning("B", "");
  ASSERT_EQ(widget.topLevelItem(0), plain);  // changed in place
  EXPECT_EQ(plain->toolTip(0), "Out of reach");
  EXPECT_EQ(plain->data(0, Qt::AccessibleDescriptionRole).toString(), "Out of reach");
  EXPECT_EQ(plain->icon(0).pixmap(16).toImage(), warned_icon);
  EXPECT_EQ(warned->toolTip(0), "");
  EXPECT_EQ(warned->data(0, Qt::AccessibleDescriptionRole).toString(), "");
  EXPECT_EQ(warned->icon(0).pixmap(16).toImage(), plain_icon);
}

// The board list reports every click, also on the row that is current already, and each
// row reached with the keyboard, each once.
TEST(ListViewBindingTest, ClicksAndKeyboardMovesAreEachReportedOnce) {
  ListView list{"ListBoards"};
  list.AddColumn("MAC Address");
  list.AddRow(1, "A", "row A");
  list.AddRow(2, "B", "row B");
  list.SetSelectedRow(0);
  std::vector<std::string> reported;
  list.item_clicked.connect([&](const std::string& key) { reported.push_back(key); });
  QTreeWidget widget;
  BindListView(&widget, list);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  auto click_row = [&](int row) {
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, {},
                      widget.visualItemRect(widget.topLevelItem(row)).center());
  };

  click_row(0);  // current already
  click_row(0);
  click_row(1);
  QTest::keyClick(&widget, Qt::Key_Up);
  EXPECT_EQ(reported, (std::vector<std::string>{"A", "A", "B", "A"}));
  EXPECT_EQ(list.SelectedRow(), 0);

  list.SetSelectedRow(1);  // the program's own selection is no click
  EXPECT_EQ(reported.size(), 4u);
}

// Every way of choosing a tab reaches the model as one click on that tab.
TEST(TabStripBindingTest, MouseKeyboardAndWheelEachClickTheTabOnce) {
  TabStrip strip{"TabStrip1", {{"One", "", "", ""}, {"Two", "", "", ""}, {"Three", "", "", ""}}};
  std::vector<int> clicked;
  strip.clicked.connect([&] { clicked.push_back(strip.SelectedIndex()); });
  QTabBar widget;
  BindTabStrip(&widget, strip);
  widget.resize(widget.sizeHint());
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));

  QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.tabRect(2).center());
  QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.tabRect(2).center());
  QTest::keyClick(&widget, Qt::Key_Left);
  QWheelEvent wheel(widget.tabRect(1).center(), widget.mapToGlobal(widget.tabRect(1).center()), {},
                    {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &wheel);
  EXPECT_EQ(clicked, (std::vector<int>{3, 3, 2, 1}));
  EXPECT_EQ(widget.currentIndex(), 0);
}

// Typed keys reach the box's filter as the code page's character codes; 0 swallows them.
TEST(TextBoxBindingTest, TypedKeysGoThroughTheFilterAsCharacterCodes) {
  TextBox box{"txtPort"};
  std::vector<int> seen;
  box.key_filter = [&seen](int code) {
    seen.push_back(code);
    return std::isdigit(code) || code == 8 ? code : 0;
  };
  QLineEdit edit;
  BindTextBox(&edit, box);
  QApplication::clipboard()->setText("99");

  struct Case {
    const char* what;
    QKeyEvent key;
    int code_seen;  // -1: the filter is not asked
    QString text_after;
  };
  const Case cases[] = {
      {"digit", {QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1"}, '1', "112"},
      {"letter", {QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"}, 'a', "12"},
      {"backspace", {QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b"}, 8, "2"},
      {"delete typing DEL", {QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, "\x7f"}, -1, "1"},
      {"paste shortcut", {QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16"}, 22, "12"},
      {"outside the code page",
       {QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(U"\U0001F600", 1)},
       '?',
       "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit.setText("12");
    edit.setCursorPosition(1);  // between the two digits
    seen.clear();
    QKeyEvent key(c.key.type(), c.key.key(), c.key.modifiers(), c.key.text());
    QApplication::sendEvent(&edit, &key);
    EXPECT_EQ(seen, c.code_seen < 0 ? std::vector<int>{} : std::vector<int>{c.code_seen});
    EXPECT_EQ(edit.text(), c.text_after);
  }
}

}  // namespace
}  // namespace lanthorn::ui
