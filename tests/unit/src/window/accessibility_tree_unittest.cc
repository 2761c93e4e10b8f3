// What the accessibility page shows of the application's windows: trees
// as text under property filters, the window list (titles escaped) and
// the answer for a window that is gone.

#include "src/window/accessibility_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/ui/views/view.h"
#include "src/bridge/script_dictionary.h"
#include "src/window/test/fake_host_window.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

using accessibility_tree::PropertyFilter;

TEST(AccessibilityTreeTest, RendersDepthFirstUnderTheFilters) {
  // A root with two children, the first with one child of its own.
  views::View root;
  views::View first;
  views::View grandchild;
  views::View second;
  root.AddChildView(&first);
  first.AddChildView(&grandchild);
  root.AddChildView(&second);
  first.SetAccessibleName(u"First");
  for (views::View* view : {&first, &grandchild, &second}) {
    view->set_owned_by_client();
  }
  // No filter keeps nothing: only the depth marks remain.
  EXPECT_EQ(accessibility_tree::RenderTreeText(&root, 0, {}),
            "\n++\n++++\n++\n");
  EXPECT_EQ(accessibility_tree::RenderTreeText(nullptr, 0, {}), "");
  const std::vector<PropertyFilter> filters =
      accessibility_tree::SplitFilterTexts("name=*;;childCount=*", "",
                                           "childCount=0");
  EXPECT_EQ(accessibility_tree::RenderTreeText(&root, 0, filters),
            "childCount=2 \n++name=First childCount=1 \n++++\n++\n");
  root.RemoveChildView(&second);
  root.RemoveChildView(&first);
  first.RemoveChildView(&grandchild);
}

TEST(AccessibilityTreeTest, TheLastMatchingFilterDecides) {
  using Kind = PropertyFilter::Kind;
  struct Case {
    const char* allow;
    const char* allow_empty;
    const char* deny;
    const char* piece;
    bool kept;
  };
  const Case cases[] = {
      {"", "", "", "name=x", false},
      {"name=*", "", "", "name=x", true},
      // Allow wants a value; allow-empty does not.
      {"name=*", "", "", "name=", false},
      {"", "name=*", "", "name=", true},
      // Deny comes after the allows, so it wins.
      {"*", "", "name=*", "name=x", false},
      {"role=*", "", "name=*", "role=View", true},
      // White space belongs to the pattern.
      {" name=*", "", "", "name=x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allow << "|" << c.allow_empty << "|"
                                    << c.deny << " " << c.piece);
    EXPECT_EQ(accessibility_tree::MatchesPropertyFilters(
                  accessibility_tree::SplitFilterTexts(c.allow, c.allow_empty,
                                                       c.deny),
                  c.piece),
              c.kept);
  }
  const std::vector<PropertyFilter> split =
      accessibility_tree::SplitFilterTexts("a;;b", "c", "d");
  ASSERT_EQ(split.size(), 4u);
  EXPECT_EQ(split[1].pattern, "b");
  EXPECT_EQ(split[2].kind, Kind::kAllowEmpty);
  EXPECT_EQ(split[3].kind, Kind::kDeny);
}

TEST(AccessibilityTreeTest, ListsWindowsEscapedAndAnswersForAGoneOne) {
  test::NodeTestEnvironment env;
  EXPECT_TRUE(accessibility_tree::BuildWindowList().empty());
  ScriptDictionary options(env.isolate());
  auto window = std::make_unique<FakeHostWindow>(options);
  window->SetTitle("Tom & <Jerry>");
  const int id = window->window_id();
  base::Value::List windows = accessibility_tree::BuildWindowList();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(*windows[0].GetDict().FindString("title"),
            "Tom &amp; &lt;Jerry&gt;");
  EXPECT_EQ(windows[0].GetDict().FindInt("id"), id);
  EXPECT_EQ(*windows[0].GetDict().FindString("type"), "window");
  base::Value::Dict found = accessibility_tree::AnswerWindowTreeRequest(id, {});
  EXPECT_TRUE(found.FindString("tree"));
  EXPECT_FALSE(found.FindString("error"));

  window.reset();
  base::Value::Dict gone = accessibility_tree::AnswerWindowTreeRequest(id, {});
  EXPECT_EQ(gone.FindInt("id"), id);
  EXPECT_EQ(*gone.FindString("type"), "window");
  EXPECT_TRUE(gone.FindString("error"));
  EXPECT_FALSE(gone.FindString("tree"));
}

}  // namespace
}  // namespace vireo
