#pragma once

#include <QWidget>

namespace lanthorn::ui {

// Size of the area each panel fills under the tab strip.
inline constexpr int kPanelWidth = 585;
inline constexpr int kPanelHeight = 385;

// Places a widget in pixels: the window is laid out as designed, not by layouts.
template <typename W>
W* Place(W* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
  return widget;
}

}  // namespace lanthorn::ui
