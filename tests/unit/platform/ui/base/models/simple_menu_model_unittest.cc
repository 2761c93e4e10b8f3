/*
 * Checks which menu item state comes from the delegate and which the model decides by item type.
 * One item of each tested type is inserted, the delegate's answers are switched, and the model is
 * then queried by index. A death test covers indexes beyond the item count.
 */
#include "platform/ui/base/models/simple_menu_model.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// Says yes to everything, so the model's own rules show.
class YesDelegate : public SimpleMenuModel::Delegate {
 public:
  bool IsCommandIdChecked(int) const override { return true; }
  bool IsCommandIdEnabled(int) const override { return enabled; }
  bool IsCommandIdVisible(int) const override { return visible; }
  // Public so that a test can switch the answers after the model has been built.
  bool enabled = true;
  bool visible = true;
};

TEST(SimpleMenuModelTest, StateByItemType) {
  YesDelegate delegate;
  SimpleMenuModel submenu(nullptr);
  SimpleMenuModel model(&delegate);
  model.InsertItemAt(0, 1, u"plain");
  model.InsertCheckItemAt(1, 2, u"check");
  model.InsertRadioItemAt(2, 3, u"radio", 4);
  model.InsertSeparatorAt(3, LOWER_SEPARATOR);
  model.InsertSubMenuAt(4, 5, u"sub", &submenu);
  // With the delegate now refusing, whatever is still visible is so by the model's own rule; here
  // the plain command alone follows the delegate. IsCommandIdChecked keeps saying yes, yet only
  // check and radio items report it.
  delegate.visible = false;
  delegate.enabled = false;
  struct Case {
    SimpleMenuModel::ItemType type;
    bool checked;
    bool visible;
  } const cases[] = {
      {SimpleMenuModel::TYPE_COMMAND, false, false},
      {SimpleMenuModel::TYPE_CHECK, true, true},
      {SimpleMenuModel::TYPE_RADIO, true, true},
      {SimpleMenuModel::TYPE_SEPARATOR, false, true},
      {SimpleMenuModel::TYPE_SUBMENU, false, true},
  };
  ASSERT_EQ(std::size(cases), model.GetItemCount());
  for (size_t i = 0; i < model.GetItemCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].type, model.GetTypeAt(i));
    EXPECT_EQ(cases[i].checked, model.IsItemCheckedAt(i));
    EXPECT_EQ(cases[i].visible, model.IsVisibleAt(i));
    EXPECT_FALSE(model.IsEnabledAt(i));
  }
  EXPECT_EQ(5, SimpleMenuModel::TYPE_SUBMENU);
  EXPECT_EQ(4, model.GetGroupIdAt(2));
  EXPECT_EQ(LOWER_SEPARATOR, model.GetSeparatorTypeAt(3));
  EXPECT_EQ(&submenu, model.GetSubmenuModelAt(4));
}

TEST(SimpleMenuModelDeathTest, IndexPastTheCountStops) {
  SimpleMenuModel model(nullptr);
  model.InsertItemAt(0, 1, u"one");
  EXPECT_DEATH(model.GetCommandIdAt(1), "");
  // Inserting at the count itself, 1, would append; 2 would leave a gap. Each death statement runs
  // in a child process, so the model here still holds one item.
  EXPECT_DEATH(model.InsertItemAt(2, 2, u"two"), "");
}

}  // namespace
}  // namespace ui
