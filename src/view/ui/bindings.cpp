#include "ui/bindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace lanthorn::ui {

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

// Runs `apply` now and whenever the control changes, as long as the widget lives.
template <typename W, typename F>
void Mirror(W* widget, Control& control, F apply) {
  apply();
  QPointer<W> guard(widget);
  control.changed.connect([guard, apply] {
    if (guard) apply();
  });
}

// Rgb is 0x00RRGGBB like QRgb; QColor takes the low three bytes and makes it opaque.
QColor ToColor(Rgb rgb) { return QColor(QRgb{rgb}); }

// The character code a typed key gives in the system code page; 0 when the key types none.
// Ctrl with a letter types its control character (Ctrl+V is 22), as on Windows, so the
// filters see it.
int TypedCharacterCode(const QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Backspace) return 8;
  if (key == Qt::Key_Delete) return 0;  // some platforms give it the text DEL
  if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
    return key - Qt::Key_A + 1;
  }
  const QList<uint> code_points = event->text().toUcs4();
  if (code_points.size() != 1) return 0;
  return code_points.front() <= 0xFF ? static_cast<int>(code_points.front()) : '?';
}

// Applies a text box's key filter to typed characters and reports double clicks and focus
// loss to the model.
class TextBoxEvents : public QObject {
 public:
  TextBoxEvents(QObject* parent, TextBox& box) : QObject(parent), box_(box) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) break;
        const int code = TypedCharacterCode(key);
        if (code != 0 && box_.FilterKey(code) == 0) return true;
        break;
      }
      case QEvent::MouseButtonDblClick:
        box_.double_clicked.notify();
        break;
      case QEvent::FocusOut:
        box_.lost_focus.notify();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TextBox& box_;
};

// Reports double clicks on a label.
class LabelEvents : public QObject {
 public:
  LabelEvents(QObject* parent, Label& label) : QObject(parent), label_(label) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) label_.double_clicked.notify();
    return QObject::eventFilter(watched, event);
  }

 private:
  Label& label_;
};

// Enter or Space on a focused action label is its double click.
class ActionLabelKeys : public QObject {
 public:
  ActionLabelKeys(QObject* parent, Label& label) : QObject(parent), label_(label) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        label_.double_clicked.notify();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  Label& label_;
};

// Enter or Space picks the current row of a list whose rows are not picked by moving.
class ListPickKeys : public QObject {
 public:
  ListPickKeys(QTreeWidget* widget, std::function<void(QTreeWidgetItem*)> pick)
      : QObject(widget), widget_(widget), pick_(std::move(pick)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && widget_->currentItem() != nullptr) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
        const int code = key->key();
        if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Space) {
          pick_(widget_->currentItem());
          return true;
        }
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QTreeWidget* widget_;
  std::function<void(QTreeWidgetItem*)> pick_;
};

// The model's byte offset for a position in the widget's text, whose line breaks are
// single characters where the model keeps CR LF.
std::size_t ModelOffset(const QTextEdit* widget, int position) {
  QString before = widget->toPlainText().left(position);
  before.replace("\n", "\r\n");
  return static_cast<std::size_t>(before.toUtf8().size());
}

// Double clicks and Enter of a result box, and pointer moves over it.
class ResultBoxEvents : public QObject {
 public:
  ResultBoxEvents(QTextEdit* widget, TextBox& box) : QObject(widget), widget_(widget), box_(box) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonDblClick: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const int position = widget_->cursorForPosition(at).position();
        box_.double_clicked.notify();
        box_.double_clicked_at.notify(ModelOffset(widget_, position));
        // The platform's own word selection stops at "." and ":"; the model names the entry.
        return true;
      }
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) break;
        box_.double_clicked.notify();
        box_.double_clicked_at.notify(ModelOffset(widget_, widget_->textCursor().position()));
        return true;
      }
      case QEvent::MouseMove:
        box_.mouse_moved.notify();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QTextEdit* widget_;
  TextBox& box_;
};

QString WidgetText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace("\r\n", "\n");
  return shown;
}

}  // namespace

std::string SpokenCaption(const std::string& caption) {
  const auto end = caption.find_last_not_of(" :");
  return end == std::string::npos ? std::string() : caption.substr(0, end + 1);
}

