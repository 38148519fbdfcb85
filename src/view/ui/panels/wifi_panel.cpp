#include "ui/panels/wifi_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "tools/wifi_listener.h"
#include "ui/bindings.h"
#include "ui/panels/panel_layout.h"

namespace lanthorn::ui {

WifiPanel::WifiPanel(WifiListener& listener, QWidget* parent) : QWidget(parent) {
  resize(kPanelWidth, kPanelHeight);
  auto* frame = Place(new QGroupBox(this), 92, 4, 400, 372);
  BindFrame(frame, listener.Frame5);

  auto* heading = Place(new QLabel(frame), 12, 22, 376, 22);
  BindLabel(heading, listener.Label7);
  heading->setAlignment(Qt::AlignCenter);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);

  auto* list = Place(new QTextEdit(frame), 12, 50, 376, 268);
  // Entries are drawn in the colour of active window captions; set before binding, which
  // keeps this palette as the box's own.
  QPalette palette = list->palette();
  palette.setColor(QPalette::Text, palette.color(QPalette::Active, QPalette::Highlight));
  list->setPalette(palette);
  BindResultBox(list, listener.Text2);
  list->setAccessibleName("WiFi modules found");
  list->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
  list->setFont(QFont("Calibri", 12, QFont::Bold));

  BindButton(Place(new QPushButton(frame), 140, 328, 120, 32), listener.Command5);
}

}  // namespace lanthorn::ui
