#include "ui/modules_window_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "modules/modules_window.h"
#include "ui/bindings.h"

namespace lanthorn::ui {

namespace {

// Long enough that a drag of the window's edge is one change, short enough that it is kept
// before the user can end the program.
constexpr int kLayoutSettleMs = 300;
constexpr QKeyCombination kUploadKeys(Qt::CTRL | Qt::Key_U);
constexpr int kStatusColumn = static_cast<int>(kModuleColumnCount);

// The widest value each column usually holds, for its width until the user sets one.
constexpr std::array<const char*, kModuleColumnCount> kWidestCells{"88:88:88:88:88:88",
                                                                   "888.888.888.888",
                                                                   "888.888.888.888",
                                                                   "888.888.888.888",
                                                                   "88888",
                                                                   "Server",
                                                                   "888.888.888.888:88888",
                                                                   "Off",
                                                                   "88.88",
                                                                   "Not Connected",
                                                                   "enp0s31f6"};

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

QString JoinedProblems(const ModuleRow& row, const char* separator) {
  QStringList problems;
  for (const std::string& problem : row.problems) problems << ToQt(problem);
  return problems.join(QString::fromLatin1(separator));
}

}  // namespace

ModuleRowsModel::ModuleRowsModel(ModuleTable& table, ModuleBatches& batches, QObject* parent)
    : QAbstractTableModel(parent), table_(table), batches_(batches), shown_(table.Shown()) {
  for (const ModuleRow* row : shown_) macs_ << ToQt(row->mac);
  QPointer<ModuleRowsModel> guard(this);
  table_.changed.connect([guard] {
    if (!guard) return;
    guard->beginResetModel();
    guard->shown_ = guard->table_.Shown();
    guard->macs_.clear();
    for (const ModuleRow* row : guard->shown_) guard->macs_ << ToQt(row->mac);
    guard->endResetModel();
  });
  // A batch moves on a row at a time: only that row's status cell changes.
  batches.row_changed.connect([guard](const std::string& mac) {
    if (!guard) return;
    const int row = static_cast<int>(guard->macs_.indexOf(ToQt(mac)));
    if (row < 0) return;
    const QModelIndex cell = guard->index(row, kStatusColumn);
    emit guard->dataChanged(cell, cell);
  });
}

int ModuleRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ModuleRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kStatusColumn + 1;
}

QVariant ModuleRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(shown_.size())) return {};
  const ModuleRow& row = *shown_[static_cast<std::size_t>(index.row())];
  if (index.column() == kStatusColumn) {
    if (role == Qt::DisplayRole) return ToQt(batches_.StatusText(row.mac));
    return {};
  }
  const auto column = static_cast<ModuleColumn>(index.column());
  switch (role) {
    case Qt::DisplayRole:
      return ToQt(CellText(row, column));
    case Qt::DecorationRole:
      if (column == ModuleColumn::kMac && !row.problems.empty()) {
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
      }
      return {};
    case Qt::ToolTipRole:
      if (row.problems.empty()) return {};
      return JoinedProblems(row, "\n");
    case Qt::AccessibleDescriptionRole:
      if (column != ModuleColumn::kMac || row.problems.empty()) return {};
      return JoinedProblems(row, "; ");
    default:
      return {};
  }
}

QVariant ModuleRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section > kStatusColumn) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    if (section == kStatusColumn) return QString::fromLatin1(kStatusColumnTitle);
    return QString::fromLatin1(kModuleColumnTitles[static_cast<std::size_t>(section)]);
  }
  return {};
}

QString ModuleRowsModel::MacAt(int row) const { return macs_.value(row); }