void BindControl(QWidget* widget, Control& control) {
  widget->setObjectName(ToQt(control.name()));
  const QPalette original = widget->palette();
  Mirror(widget, control, [widget, &control, original] {
    widget->setEnabled(control.enabled());
    widget->setHidden(!control.visible());
    const Geometry& g = control.geometry();
    if (g.left >= 0 && g.top >= 0) widget->move(g.left, g.top);
    if (g.width > 0 && g.height > 0) widget->resize(g.width, g.height);
    QPalette palette = original;
    if (control.ForeColor()) {
      palette.setColor(QPalette::WindowText, ToColor(*control.ForeColor()));
      palette.setColor(QPalette::Text, ToColor(*control.ForeColor()));
    }
    if (control.BackColor()) {
      palette.setColor(QPalette::Base, ToColor(*control.BackColor()));
      palette.setColor(QPalette::Window, ToColor(*control.BackColor()));
      palette.setColor(QPalette::Button, ToColor(*control.BackColor()));  // a button's face
    }
    widget->setPalette(palette);
  });
  QPointer<QWidget> guard(widget);
  control.focus_requested.connect([guard] {
    if (guard) guard->setFocus(Qt::OtherFocusReason);
  });
}

void BindLabel(QLabel* widget, Label& label, QWidget* buddy) {
  BindControl(widget, label);
  if (buddy != nullptr) widget->setBuddy(buddy);
  QPointer<QWidget> named(buddy);
  Mirror(widget, label, [widget, &label, named] {
    widget->setText(ToQt(label.caption()));
    widget->setAccessibleName(ToQt(label.caption()));
    if (named) named->setAccessibleName(ToQt(SpokenCaption(label.caption())));
  });
  widget->installEventFilter(new LabelEvents(widget, label));
}

void BindActionLabel(QLabel* widget, Label& label) {
  BindLabel(widget, label);
  widget->setFocusPolicy(Qt::StrongFocus);
  widget->installEventFilter(new ActionLabelKeys(widget, label));
}

void BindFrame(QGroupBox* widget, Frame& frame) {
  BindControl(widget, frame);
  Mirror(widget, frame, [widget, &frame] {
    widget->setTitle(ToQt(frame.caption()));
    widget->setAccessibleName(ToQt(SpokenCaption(frame.caption())));
  });
}

void BindButton(QPushButton* widget, Button& button) {
  BindControl(widget, button);
  Mirror(widget, button, [widget, &button] {
    widget->setText(ToQt(button.caption()));
    widget->setAccessibleName(ToQt(button.caption()));
    // The style shades a button's face; one given a colour shows that colour plainly.
    const QString face =
        button.BackColor()
            ? QString(
                  "QPushButton { background-color: %1; border: 1px solid palette(dark);"
                  " border-radius: 3px; padding: 4px; }"
                  " QPushButton:focus { border: 2px solid palette(highlight); }"
                  " QPushButton:pressed { background-color: palette(midlight); }")
                  .arg(ToColor(*button.BackColor()).name())
            : QString();
    if (widget->styleSheet() != face) widget->setStyleSheet(face);
  });
  QObject::connect(widget, &QPushButton::clicked, [&button] { button.click(); });
}

void BindTextBox(QLineEdit* widget, TextBox& box) {
  BindControl(widget, box);
  Mirror(widget, box, [widget, &box] {
    const QString text = ToQt(box.text());
    widget->setMaxLength(box.MaxLength() > 0 ? box.MaxLength() : 32767);
    if (widget->text() != text) widget->setText(text);
    widget->setReadOnly(box.ReadOnly());
  });
  QObject::connect(widget, &QLineEdit::textChanged,
                   [&box](const QString& text) { box.SetText(text.toStdString()); });
  widget->installEventFilter(new TextBoxEvents(widget, box));
}

void BindTextBox(QPlainTextEdit* widget, TextBox& box) {
  BindControl(widget, box);
  Mirror(widget, box, [widget, &box] {
    // Line breaks are stored as CR LF; the widget shows them as paragraphs.
    QString text = ToQt(box.text());
    text.replace("\r\n", "\n");
    if (widget->toPlainText() != text) widget->setPlainText(text);
    widget->setReadOnly(box.ReadOnly());
  });
  QObject::connect(widget, &QPlainTextEdit::textChanged, [widget, &box] {
    QString text = widget->toPlainText();
    text.replace("\n", "\r\n");
    box.SetText(text.toStdString());
  });
  widget->installEventFilter(new TextBoxEvents(widget, box));
}

