#include "controls/controls.h"

#include <gtest/gtest.h>

namespace lanthorn {
namespace {

TEST(ControlsTest, ChangesAreClicksOnlyWhenTheValueChanges) {
  CheckBox check{"check"};
  ComboBox combo{"combo"};
  OptionGroup options{"options", {"a", "b"}};
  int check_clicks = 0;
  int combo_clicks = 0;
  std::vector<int> option_clicks;
  check.clicked.connect([&] { ++check_clicks; });
  combo.clicked.connect([&] { ++combo_clicks; });
  options.clicked.connect([&](int index) { option_clicks.push_back(index); });
  combo.addItem("7", 7);
  combo.addItem("8", 8);

  check.setValue(1);
  check.setValue(1);
  combo.selectText("8");
  combo.setListIndex(1);
  options.select(1);
  options.select(1);
  options.select(0);

  EXPECT_EQ(check_clicks, 1);
  EXPECT_EQ(combo_clicks, 1);
  EXPECT_EQ(option_clicks, (std::vector<int>{1, 0}));
}

TEST(ControlsTest, ComboBoxFailsWithoutTheAskedEntry) {
  ComboBox combo{"combo"};
  combo.addItem("None", 0);
  EXPECT_THROW(combo.selectedData(), ControlError);
  EXPECT_THROW(combo.selectText("none"), ControlError);
  combo.selectText("None");
  EXPECT_EQ(combo.selectedData(), 0);
  combo.clear();
  EXPECT_EQ(combo.listIndex(), -1);
  EXPECT_THROW(combo.setListIndex(0), ControlError);
}

TEST(ControlsTest, ListViewInsertsAtOneBasedPositions) {
  ListView list{"list"};
  list.addRow(1, "B", "B");
  list.addRow(2, "C", "C");
  list.addRow(2, "A", "A");
  ASSERT_EQ(list.rows().size(), 3u);
  EXPECT_EQ(list.rows()[1].key, "A");
  EXPECT_THROW(list.addRow(5, "X", "X"), ControlError);
  EXPECT_THROW(list.addRow(0, "X", "X"), ControlError);
}

}  // namespace
}  // namespace lanthorn