ModulesWindowView::ModulesWindowView(ModulesWindow& model, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model) {
  // Its own face, not the main window's fixed-pitch one.
  setFont(QApplication::font());
  BindControl(this, model.frmModules);
  auto set_title = [this, &model] { setWindowTitle(ToQt(model.frmModules.caption())); };
  set_title();
  model.frmModules.changed.connect(set_title);
  QPointer<ModulesWindowView> guard(this);
  model.frmModules.focus_requested.connect([guard] {
    if (!guard) return;
    guard->raise();
    guard->activateWindow();
  });

  auto* filter = new QLineEdit(this);
  auto* filter_label = new QLabel(this);
  BindTextBox(filter, model.txtFilter);
  BindLabel(filter_label, model.lblFilter, filter);
  filter->setClearButtonEnabled(true);

  auto* sort = new QComboBox(this);
  auto* sort_label = new QLabel(this);
  BindComboBox(sort, model.cboSort);
  BindLabel(sort_label, model.lblSort, sort);
  auto* descending = new QCheckBox(this);
  BindCheckBox(descending, model.chkDescending);

  rows_ = new ModuleRowsModel(model.table, model.batches, this);
  table_ = new QTableView(this);
  table_->setObjectName("tblModules");
  table_->setAccessibleName(kModulesTitle);
  table_->setModel(rows_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setTabKeyNavigation(false);  // Tab leaves the table, as in every other list
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(true);
  header->setSortIndicator(-1, Qt::AscendingOrder);
  auto show_sort = [header, &model] {
    header->setSortIndicator(model.cboSort.ListIndex(), model.chkDescending.value() == 1
                                                            ? Qt::DescendingOrder
                                                            : Qt::AscendingOrder);
  };
  // The status column does not sort; its heading leaves the indicator where it was.
  connect(header, &QHeaderView::sectionClicked, this, [this, show_sort](int section) {
    model_.HeadingClicked(section);
    show_sort();
  });
  model.cboSort.changed.connect([guard, show_sort] {
    if (guard) show_sort();
  });
  model.chkDescending.changed.connect([guard, show_sort] {
    if (guard) show_sort();
  });
  connect(header, &QHeaderView::sectionResized, this, [this] { LayoutChanged(); });

  // A refill keeps the rows the user had selected, by their MAC.
  connect(rows_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    selected_macs_.clear();
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
      selected_macs_ << rows_->MacAt(index.row());
    }
  });
  connect(rows_, &QAbstractItemModel::modelReset, this, [this] {
    QItemSelection keep;
    for (int r = 0; r < rows_->rowCount(); ++r) {
      if (selected_macs_.contains(rows_->MacAt(r))) {
        keep.select(rows_->index(r, 0), rows_->index(r, rows_->columnCount() - 1));
      }
    }
    table_->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
    ReportSelection();
  });
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { ReportSelection(); });
  connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { ReportSelection(); });

  auto* counts = new QLabel(this);
  BindLabel(counts, model.lblCounts);

  auto* top = new QHBoxLayout;
  top->addWidget(filter_label);
  top->addWidget(filter, 1);
  top->addSpacing(12);
  top->addWidget(sort_label);
  top->addWidget(sort);
  top->addWidget(descending);
  auto* export_button = new QPushButton(this);
  BindButton(export_button, model.cmdExport);
  // The batch actions: a button each, the same in the table's context menu.
  ModuleBatches& batches = model.batches;
  const std::array<std::pair<Button*, const char*>, 5> actions{
      {{&batches.cmdUpload, "UploadFirmware"},
       {&batches.cmdAssign, "AssignAddresses"},
       {&batches.cmdCopy, "CopySettings"},
       {&batches.cmdRetry, "RetryRows"},
       {&batches.cmdCancel, "CancelBatch"}}};
  std::vector<QPushButton*> action_buttons;
  for (const auto& [button, action_name] : actions) {
    auto* push = new QPushButton(this);
    BindButton(push, *button);
    action_buttons.push_back(push);
    auto* action = new QAction(ToQt(button->caption()), table_);
    action->setObjectName(action_name);
    Button* control = button;
    auto mirror = [action, control] { action->setEnabled(control->enabled()); };
    mirror();
    QPointer<QAction> action_guard(action);
    control->changed.connect([action_guard, mirror] {
      if (action_guard) mirror();
    });
    connect(action, &QAction::triggered, this, [control] {
      if (control->enabled()) control->click();
    });
    table_->addAction(action);
  }
  table_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Ctrl+U here sends firmware to the selected rows, as it does to one board in the main window.
  auto* upload = new QShortcut(QKeySequence(kUploadKeys), this);
  upload->setObjectName("UploadManyShortcut");
  upload->setContext(Qt::WindowShortcut);
  connect(upload, &QShortcut::activated, this, [this] { UploadKeysPressed(); });
  filter->installEventFilter(this);

  // The actions on a row of their own, so that the window stays narrow enough for a laptop.
  auto* actions_row = new QHBoxLayout;
  for (QPushButton* push : action_buttons) actions_row->addWidget(push);
  actions_row->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(counts, 1);
  bottom->addWidget(export_button);
  auto* column = new QVBoxLayout(this);
  column->addLayout(top);
  column->addWidget(table_, 1);
  column->addLayout(actions_row);
  column->addLayout(bottom);

  setTabOrder(filter, sort);
  setTabOrder(sort, descending);
  setTabOrder(descending, table_);
  QWidget* previous = table_;
  for (QPushButton* push : action_buttons) {
    setTabOrder(previous, push);
    previous = push;
  }
  setTabOrder(previous, export_button);

  layout_settled_.setSingleShot(true);
  layout_settled_.setInterval(kLayoutSettleMs);
  connect(&layout_settled_, &QTimer::timeout, this, [this] { ReportLayout(); });
}