void BindResultBox(QTextEdit* widget, TextBox& box) {
  BindControl(widget, box);
  widget->setReadOnly(true);
  widget->setAcceptRichText(false);
  // The caret still moves with the arrow keys, so Enter can name an entry.
  widget->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  widget->viewport()->setMouseTracking(true);
  // The revision of the model's text that the widget shows.
  auto shown = std::make_shared<std::uint64_t>(box.TextRevision());
  widget->setPlainText(WidgetText(box.text()));
  QPointer<QTextEdit> guard(widget);
  box.appended.connect([guard, &box, shown](const std::string& more) {
    if (!guard) return;
    if (*shown + 1 != box.TextRevision()) return;  // out of step: `changed` redraws all
    QTextCursor end(guard->document());
    end.movePosition(QTextCursor::End);
    end.insertText(WidgetText(more));
    *shown = box.TextRevision();
  });
  box.changed.connect([guard, &box, shown] {
    if (!guard || *shown == box.TextRevision()) return;
    guard->setPlainText(WidgetText(box.text()));
    *shown = box.TextRevision();
  });
  auto* events = new ResultBoxEvents(widget, box);
  widget->installEventFilter(events);
  widget->viewport()->installEventFilter(events);
}

void BindCheckBox(QCheckBox* widget, CheckBox& box) {
  BindControl(widget, box);
  Mirror(widget, box, [widget, &box] {
    widget->setText(ToQt(box.caption()));
    widget->setAccessibleName(ToQt(box.caption()));
    widget->setChecked(box.value() == 1);
  });
  QObject::connect(widget, &QCheckBox::toggled,
                   [&box](bool checked) { box.SetValue(checked ? 1 : 0); });
}

void BindComboBox(QComboBox* widget, ComboBox& box) {
  BindControl(widget, box);
  Mirror(widget, box, [widget, &box] {
    const QSignalBlocker quiet(widget);
    QStringList texts;
    for (const ListEntry& entry : box.entries()) texts << ToQt(entry.text);
    QStringList shown;
    for (int i = 0; i < widget->count(); ++i) shown << widget->itemText(i);
    if (shown != texts) {
      widget->clear();
      widget->addItems(texts);
    }
    widget->setCurrentIndex(box.ListIndex());
  });
  QObject::connect(widget, &QComboBox::currentIndexChanged,
                   [&box](int index) { box.SetListIndex(index); });
}

void BindOptionGroup(const std::vector<QRadioButton*>& widgets, OptionGroup& group) {
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    QRadioButton* widget = widgets[i];
    const int index = static_cast<int>(i);
    widget->setObjectName(ToQt(group.name() + "_" + std::to_string(index)));
    widget->setText(ToQt(group.captions().at(i)));
    widget->setAccessibleName(widget->text());
    // Each option is its own exclusive set member: the model decides which one is on.
    widget->setAutoExclusive(false);
    Mirror(widget, group, [widget, &group, index] {
      widget->setEnabled(group.enabled());
      widget->setHidden(!group.visible());
      widget->setChecked(group.selected() == index);
    });
    QObject::connect(widget, &QRadioButton::clicked, [widget, &group, index] {
      group.select(index);
      widget->setChecked(group.selected() == index);
    });
  }
}

