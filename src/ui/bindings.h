#pragma once

#include <string>
#include <vector>

#include "controls/controls.h"

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabBar;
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
// A label that acts on a double click is also reached with Tab and acts on Enter or Space.
void BindKeyboardActivation(QLabel* widget, Label& label);
void BindFrame(QGroupBox* widget, Frame& frame);
void BindButton(QPushButton* widget, Button& button);
// Typed characters go through the box's key filter; pasted text does not.
void BindTextBox(QLineEdit* widget, TextBox& box);
void BindTextBox(QPlainTextEdit* widget, TextBox& box);
void BindCheckBox(QCheckBox* widget, CheckBox& box);
void BindOptionGroup(const std::vector<QRadioButton*>& widgets, OptionGroup& group);
void BindListView(QTreeWidget* widget, ListView& list);
void BindProgressBar(QProgressBar* widget, ProgressBar& bar);
void BindTabStrip(QTabBar* widget, TabStrip& strip);

}  // namespace lanthorn::ui