ModulesWindowView::~ModulesWindowView() {
  // The children go after this object has stopped being a ModulesWindowView: the header
  // and the rows must not call back into it while they go.
  table_->horizontalHeader()->disconnect(this);
  table_->selectionModel()->disconnect(this);
  rows_->disconnect(this);
  for (QLineEdit* box : findChildren<QLineEdit*>()) box->removeEventFilter(this);
}

void ModulesWindowView::showEvent(QShowEvent* event) {
  ApplyLayout();
  QWidget::showEvent(event);
}

void ModulesWindowView::ApplyLayout() {
  applying_layout_ = true;
  const ModulesLayout& layout = model_.layout();
  resize(layout.width, layout.height);
  const QFontMetrics metrics = table_->fontMetrics();
  const int icon = table_->style()->pixelMetric(QStyle::PM_SmallIconSize);
  for (std::size_t c = 0; c < layout.column_widths.size(); ++c) {
    int width = layout.column_widths[c];
    if (width <= 0) {
      const int title = metrics.horizontalAdvance(QString::fromLatin1(kModuleColumnTitles[c]));
      const int cell =
          metrics.horizontalAdvance(QString::fromLatin1(kWidestCells[c])) + (c == 0 ? icon + 6 : 0);
      width = std::max(title + 24, cell + 14);  // room for the sort arrow and the margins
    }
    table_->setColumnWidth(static_cast<int>(c), width);
  }
  applying_layout_ = false;
}

void ModulesWindowView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChanged();
}

void ModulesWindowView::LayoutChanged() {
  if (applying_layout_ || !isVisible()) return;
  layout_settled_.start();
}

void ModulesWindowView::ReportLayout() {
  layout_settled_.stop();
  ModulesLayout layout;
  layout.width = width();
  layout.height = height();
  for (std::size_t c = 0; c < layout.column_widths.size(); ++c) {
    layout.column_widths[c] = table_->columnWidth(static_cast<int>(c));
  }
  model_.SetLayout(layout);
}

void ModulesWindowView::ReportSelection() {
  QItemSelectionModel* selection = table_->selectionModel();
  std::vector<std::string> macs;
  for (const QModelIndex& index : selection->selectedRows()) {
    macs.push_back(rows_->MacAt(index.row()).toStdString());
  }
  const QModelIndex current = selection->currentIndex();
  model_.batches.SetSelection(std::move(macs),
                              current.isValid() && selection->isRowSelected(current.row())
                                  ? rows_->MacAt(current.row()).toStdString()
                                  : std::string());
}

void ModulesWindowView::UploadKeysPressed() {
  if (model_.batches.cmdUpload.enabled()) model_.batches.cmdUpload.click();
}

bool ModulesWindowView::eventFilter(QObject* watched, QEvent* event) {
  // The filter box would take Ctrl+U as an editing key and keep it from the shortcut.
  const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
  if (key && static_cast<QKeyEvent*>(event)->keyCombination() == kUploadKeys) {
    if (event->type() == QEvent::KeyPress) {
      UploadKeysPressed();
    } else {
      event->ignore();
    }
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void ModulesWindowView::keyPressEvent(QKeyEvent* event) {
  // Reaches here when the window is not the active one, so that no shortcut is.
  if (event->keyCombination() == kUploadKeys) {
    UploadKeysPressed();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ModulesWindowView::closeEvent(QCloseEvent* event) {
  if (layout_settled_.isActive()) ReportLayout();
  // The unit hides the window, unless the user keeps a running batch.
  event->ignore();
  model_.RequestClose();
}

}  // namespace lanthorn::ui
