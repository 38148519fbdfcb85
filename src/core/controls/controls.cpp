#include "controls/controls.h"

namespace lanthorn {

namespace {

template <typename T>
bool Assign(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

void Control::setEnabled(bool enabled) {
  if (Assign(enabled_, enabled)) changed.notify();
}

void Control::setVisible(bool visible) {
  if (Assign(visible_, visible)) changed.notify();
}

void Control::setGeometry(const Geometry& geometry) {
  geometry_ = geometry;
  changed.notify();
}

void Control::setForeColor(std::optional<Rgb> color) {
  if (Assign(fore_color_, color)) changed.notify();
}

void Control::setBackColor(std::optional<Rgb> color) {
  if (Assign(back_color_, color)) changed.notify();
}

void Label::setCaption(const std::string& caption) {
  if (Assign(caption_, caption)) changed.notify();
}

void Button::setCaption(const std::string& caption) {
  if (Assign(caption_, caption)) changed.notify();
}

void Button::click() {
  if (enabled()) clicked.notify();
}

void TextBox::setText(const std::string& text) {
  if (!Assign(text_, text)) return;
  ++text_revision_;
  changed.notify();
  textChanged.notify();
}

void TextBox::appendText(const std::string& more) {
  if (more.empty()) return;
  text_ += more;
  ++text_revision_;
  appended.notify(more);
  changed.notify();
  textChanged.notify();
}

void TextBox::setReadOnly(bool read_only) {
  if (Assign(read_only_, read_only)) changed.notify();
}

void TextBox::setMaxLength(int length) {
  if (Assign(max_length_, length)) changed.notify();
}

void CheckBox::setCaption(const std::string& caption) {
  if (Assign(caption_, caption)) changed.notify();
}

void CheckBox::setValue(int value) {
  if (!Assign(value_, value)) return;
  changed.notify();
  clicked.notify();
}

void OptionGroup::select(int index) {
  if (index < -1 || index >= static_cast<int>(captions_.size())) {
    throw ControlError(name() + ": no option " + std::to_string(index));
  }
  if (!Assign(selected_, index)) return;
  changed.notify();
  if (index >= 0) clicked.notify(index);
}

void ComboBox::setListIndex(int index) {
  if (index < -1 || index >= static_cast<int>(entries_.size())) {
    throw ControlError(name() + ": no entry " + std::to_string(index));
  }
  if (!Assign(list_index_, index)) return;
  changed.notify();
  clicked.notify();
}

void ComboBox::clear() {
  entries_.clear();
  list_index_ = -1;
  changed.notify();
}

void ComboBox::addItem(const std::string& text, long data) {
  entries_.push_back({text, data});
  changed.notify();
}

void ComboBox::selectText(const std::string& text) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].text == text) {
      setListIndex(static_cast<int>(i));
      return;
    }
  }
  throw ControlError(name() + ": no entry \"" + text + "\"");
}

long ComboBox::selectedData() const {
  if (list_index_ < 0) throw ControlError(name() + ": no entry selected");
  return entries_[static_cast<std::size_t>(list_index_)].data;
}

std::string ComboBox::selectedText() const {
  return list_index_ < 0 ? std::string() : entries_[static_cast<std::size_t>(list_index_)].text;
}

void ListView::addColumn(const std::string& heading) {
  columns_.push_back(heading);
  changed.notify();
}

void ListView::addRow(int position, const std::string& key, const std::string& text,
                      const std::string& warning) {
  if (position < 1 || position > static_cast<int>(rows_.size()) + 1) {
    throw ControlError(name() + ": no row position " + std::to_string(position));
  }
  rows_.insert(rows_.begin() + (position - 1), ListRow{key, text, warning});
  changed.notify();
}

void ListView::clear() {
  rows_.clear();
  selected_row_ = -1;
  changed.notify();
}

void ListView::setSelectedRow(int index) {
  if (index < -1 || index >= static_cast<int>(rows_.size())) {
    throw ControlError(name() + ": no row " + std::to_string(index));
  }
  if (Assign(selected_row_, index)) changed.notify();
}

void ProgressBar::setMinimum(double minimum) {
  if (Assign(minimum_, minimum)) changed.notify();
}

void ProgressBar::setMaximum(double maximum) {
  if (Assign(maximum_, maximum)) changed.notify();
}

void ProgressBar::setValue(double value) {
  if (Assign(value_, value)) changed.notify();
}

void ProgressBar::setText(const std::string& text) {
  if (Assign(text_, text)) changed.notify();
}

void TabStrip::clickTab(int index) {
  if (index < 1 || index > static_cast<int>(tabs_.size())) {
    throw ControlError(name() + ": no tab " + std::to_string(index));
  }
  if (Assign(selected_index_, index)) changed.notify();
  clicked.notify();
}

void WindowState::setCaption(const std::string& caption) {
  if (Assign(caption_, caption)) changed.notify();
}

}  // namespace lanthorn
