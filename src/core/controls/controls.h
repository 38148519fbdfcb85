#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/signal.h"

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
  void setEnabled(bool enabled);
  bool visible() const { return visible_; }
  void setVisible(bool visible);
  const Geometry& geometry() const { return geometry_; }
  void setGeometry(const Geometry& geometry);
  // Unset colours are the view's defaults.
  std::optional<Rgb> foreColor() const { return fore_color_; }
  void setForeColor(std::optional<Rgb> color);
  std::optional<Rgb> backColor() const { return back_color_; }
  void setBackColor(std::optional<Rgb> color);

  // Asks the view to put the keyboard focus here.
  void setFocus() { focusRequested.notify(); }

  Signal<> changed;
  Signal<> focusRequested;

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
  void setCaption(const std::string& caption);

  // A double click on the label (some labels open an address).
  Signal<> doubleClicked;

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
  void setCaption(const std::string& caption);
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
  void setText(const std::string& text);
  // Adds `more` at the end. Lists that only grow use it, so a view need not redraw all.
  void appendText(const std::string& more);
  // Counts every change of the text; a view that followed the appends can tell it missed
  // nothing.
  std::uint64_t textRevision() const { return text_revision_; }
  bool readOnly() const { return read_only_; }
  void setReadOnly(bool read_only);
  // The longest text the user may type; 0 for no limit.
  int maxLength() const { return max_length_; }
  void setMaxLength(int length);

  // Set by the owner of the box: given a typed character code, gives it back or 0 to
  // swallow it. Without a filter every key passes.
  std::function<int(int)> keyFilter;
  int filterKey(int code) const { return keyFilter ? keyFilter(code) : code; }

  Signal<> textChanged;
  Signal<> doubleClicked;
  // A double click (or Enter) at this byte offset of the text, for boxes that hand over the
  // entry under the pointer.
  Signal<std::size_t> doubleClickedAt;
  Signal<> lostFocus;
  Signal<> mouseMoved;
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
  void setCaption(const std::string& caption);
  int value() const { return value_; }
  void setValue(int value);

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
  int listIndex() const { return list_index_; }
  void setListIndex(int index);
  void clear();
  void addItem(const std::string& text, long data);
  // Selects the entry whose text is exactly `text`; throws ControlError when there is none.
  void selectText(const std::string& text);
  // Datum of the selected entry; throws ControlError when none is selected.
  long selectedData() const;
  std::string selectedText() const;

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
  void addColumn(const std::string& heading);
  const std::vector<ListRow>& rows() const { return rows_; }
  // Inserts at the 1-based position; throws ControlError when it is past the end + 1.
  void addRow(int position, const std::string& key, const std::string& text,
              const std::string& warning = {});
  void clear();
  int selectedRow() const { return selected_row_; }
  void setSelectedRow(int index);
  // The user clicked the row with this key.
  void clickItem(const std::string& key) { itemClicked.notify(key); }

  Signal<const std::string&> itemClicked;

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
  void setMinimum(double minimum);
  void setMaximum(double maximum);
  void setValue(double value);
  // Shown on the bar; empty for none.
  const std::string& text() const { return text_; }
  void setText(const std::string& text);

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
  std::string toolTip;
};

// A tab strip; tabs are numbered from 1. A click on a tab selects it and is reported.
class TabStrip : public Control {
 public:
  TabStrip(std::string name, std::vector<TabInfo> tabs)
      : Control(std::move(name)), tabs_(std::move(tabs)) {}
  const std::vector<TabInfo>& tabs() const { return tabs_; }
  int selectedIndex() const { return selected_index_; }
  // The user clicked tab `index` (1-based).
  void clickTab(int index);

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
  void setCaption(const std::string& caption);

 private:
  std::string caption_;
};

}  // namespace lanthorn
