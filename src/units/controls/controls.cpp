#include "controls/controls.h"

#include <algorithm>

namespace lanthorn {

namespace {

template <typename T>
bool Assign(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

void Control::SetEnabled(bool enabled) {
  if (Assign(enabled_, enabled)) changed.notify();
}

void Control::SetVisible(bool visible) {
  if (Assign(visible_, visible)) changed.notify();
}

void Control::SetGeometry(const Geometry& geometry) {
  geometry_ = geometry;
  changed.notify();
}

void Control::SetForeColor(std::optional<Rgb> color) {
  if (Assign(fore_color_, color)) changed.notify();
}

void Control::SetBackColor(std::optional<Rgb> color) {
  if (Assign(back_color_, color)) changed.notify();
}

void Label::SetCaption(const std::string& caption) {
  if (Assign(caption_, caption)) changed.notify();
}

void Button::SetCaption(const std::string& caption) {
  if (Assign(caption_, caption)) changed.notify();
}

void Button::click() {
  if (enabled()) clicked.notify();
}

void TextBox::SetText(const std::string& text) {
  if (!Assign(text_, text)) return;
  ++text_revision_;
  changed.notify();
  text_changed.notify();
}

void TextBox::AppendText(const std::string& more) {
  if (more.empty()) return;
  text_ += more;
  ++text_revision_;
  appended.notify(more);
  changed.notify();
  text_changed.notify();
}

void TextBox::SetReadOnly(bool read_only) {
  if (Assign(read_only_, read_only)) changed.notify();
}

void TextBox::SetMaxLength(int length) {
  if (Assign(max_length_, length)) changed.notify();
}

void CheckBox::SetCaption(const std::string& caption) {
  if (Assign(caption_, caption)) changed.notify();
}

void CheckBox::SetValue(int value) {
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

void ComboBox::SetListIndex(int index) {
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

void ComboBox::AddItem(const std::string& text, long data) {
  entries_.push_back({text, data});
  changed.notify();
}

void ComboBox::SelectText(const std::string& text) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].text == text) {
      SetListIndex(static_cast<int>(i));
      return;
    }
  }
  throw ControlError(name() + ": no entry \"" + text + "\"");
}

long ComboBox::SelectedData() const {
  if (list_index_ < 0) throw ControlError(name() + ": no entry selected");
  return entries_[static_cast<std::size_t>(list_index_)].data;
}

std::string ComboBox::SelectedText() const {
  return list_index_ < 0 ? std::string() : entries_[static_cast<std::size_t>(list_index_)].text;
}

void ListView::AddColumn(const std::string& heading) {
  columns_.push_back(heading);
  changed.notify();
}

void ListView::AddRow(int position, const std::string& key, const std::string& text,
                      const std::string& warning) {
  if (position < 1 || position > static_cast<int>(rows_.size()) + 1) {
    throw ControlError(name() + ": no row position " + std::to_string(position));
  }
  rows_.insert(rows_.begin() + (position - 1), ListRow{key, text, warning});
  changed.notify();
}

void ListView::SetRowWarning(const std::string& key, const std::string& warning) {
  // From the end: a row is most often marked just after it was added.
  const auto row =
      std::find_if(rows_.rbegin(), rows_.rend(), [&key](const ListRow& r) { return r.key == key; });
  if (row != rows_.rend() && Assign(row->warning, warning)) changed.notify();
}

void ListView::clear() {
  rows_.clear();
  selected_row_ = -1;
  changed.notify();
}

void ListView::SetSelectedRow(int index) {
  if (index < -1 || index >= static_cast<int>(rows_.size())) {
    throw ControlError(name() + ": no row " + std::to_string(index));
  }
  if (Assign(selected_row_, index)) changed.notify();
}

void ProgressBar::SetMinimum(double minimum) {
  if (Assign(minimum_, minimum)) changed.notify();
}

void ProgressBar::SetMaximum(double maximum) {
  if (Assign(maximum_, maximum)) changed.notify();
}

void ProgressBar::SetValue(double value) {
  if (Assign(value_, value)) changed.notify();
}

void ProgressBar::SetText(const std::string& text) {
  if (Assign(text_, text)) changed.notify();
}

void TabStrip::ClickTab(int index) {
  if (index < 1 || index > static_cast<int>(tabs_.size())) {
    throw ControlError(name() + ": no tab " + std::to_string(index));
  }
  if (Assign(selected_index_, index)) changed.notify();
  clicked.notify();
}

void WindowState::SetCaption(const std::string& caption) {
  if (Assign(caption_, caption)) changed.notify();
}

}  // namespace lanthorn
