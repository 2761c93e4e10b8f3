#ifndef PLATFORM_UI_VIEWS_LAYOUT_H_
#define PLATFORM_UI_VIEWS_LAYOUT_H_

#include <optional>
#include <vector>

#include "platform/ui/gfx/geometry/insets.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"
#include "platform/ui/views/flex_behavior.h"

namespace views {

class View;

// One dimension of the space offered to a layout: a whole number of pixels,
// or unbounded.
class SizeBound {
 public:
  SizeBound() = default;                   // Unbounded.
  SizeBound(int value) : value_(value) {}  // NOLINT: as the toolkit's.
  bool is_bounded() const { return value_.has_value(); }
  // Only when bounded.
  int value() const { return *value_; }

 private:
  std::optional<int> value_;
};

struct SizeBounds {
  SizeBounds() = default;
  SizeBounds(SizeBound width, SizeBound height)
      : width(width), height(height) {}
  SizeBound width;
  SizeBound height;
};

struct ChildLayout {
  View* child_view = nullptr;  // Not owned.
  bool visible = false;
  gfx::Rect bounds;  // In the host's coordinates.
  SizeBounds available_size;
};

struct ProposedLayout {
  gfx::Size host_size;
  std::vector<ChildLayout> child_layouts;
};

// Places a view's children.
class LayoutManager {
 public:
  virtual ~LayoutManager() = default;
  // Called once when the manager becomes `host`'s; `host` outlives it.
  virtual void Installed(View* /*host*/) {}
  virtual void Layout(View* host) = 0;
  virtual gfx::Size GetPreferredSize(const View* host) const = 0;
};

// A manager that first proposes a layout (host size and one layout per
// child) and then applies it. Applying checks each child layout again: a
// view that is no longer a child of the host is left alone.
class LayoutManagerBase : public LayoutManager {
 public:
  void Installed(View* host) override;
  void Layout(View* host) override;
  gfx::Size GetPreferredSize(const View* host) const override;

  View* host_view() const { return host_; }

 protected:
  virtual ProposedLayout CalculateProposedLayout(
      const SizeBounds& size_bounds) const = 0;

 private:
  View* host_ = nullptr;  // The view whose manager this is; outlives it.
};

enum class LayoutOrientation { kHorizontal = 0, kVertical = 1 };
enum class FlexAllocationOrder { kNormal = 0, kReverse = 1 };

// Lays children one after another along the main axis at their preferred
// sizes, aligned on both axes as set; every option is kept and readable.
// A child with a flex behaviour of positive weight takes its share (by
// weight) of the space left over, as far as its maximum rule lets it,
// gives up space down to its minimum when there is too little and its
// minimum rule scales, and takes its own cross-axis alignment.
class FlexLayout : public LayoutManagerBase {
 public:
  FlexLayout();
  ~FlexLayout() override;

  FlexLayout& SetOrientation(LayoutOrientation value);
  FlexLayout& SetMainAxisAlignment(LayoutAlignment value);
  FlexLayout& SetCrossAxisAlignment(LayoutAlignment value);
  FlexLayout& SetInteriorMargin(const gfx::Insets& value);
  FlexLayout& SetMinimumCrossAxisSize(int value);
  FlexLayout& SetCollapseMargins(bool value);
  FlexLayout& SetIncludeHostInsetsInLayout(bool value);
  FlexLayout& SetIgnoreDefaultMainAxisMargins(bool value);
  FlexLayout& SetFlexAllocationOrder(FlexAllocationOrder value);

  LayoutOrientation orientation() const { return orientation_; }
  LayoutAlignment main_axis_alignment() const { return main_axis_alignment_; }
  LayoutAlignment cross_axis_alignment() const { return cross_axis_alignment_; }
  const gfx::Insets& interior_margin() const { return interior_margin_; }
  int minimum_cross_axis_size() const { return minimum_cross_axis_size_; }
  bool collapse_margins() const { return collapse_margins_; }
  bool include_host_insets_in_layout() const {
    return include_host_insets_in_layout_;
  }
  bool ignore_default_main_axis_margins() const {
    return ignore_default_main_axis_margins_;
  }
  FlexAllocationOrder flex_allocation_order() const {
    return flex_allocation_order_;
  }

 protected:
  ProposedLayout CalculateProposedLayout(
      const SizeBounds& size_bounds) const override;

 private:
  LayoutOrientation orientation_ = LayoutOrientation::kHorizontal;
  LayoutAlignment main_axis_alignment_ = LayoutAlignment::kStart;
  LayoutAlignment cross_axis_alignment_ = LayoutAlignment::kStretch;
  gfx::Insets interior_margin_;
  int minimum_cross_axis_size_ = 0;
  bool collapse_margins_ = false;
  bool include_host_insets_in_layout_ = false;
  bool ignore_default_main_axis_margins_ = false;
  FlexAllocationOrder flex_allocation_order_ = FlexAllocationOrder::kNormal;
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_LAYOUT_H_
