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
  combo.AddItem("7", 7);
  combo.AddItem("8", 8);

  check.SetValue(1);
  check.SetValue(1);
  combo.SelectText("8");
  combo.SetListIndex(1);
  options.select(1);
  options.select(1);
  options.select(0);

  EXPECT_EQ(check_clicks, 1);
  EXPECT_EQ(combo_clicks, 1);
  EXPECT_EQ(option_clicks, (std::vector<int>{1, 0}));
}

TEST(ControlsTest, ComboBoxFailsWithoutTheAskedEntry) {
  ComboBox combo{"combo"};
  combo.AddItem("None", 0);
  EXPECT_THROW(combo.SelectedData(), ControlError);
  EXPECT_THROW(combo.SelectText("none"), ControlError);
  combo.SelectText("None");
  EXPECT_EQ(combo.SelectedData(), 0);
  combo.clear();
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_THROW(combo.SetListIndex(0), ControlError);
}

TEST(ControlsTest, ListViewInsertsAtOneBasedPositions) {
  ListView list{"list"};
  list.AddRow(1, "B", "B");
  list.AddRow(2, "C", "C");
  list.AddRow(2, "A", "A");
  ASSERT_EQ(list.rows().size(), 3u);
  EXPECT_EQ(list.rows()[1].key, "A");
  EXPECT_THROW(list.AddRow(5, "X", "X"), ControlError);
  EXPECT_THROW(list.AddRow(0, "X", "X"), ControlError);
}

}  // namespace
}  // namespace lanthorn
