#include <gtest/gtest.h>

#include <QTreeWidget>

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
  list.addColumn("MAC Address");
  QTreeWidget widget;
  BindListView(&widget, list);
  EXPECT_EQ(widget.objectName(), "ListBoards");
  EXPECT_EQ(widget.headerItem()->text(0), "MAC Address");

  list.addRow(1, "B", "row B");
  list.addRow(2, "A", "row A");
  EXPECT_EQ(ShownRows(widget), QStringList({"row B", "row A"}));

  list.clear();
  list.addRow(1, "C", "row C");
  list.addRow(2, "B", "row B");
  list.addRow(3, "A", "row A");
  EXPECT_EQ(ShownRows(widget), QStringList({"row C", "row B", "row A"}));

  list.addRow(2, "D", "row D");  // not at the end
  EXPECT_EQ(ShownRows(widget), QStringList({"row C", "row D", "row B", "row A"}));

  list.clear();
  list.addRow(1, "C", "row C");  // the same first row as before the clear
  EXPECT_EQ(ShownRows(widget), QStringList({"row C"}));
}

}  // namespace
}  // namespace lanthorn::ui
