#pragma once

#include <QWidget>

namespace lanthorn {
class Label;
class TextBox;
}  // namespace lanthorn

namespace lanthorn::ui {

// Panel 3, "Wifi/Ethernet": a heading over a read-only help text.
class HelpPanel : public QWidget {
  Q_OBJECT

 public:
  HelpPanel(Label& heading, TextBox& text, QWidget* parent);
};

// Panels 5 and 6: one label and nothing else.
class LabelPanel : public QWidget {
  Q_OBJECT

 public:
  LabelPanel(Label& label, QWidget* parent);
};

}  // namespace lanthorn::ui
