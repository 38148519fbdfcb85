#include "ui/panels/help_panel.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "controls/controls.h"
#include "ui/bindings.h"
#include "ui/panels/panel_layout.h"

namespace lanthorn::ui {

HelpPanel::HelpPanel(Label& heading, TextBox& text, QWidget* parent) : QWidget(parent) {
  resize(kPanelWidth, kPanelHeight);
  auto* title = Place(new QLabel(this), 8, 8, 560, 20);
  BindLabel(title, heading);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* help = Place(new QPlainTextEdit(this), 8, 36, 565, 330);
  BindTextBox(help, text);
  help->setReadOnly(true);
  title->setBuddy(help);
}

LabelPanel::LabelPanel(Label& label, QWidget* parent) : QWidget(parent) {
  resize(kPanelWidth, kPanelHeight);
  BindLabel(Place(new QLabel(this), 8, 8, 200, 20), label);
}

}  // namespace lanthorn::ui
