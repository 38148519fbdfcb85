#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "test_records.h"
#include "view_test_support.h"

namespace lanthorn::ui {
namespace {

using testing::TestRecord;

// The Modules window of the real view over fakes.
class ModulesWindowViewTest : public MainWindowViewFixture {
 protected:
  ModulesWindowViewTest() {
    show();
    view.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    // As a search leaves it: the PC's networks known, so only real problems show.
    model.modules.table.SetInterfaces(fake.interfaces.list());
  }

  ModulesWindowView& modules() { return view.ModulesWindow(); }
  template <typename W = QWidget>
  W* part(const char* name) {
    W* found = modules().findChild<W*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void put(std::uint8_t mac, std::uint8_t host) {
    TestRecord record = TestRecord::WithMac(mac);
    record.local_ip = {10, 77, 0, host};
    model.modules.table.Put(BoardConfig::Decode(record.bytes()), "lan0");
  }
};

TEST_F(ModulesWindowViewTest, CtrlLAnywhereAndTheBoardListMenuOpenTheWindow) {
  ASSERT_FALSE(modules().isVisible());
  for (const char* name : {"txtIP", "ListBoards", "Command1"}) {
    SCOPED_TRACE(name);
    model.modules.Close();
    ASSERT_FALSE(modules().isVisible());
    QWidget* focus = widget(name);
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(modules().isVisible());
  }
  // The box keeps its text: Ctrl+L went to the shortcut, not into the box.
  EXPECT_EQ(model.configuration.fields.txtIP.text(), "");

  model.modules.Close();
  auto* list = widget<QTreeWidget>("ListBoards");
  auto* show_all = list->findChild<QAction*>("ShowAllModules");
  ASSERT_NE(show_all, nullptr);
  EXPECT_TRUE(list->actions().contains(show_all));
  EXPECT_EQ(show_all->text(), "Show All Modules...");
  show_all->trigger();
  EXPECT_TRUE(modules().isVisible());
  EXPECT_EQ(modules().windowTitle(), "Modules");
  // The main window keeps its own size.
  EXPECT_EQ(view.size(), QSize(model.window.geometry().width, model.window.geometry().height));
}

TEST_F(ModulesWindowViewTest, ControlsAndColumnHeadersAreNamedAsAPersonReadsThem) {
  model.modules.Show();
  EXPECT_EQ(SpokenName(part("txtFilter")), "Filter");
  EXPECT_EQ(SpokenName(part("cboSort")), "Sort by");
  EXPECT_EQ(SpokenName(part("chkDescending")), "Descending");
  EXPECT_EQ(SpokenName(part("tblModules")), "Modules");
  EXPECT_EQ(SpokenName(part("cmdExport")), "Export...");
  EXPECT_EQ(SpokenName(part("lblCounts")), "0 shown, 0 found, 0 with a problem");
  for (QWidget* w : modules().findChildren<QWidget*>()) {
    if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(&modules())) continue;
    EXPECT_FALSE(SpokenName(w).trimmed().isEmpty())
        << w->metaObject()->className() << " " << w->objectName().toStdString();
  }

  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(part("tblModules"));
  ASSERT_NE(table, nullptr);
  QStringList headers;
  for (int i = 0; i < table->childCount(); ++i) {
    QAccessibleInterface* child = table->child(i);
    if (child != nullptr && child->role() == QAccessible::ColumnHeader) {
      headers << child->text(QAccessible::Name);
    }
  }
  EXPECT_EQ(headers.join('|').toStdString(),
            "MAC|Address|Subnet|Gateway|Port|Mode|Server|DHCP|Firmware|Connection|Network|Status");
}

TEST_F(ModulesWindowViewTest, TabWalksFilterSortOrderTable) {
  model.modules.Show();
  put(0x0A, 10);
  QWidget* first = part("txtFilter");
  QStringList walked;
  QWidget* w = first;
  do {
    if (w->isVisibleTo(&modules()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        w->window() == &modules()) {
      walked << w->objectName();
    }
    w = w->nextInFocusChain();
  } while (w != first && walked.size() < 20);
  EXPECT_EQ(walked.join(' ').toStdString(), "txtFilter cboSort chkDescending tblModules cmdExport");
}

TEST_F(ModulesWindowViewTest, AProblemIsAnIconWithATipAndADescriptionInWords) {
  model.modules.Show();
  put(0x0A, 10);
  put(0x0B, 10);
  put(0x0C, 12);
  QAbstractItemModel* rows = part<QTableView>("tblModules")->model();
  ASSERT_EQ(rows->rowCount(), 3);
  const QString twin = QString::fromStdString(TestRecord::WithMac(0x0B).MacText());
  const QModelIndex flagged = rows->index(0, 0);
  EXPECT_FALSE(rows->data(flagged, Qt::DecorationRole).isNull());
  EXPECT_EQ(rows->data(flagged, Qt::ToolTipRole).toString(), "Same address as " + twin);
  EXPECT_EQ(rows->data(flagged, Qt::AccessibleDescriptionRole).toString(),
            "Same address as " + twin);
  const QModelIndex fine = rows->index(2, 0);
  EXPECT_TRUE(rows->data(fine, Qt::DecorationRole).isNull());
  EXPECT_TRUE(rows->data(fine, Qt::AccessibleDescriptionRole).isNull());
  EXPECT_EQ(part<QLabel>("lblCounts")->text().toStdString(), "3 shown, 3 found, 2 with a problem");

  // A screen reader on the flagged cell hears the problem.
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(part("tblModules"));
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->tableInterface(), nullptr);
  QAccessibleInterface* cell = table->tableInterface()->cellAt(0, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text(QAccessible::Description).toStdString(),
            ("Same address as " + twin).toStdString());
}

TEST_F(ModulesWindowViewTest, KeyboardAndHeadingSortAgreeAndTheFilterNarrowsTheRows) {
  model.modules.Show();
  put(0x0A, 10);
  put(0x0B, 9);
  put(0x0C, 100);
  auto* table = part<QTableView>("tblModules");
  auto addresses = [table] {
    QStringList column;
    for (int r = 0; r < table->model()->rowCount(); ++r) {
      column << table->model()->index(r, 1).data().toString();
    }
    return column.join(' ').toStdString();
  };
  auto* sort = part<QComboBox>("cboSort");
  sort->setFocus();
  // Down from "no column" through MAC to Address.
  QTest::keyClick(sort, Qt::Key_Down);
  QTest::keyClick(sort, Qt::Key_Down);
  EXPECT_EQ(sort->currentText(), "Address");
  EXPECT_EQ(addresses(), "10.77.0.9 10.77.0.10 10.77.0.100");
  EXPECT_EQ(table->horizontalHeader()->sortIndicatorSection(), 1);

  auto* descending = part<QCheckBox>("chkDescending");
  descending->setFocus();
  QTest::keyClick(descending, Qt::Key_Space);
  EXPECT_EQ(addresses(), "10.77.0.100 10.77.0.10 10.77.0.9");
  EXPECT_EQ(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

  // A click on the heading of the column sorting turns the order back.
  QHeaderView* header = table->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  EXPECT_EQ(addresses(), "10.77.0.9 10.77.0.10 10.77.0.100");
  EXPECT_FALSE(descending->isChecked());

  auto* filter = part<QLineEdit>("txtFilter");
  filter->setFocus();
  QTest::keyClicks(filter, ".10");
  EXPECT_EQ(addresses(), "10.77.0.10 10.77.0.100");
  EXPECT_EQ(part<QLabel>("lblCounts")->text().toStdString(), "2 shown, 3 found, 0 with a problem");
}

TEST_F(ModulesWindowViewTest, SizeAndColumnWidthsComeFromTheStoreAndGoBackToIt) {
  fake.settings.SaveSetting("Lanthorn", "Modules", "Width", "700");
  fake.settings.SaveSetting("Lanthorn", "Modules", "Height", "333");
  fake.settings.SaveSetting("Lanthorn", "Modules", "ColumnWidths",
                            "155,100,100,100,50,60,160,40,60,110,70");
  model.modules.Show();
  EXPECT_EQ(modules().size(), QSize(700, 333));
  auto* table = part<QTableView>("tblModules");
  EXPECT_EQ(table->columnWidth(0), 155);

  modules().resize(640, 300);
  table->setColumnWidth(0, 190);
  const int saves = fake.settings.saves;
  modules().close();
  EXPECT_FALSE(modules().isVisible());
  EXPECT_GT(fake.settings.saves, saves);
  EXPECT_EQ(fake.settings.GetSetting("Lanthorn", "Modules", "Width"), "640");
  EXPECT_EQ(fake.settings.GetSetting("Lanthorn", "Modules", "Height"), "300");
  EXPECT_EQ(fake.settings.GetSetting("Lanthorn", "Modules", "ColumnWidths").substr(0, 4), "190,");
}

TEST_F(ModulesWindowViewTest, BatchActionsAreNamedButtonsMenuEntriesAndCtrlU) {
  model.modules.Show();
  put(0x0A, 10);
  put(0x0B, 11);
  auto* table = part<QTableView>("tblModules");
  struct Action {
    const char* button;
    const char* entry;
    const char* caption;
  };
  const std::vector<Action> actions = {{"cmdUpload", "UploadFirmware", "Upload Firmware..."},
                                       {"cmdAssign", "AssignAddresses", "Assign Addresses..."},
                                       {"cmdCopy", "CopySettings", "Copy Settings..."},
                                       {"cmdRetry", "RetryRows", "Retry"},
                                       {"cmdCancel", "CancelBatch", "Cancel"}};
  QStringList entries;
  for (QAction* action : table->actions()) entries << action->objectName();
  EXPECT_EQ(entries.join(' ').toStdString(),
            "UploadFirmware AssignAddresses CopySettings RetryRows CancelBatch");
  EXPECT_EQ(table->contextMenuPolicy(), Qt::ActionsContextMenu);
  // Nothing selected: nothing to act on.
  for (const Action& a : actions) {
    SCOPED_TRACE(a.button);
    EXPECT_EQ(SpokenName(part(a.button)), a.caption);
    EXPECT_FALSE(part(a.button)->isEnabled());
    EXPECT_FALSE(table->findChild<QAction*>(a.entry)->isEnabled());
    EXPECT_EQ(table->findChild<QAction*>(a.entry)->text(), a.caption);
  }

  table->setFocus();
  QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(part("cmdUpload")->isEnabled());
  EXPECT_TRUE(table->findChild<QAction*>("AssignAddresses")->isEnabled());
  EXPECT_TRUE(part("cmdCopy")->isEnabled());
  EXPECT_FALSE(part("cmdRetry")->isEnabled());
  QStringList walked;
  QWidget* w = part("txtFilter");
  do {
    if (w->isVisibleTo(&modules()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        w->window() == &modules()) {
      walked << w->objectName();
    }
    w = w->nextInFocusChain();
  } while (w != part("txtFilter") && walked.size() < 20);
  EXPECT_EQ(walked.join(' ').toStdString(),
            "txtFilter cboSort chkDescending tblModules cmdUpload cmdAssign cmdCopy cmdExport");

  // Ctrl+U from the filter box asks for the firmware file, and the box keeps its text.
  auto* filter = part<QLineEdit>("txtFilter");
  filter->setFocus();
  QTest::keyClicks(filter, "0");
  // As the user's click on it does: this window is the active one, not the main window.
  QApplication::setActiveWindow(&modules());
  ASSERT_EQ(QApplication::activeWindow(), &modules());
  QTest::keyClick(filter, Qt::Key_U, Qt::ControlModifier);
  ASSERT_EQ(fake.dialogs.file_requests.size(), 1u);
  EXPECT_EQ(fake.dialogs.file_requests[0].title, "File Select");
  EXPECT_EQ(filter->text(), "0");
}

TEST_F(ModulesWindowViewTest, RowsShowTheirBatchStatus_ClosingWhileItRunsAsksFirst) {
  model.modules.Show();
  put(0x0A, 10);
  put(0x0B, 11);
  auto* table = part<QTableView>("tblModules");
  table->setFocus();
  QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
  fake.dialogs.typed_texts.push_back(std::vector<std::string>{"10.77.0.50", "", ""});
  fake.dialogs.answers.push_back(MessageAnswer::kYes);
  QTest::mouseClick(part<QPushButton>("cmdAssign"), Qt::LeftButton);
  ASSERT_TRUE(model.modules.batches.busy());
  const int status = table->model()->columnCount() - 1;
  EXPECT_EQ(table->model()->index(0, status).data().toString(), "Saving");
  EXPECT_EQ(table->model()->index(1, status).data().toString(), "Waiting");
  EXPECT_TRUE(part("cmdCancel")->isEnabled());

  fake.dialogs.answers.push_back(MessageAnswer::kNo);
  modules().close();
  EXPECT_TRUE(modules().isVisible());
  EXPECT_EQ(fake.dialogs.messages.back().text, kCloseWhileBusy);
  fake.dialogs.answers.push_back(MessageAnswer::kYes);
  modules().close();
  EXPECT_FALSE(modules().isVisible());
  EXPECT_EQ(table->model()->index(0, status).data().toString(), "Cancelled");
}

}  // namespace
}  // namespace lanthorn::ui