void BindListView(QTreeWidget* widget, ListView& list, ListViewOptions options) {
  BindControl(widget, list);
  widget->setRootIsDecorated(false);
  widget->setSelectionMode(QAbstractItemView::SingleSelection);
  auto applying = std::make_shared<bool>(false);
  // The warning each shown row carries, so that a change costs no text conversion per row.
  auto shown_warnings = std::make_shared<std::vector<std::string>>();
  Mirror(widget, list, [widget, &list, applying, shown_warnings, options] {
    *applying = true;
    QStringList headings;
    for (const std::string& heading : list.columns()) headings << ToQt(heading);
    widget->setColumnCount(std::max<int>(1, static_cast<int>(headings.size())));
    widget->setHeaderLabels(headings);
    if (!headings.isEmpty()) widget->header()->resizeSection(0, widget->viewport()->width());
    const auto& rows = list.rows();
    // Rows only ever grow at the end or are cleared, so only new rows are added. Keys are
    // unique: a row inserted anywhere else shifts the last shown one, and that is noticed.
    const int shown = widget->topLevelItemCount();
    const bool only_grown =
        shown <= static_cast<int>(rows.size()) &&
        (shown == 0 || widget->topLevelItem(shown - 1)->data(0, Qt::UserRole).toString() ==
                           ToQt(rows[static_cast<std::size_t>(shown - 1)].key));
    if (!only_grown) {
      widget->clear();
      shown_warnings->clear();
    }
    // A row without a warning carries no tooltip or description at all: each one set costs
    // a model update, which a search of a thousand modules feels.
    auto show_warning = [widget, options](QTreeWidgetItem* item, const std::string& warning,
                                          bool had_warning) {
      if (options.row_icons) {
        item->setIcon(
            0, widget->style()->standardIcon(warning.empty() ? QStyle::SP_DriveNetIcon
                                                             : QStyle::SP_MessageBoxWarning));
      }
      if (warning.empty() && !had_warning) return;
      const QVariant text = warning.empty() ? QVariant() : QVariant(ToQt(warning));
      item->setData(0, Qt::ToolTipRole, text);
      item->setData(0, Qt::AccessibleDescriptionRole, text);
    };
    // A shown row's warning can change: a save may move its module into the PC's networks.
    for (std::size_t i = 0; i < shown_warnings->size(); ++i) {
      if ((*shown_warnings)[i] == rows[i].warning) continue;
      show_warning(widget->topLevelItem(static_cast<int>(i)), rows[i].warning,
                   !(*shown_warnings)[i].empty());
      (*shown_warnings)[i] = rows[i].warning;
    }
    for (std::size_t i = shown_warnings->size(); i < rows.size(); ++i) {
      auto* item = new QTreeWidgetItem(widget);
      item->setText(0, ToQt(rows[i].text));
      item->setData(0, Qt::UserRole, ToQt(rows[i].key));
      show_warning(item, rows[i].warning, false);
      shown_warnings->push_back(rows[i].warning);
    }
    const int selected = list.SelectedRow();
    QTreeWidgetItem* current = selected >= 0 ? widget->topLevelItem(selected) : nullptr;
    if (widget->currentItem() != current) widget->setCurrentItem(current);
    *applying = false;
  });
  // A click on a row reports it even when it is the current row already.
  auto report = [widget, &list](QTreeWidgetItem* item) {
    list.SetSelectedRow(widget->indexOfTopLevelItem(item));
    list.ClickItem(item->data(0, Qt::UserRole).toString().toStdString());
  };
  QObject::connect(widget, &QTreeWidget::itemClicked,
                   [report](QTreeWidgetItem* item, int) { report(item); });
  if (options.pick == RowPick::kClickOrKey) {
    // Qt makes a row current when the list takes the focus; that must not pick it.
    widget->installEventFilter(new ListPickKeys(widget, report));
    return;
  }
  // A row reached with the keyboard is reported as it becomes current. A mouse press
  // makes its row current before the click, so that change waits for the click.
  QObject::connect(widget, &QTreeWidget::currentItemChanged,
                   [applying, report](QTreeWidgetItem* item, QTreeWidgetItem*) {
                     if (*applying || item == nullptr) return;
                     if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
                     report(item);
                   });
}

void BindProgressBar(QProgressBar* widget, ProgressBar& bar) {
  BindControl(widget, bar);
  widget->setTextVisible(false);
  Mirror(widget, bar, [widget, &bar] {
    // A file's size in bytes can pass what the widget counts in.
    const double limit = std::numeric_limits<int>::max();
    const double scale = bar.maximum() > limit ? limit / bar.maximum() : 1.0;
    widget->setRange(static_cast<int>(bar.minimum() * scale),
                     static_cast<int>(bar.maximum() * scale));
    widget->setValue(static_cast<int>(bar.value() * scale));
    widget->setTextVisible(!bar.text().empty());
    widget->setFormat(ToQt(bar.text()));
    widget->setAccessibleDescription(ToQt(bar.text()));
  });
}

void BindTabStrip(QTabBar* widget, TabStrip& strip) {
  BindControl(widget, strip);
  for (const TabInfo& tab : strip.tabs()) {
    const int index = widget->addTab(ToQt(tab.caption));
    widget->setTabToolTip(index, ToQt(tab.tool_tip));
  }
  auto applying = std::make_shared<bool>(false);
  Mirror(widget, strip, [widget, &strip, applying] {
    *applying = true;
    widget->setCurrentIndex(strip.SelectedIndex() - 1);
    *applying = false;
  });
  // A click reports its tab at once, also the current one; the keyboard and the wheel move
  // the current tab without a click, and that is reported too.
  auto report = [&strip, applying](int index) {
    if (!*applying && index >= 0) strip.ClickTab(index + 1);
  };
  QObject::connect(widget, &QTabBar::tabBarClicked, report);
  QObject::connect(widget, &QTabBar::currentChanged, report);
}

}  // namespace lanthorn::ui
