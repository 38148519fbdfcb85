#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "site/module_table.h"

class QTableView;

namespace lanthorn {
class ModulesWindow;
class ModuleBatches;
}  // namespace lanthorn

namespace lanthorn::ui {

// The rows the module table shows, in its order, for a Qt item view, with each row's batch
// status in a last column; nothing of its own.
class ModuleRowsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  ModuleRowsModel(ModuleTable& table, ModuleBatches& batches, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  QString MacAt(int row) const;

 private:
  ModuleTable& table_;
  ModuleBatches& batches_;
  // Valid until the table's next change, which refills both at once.
  std::vector<const ModuleRow*> shown_;
  QStringList macs_;
};

// The Modules window on screen: filter, sort, the table and the counts, each mirroring the
// unit's controls. Its size and column widths go back to the unit once the user's change
// has settled.
class ModulesWindowView : public QWidget {
  Q_OBJECT

 public:
  explicit ModulesWindowView(ModulesWindow& model, QWidget* parent = nullptr);
  ~ModulesWindowView() override;

  QTableView* table() const { return table_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ApplyLayout();
  void LayoutChanged();
  void ReportLayout();
  void ReportSelection();
  void UploadKeysPressed();

  ModulesWindow& model_;
  ModuleRowsModel* rows_;
  QTableView* table_;
  QTimer layout_settled_;
  bool applying_layout_ = false;
  QStringList selected_macs_;  // across a refill of the rows
};

}  // namespace lanthorn::ui
