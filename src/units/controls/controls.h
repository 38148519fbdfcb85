#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/signal.h"

namespace lanthorn {

// Raised when the logic asks a control for something it does not have (no list entry with
// that text, no selected entry).
class ControlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Design sizes are in twips; 15 twips make a pixel.
constexpr int TwipsToPixels(int twips) { return twips / 15; }

// Position and size in pixels; -1 where the view has not placed the control.
struct Geometry {
  int left = -1;
  int top = -1;
  int width = -1;
  int height = -1;
};

// A pure colour as 0xRRGGBB.
using Rgb = std::uint32_t;

// What the logic reads and writes of any control. `changed` tells the view to refresh.
class Control {
 public:
  explicit Control(std::string name) : name_(std::move(name)) {}
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  const std::string& name() const { return name_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  const Geometry& geometry() const { return geometry_; }
  void SetGeometry(const Geometry& geometry);
  // Unset colours are the view's defaults.
  std::optional<Rgb> ForeColor() const { return fore_color_; }
  void SetForeColor(std::optional<Rgb> color);
  std::optional<Rgb> BackColor() const { return back_color_; }
  void SetBackColor(std::optional<Rgb> color);

  // Asks the view to put the keyboard focus here.
  void SetFocus() { focus_requested.notify(); }

  Signal<> changed;
  Signal<> focus_requested;

 private:
  std::string name_;
  bool enabled_ = true;
  bool visible_ = true;
  Geometry geometry_;
  std::optional<Rgb> fore_color_;
  std::optional<Rgb> back_color_;
};

class Label : public Control {
 public:
  using Control::Control;
  const std::string& caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // A double click on the label (some labels open an address).
  Signal<> double_clicked;

 private:
  std::string caption_;
};

class Frame : public Label {
 public:
  using Label::Label;
};

class Button : public Control {
 public:
  using Control::Control;
  const std::string& caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // A user click; ignored while the button is disabled.
  void click();

  Signal<> clicked;

 private:
  std::string caption_;
};

class TextBox : public Control {
 public:
  using Control::Control;
  const std::string& text() const { return text_; }
  void SetText(const std::string& text);
  // Adds `more` at the end. Lists that only grow use it, so a view need not redraw all.
  void AppendText(const std::string& more);
  // Counts every change of the text; a view that followed the appends can tell it missed
  // nothing.
  std::uint64_t TextRevision() const { return text_revision_; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only);
  // The longest text the user may type; 0 for no limit.
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int length);

  // Set by the owner of the box: given a typed character code, gives it back or 0 to
  // swallow it. Without a filter every key passes.
  std::function<int(int)> key_filter;
  int FilterKey(int code) const { return key_filter ? key_filter(code) : code; }

  Signal<> text_changed;
  Signal<> double_clicked;
  // A double click (or Enter) at this byte offset of the text, for boxes that hand over the
  // entry under the pointer.
  Signal<std::size_t> double_clicked_at;
  Signal<> lost_focus;
  Signal<> mouse_moved;
  // The text that appendText added, before `changed`.
  Signal<const std::string&> appended;

 private:
  std::string text_;
  std::uint64_t text_revision_ = 0;
  bool read_only_ = false;
  int max_length_ = 0;
};

// Value 0 unticked, 1 ticked. Changing the value, by code or by the user, is a click.
class CheckBox : public Control {
 public:
  using Control::Control;
  const std::string& caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  int value() const { return value_; }
  void SetValue(int value);

  Signal<> clicked;

 private:
  std::string caption_;
  int value_ = 0;
};

// A group of option buttons of which at most one is selected.
class OptionGroup : public Control {
 public:
  OptionGroup(std::string name, std::vector<std::string> captions)
      : Control(std::move(name)), captions_(std::move(captions)) {}
  const std::vector<std::string>& captions() const { return captions_; }
  int selected() const { return selected_; }
  // Selecting the option that is already selected changes nothing and is no click.
  void select(int index);

  Signal<int> clicked;

 private:
  std::vector<std::string> captions_;
  int selected_ = -1;
};

struct ListEntry {
  std::string text;
  long data = 0;
};

// A drop-down list whose entries carry an integer datum. Changing the selected index is a
// click, as it is for the user.
class ComboBox : public Control {
 public:
  using Control::Control;
  const std::vector<ListEntry>& entries() const { return entries_; }
  int ListIndex() const { return list_index_; }
  void SetListIndex(int index);
  void clear();
  void AddItem(const std::string& text, long data);
  // Selects the entry whose text is exactly `text`; throws ControlError when there is none.
  void SelectText(const std::string& text);
  // Datum of the selected entry; throws ControlError when none is selected.
  long SelectedData() const;
  std::string SelectedText() const;

  Signal<> clicked;

 private:
  std::vector<ListEntry> entries_;
  int list_index_ = -1;
};

struct ListRow {
  std::string key;
  std::string text;
  // Shown beside the row (icon, tooltip, spoken description) when not empty.
  std::string warning;
};

// A report-style list whose rows carry a key. The selected row is -1 when none is.
class ListView : public Control {
 public:
  using Control::Control;
  const std::vector<std::string>& columns() const { return columns_; }
  void AddColumn(const std::string& heading);
  const std::vector<ListRow>& rows() const { return rows_; }
  // Inserts at the 1-based position; throws ControlError when it is past the end + 1.
  void AddRow(int position, const std::string& key, const std::string& text,
              const std::string& warning = {});
  // Nothing happens when no row has the key.
  void SetRowWarning(const std::string& key, const std::string& warning);
  void clear();
  int SelectedRow() const { return selected_row_; }
  void SetSelectedRow(int index);
  // The user clicked the row with this key.
  void ClickItem(const std::string& key) { item_clicked.notify(key); }

  Signal<const std::string&> item_clicked;

 private:
  std::vector<std::string> columns_;
  std::vector<ListRow> rows_;
  int selected_row_ = -1;
};

class ProgressBar : public Control {
 public:
  using Control::Control;
  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }
  double value() const { return value_; }
  void SetMinimum(double minimum);
  void SetMaximum(double maximum);
  void SetValue(double value);
  // Shown on the bar; empty for none.
  const std::string& text() const { return text_; }
  void SetText(const std::string& text);

 private:
  double minimum_ = 0;
  double maximum_ = 100;
  double value_ = 0;
  std::string text_;
};

struct TabInfo {
  std::string caption;
  std::string key;
  std::string tag;
  std::string tool_tip;
};

// A tab strip; tabs are numbered from 1. A click on a tab selects it and is reported.
class TabStrip : public Control {
 public:
  TabStrip(std::string name, std::vector<TabInfo> tabs)
      : Control(std::move(name)), tabs_(std::move(tabs)) {}
  const std::vector<TabInfo>& tabs() const { return tabs_; }
  int SelectedIndex() const { return selected_index_; }
  // The user clicked tab `index` (1-based).
  void ClickTab(int index);

  Signal<> clicked;

 private:
  std::vector<TabInfo> tabs_;
  int selected_index_ = 1;
};

// A top-level window: caption, enabled state and outer size.
class WindowState : public Control {
 public:
  using Control::Control;
  const std::string& caption() const { return caption_; }
  void SetCaption(const std::string& caption);

 private:
  std::string caption_;
};

}  // namespace lanthorn
