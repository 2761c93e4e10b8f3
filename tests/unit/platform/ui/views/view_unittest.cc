#include "platform/ui/views/view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/layout.h"

namespace views {
namespace {

class RecordingObserver : public ViewObserver {
 public:
  void OnChildViewRemoved(View*, View* child) override {
    log.push_back("removed");
    removed_child = child;
  }
  void OnViewBoundsChanged(View*) override { log.push_back("bounds"); }
  void OnViewIsDeleting(View*) override { log.push_back("deleting"); }

  std::vector<std::string> log;
  View* removed_child = nullptr;
};

TEST(ViewTest, AddingAChildOfAnotherParentTellsThatParent) {
  View a;
  View b;
  auto* child = new View;
  a.AddChildView(child);
  RecordingObserver observer;
  a.AddObserver(&observer);
  b.AddChildViewAt(child, 0);
  a.RemoveObserver(&observer);
  EXPECT_EQ(observer.removed_child, child);
  EXPECT_TRUE(a.children().empty());
  EXPECT_EQ(child->parent(), &b);
}

TEST(ViewTest, ReAddingAChildMovesItWithoutDuplicating) {
  View parent;
  View* first = parent.AddChildView(std::make_unique<View>());
  View* second = parent.AddChildView(std::make_unique<View>());
  parent.AddChildViewAt(second, 0);
  EXPECT_EQ(parent.children(), (std::vector<View*>{second, first}));
  parent.AddChildViewAt(second, 99);
  EXPECT_EQ(parent.children(), (std::vector<View*>{first, second}));
}

TEST(ViewTest, ChildrenOwnedByTheirClientOutliveTheParent) {
  auto kept = std::make_unique<View>();
  kept->set_owned_by_client();
  RecordingObserver observer;
  kept->AddObserver(&observer);
  {
    View parent;
    parent.AddChildView(kept.get());
  }
  EXPECT_EQ(kept->parent(), nullptr);
  EXPECT_TRUE(observer.log.empty());
  kept->RemoveObserver(&observer);
}

TEST(ViewTest, BoundsChangedIsHeardOnlyOnAChange) {
  View view;
  RecordingObserver observer;
  view.AddObserver(&observer);
  view.SetBounds(0, 0, 10, 10);
  view.SetBounds(0, 0, 10, 10);
  view.SetBounds(1, 0, 10, 10);
  view.RemoveObserver(&observer);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"bounds", "bounds"}));
}

// A proposal naming a view that has left the host meanwhile.
class StaleLayout : public LayoutManagerBase {
 public:
  explicit StaleLayout(View* stranger) : stranger_(stranger) {}

 protected:
  ProposedLayout CalculateProposedLayout(const SizeBounds&) const override {
    ProposedLayout layout;
    layout.child_layouts.push_back({stranger_, true, {1, 2, 3, 4}, {}});
    return layout;
  }

 private:
  View* stranger_;
};

TEST(ViewTest, LayoutLeavesViewsThatAreNoChildOfTheHostAlone) {
  View host;
  View stranger;
  host.SetLayoutManager(std::make_unique<StaleLayout>(&stranger));
  host.SetBounds(0, 0, 50, 50);
  EXPECT_EQ(stranger.bounds(), gfx::Rect());
}

TEST(ViewTest, FlexLayoutStacksChildrenAlongTheMainAxis) {
  View host;
  auto* layout = host.SetLayoutManager(std::make_unique<FlexLayout>());
  layout->SetOrientation(LayoutOrientation::kVertical)
      .SetCrossAxisAlignment(LayoutAlignment::kStart);
  View* a = host.AddChildView(std::make_unique<View>());
  View* b = host.AddChildView(std::make_unique<View>());
  a->SetPreferredSize(gfx::Size(20, 10));
  b->SetPreferredSize(gfx::Size(30, 5));
  host.SetBounds(0, 0, 100, 100);
  EXPECT_EQ(a->bounds(), gfx::Rect(0, 0, 20, 10));
  EXPECT_EQ(b->bounds(), gfx::Rect(0, 10, 30, 5));
  EXPECT_EQ(host.GetPreferredSize(), gfx::Size(30, 15));
}

}  // namespace
}  // namespace views
