#pragma once

#include <string>
#include <vector>

#include "controls/controls.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTextEdit;
class QTreeWidget;
class QWidget;

namespace lanthorn::ui {

// What a screen reader should say for a caption: without the blanks and colons at its end.
std::string SpokenCaption(const std::string& caption);

// Each Bind call mirrors a control-state model on a widget, both ways: the widget takes the
// model's values now and on every change, and the user's actions go to the model. The
// widget gets the control's name as its objectName.
void BindControl(QWidget* widget, Control& control);
// A label names its `buddy` for a screen reader, and the name follows the caption.
void BindLabel(QLabel* widget, Label& label, QWidget* buddy = nullptr);
// A label whose double click does something: it also takes the keyboard focus, and Enter
// or Space on it is the double click.
void BindActionLabel(QLabel* widget, Label& label);
void BindFrame(QGroupBox* widget, Frame& frame);
void BindButton(QPushButton* widget, Button& button);
// Typed characters go through the box's key filter; pasted text does not.
void BindTextBox(QLineEdit* widget, TextBox& box);
void BindTextBox(QPlainTextEdit* widget, TextBox& box);
// A read-only list of entries, one a line, that the logic fills at its end. A double click
// or Enter hands the model the position under the pointer or the caret; what the user
// selects or scrolls to stays put while entries are added.
void BindResultBox(QTextEdit* widget, TextBox& box);
void BindCheckBox(QCheckBox* widget, CheckBox& box);
// The entries and the selected one; the user's choice is a click.
void BindComboBox(QComboBox* widget, ComboBox& box);
void BindOptionGroup(const std::vector<QRadioButton*>& widgets, OptionGroup& group);
// How the user picks a row of a list view.
enum class RowPick {
  kFollowsCurrent,  // a click, and every row the keyboard makes current
  kClickOrKey,      // a click, or Enter or Space on a row; the arrow keys and focus only move
};
struct ListViewOptions {
  RowPick pick = RowPick::kFollowsCurrent;
  bool row_icons = true;
};
void BindListView(QTreeWidget* widget, ListView& list, ListViewOptions options = {});
void BindProgressBar(QProgressBar* widget, ProgressBar& bar);
void BindTabStrip(QTabBar* widget, TabStrip& strip);

}  // namespace lanthorn::ui
