/*
 * Computes where a view's children go and applies the result. Layout asks CalculateProposedLayout
 * for a proposal under the host's current size, then sets each child's visibility and bounds;
 * GetPreferredSize runs the same computation without bounds and keeps only the host size.
 * FlexLayout measures the children along a main and a cross axis, lets Flex hand out or take back
 * the difference to the available space, and places them in order. Its setters only store a value,
 * so a change shows at the next layout.
 */
#include "platform/ui/views/layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/ui/views/view.h"

namespace views {

// CalculateProposedLayout works on this stored host; until it is set, FlexLayout proposes an empty
// layout.
void LayoutManagerBase::Installed(View* host) {
  host_ = host;
}

void LayoutManagerBase::Layout(View* host) {
  const ProposedLayout layout =
      CalculateProposedLayout(SizeBounds(host->width(), host->height()));
  for (const ChildLayout& child : layout.child_layouts) {
    // The proposal may be stale: computing it can run code that changes
    // the tree.
    const std::vector<View*>& children = host->children();
    // Only pointers are compared, so a child that was removed and deleted meanwhile is not
    // dereferenced. The search is repeated for each entry because the two calls below can change
    // the tree as well.
    if (std::find(children.begin(), children.end(), child.child_view) ==
        children.end()) {
      continue;
    }
    child.child_view->SetVisible(child.visible);
    child.child_view->SetBoundsRect(child.bounds);
  }
}

gfx::Size LayoutManagerBase::GetPreferredSize(const View* /*host*/) const {
  return CalculateProposedLayout(SizeBounds()).host_size;
}

FlexLayout::FlexLayout() = default;
FlexLayout::~FlexLayout() = default;

FlexLayout& FlexLayout::SetOrientation(LayoutOrientation value) {
  orientation_ = value;
  return *this;
}
FlexLayout& FlexLayout::SetMainAxisAlignment(LayoutAlignment value) {
  main_axis_alignment_ = value;
  return *this;
}
FlexLayout& FlexLayout::SetCrossAxisAlignment(LayoutAlignment value) {
  cross_axis_alignment_ = value;
  return *this;
}
FlexLayout& FlexLayout::SetInteriorMargin(const gfx::Insets& value) {
  interior_margin_ = value;
  return *this;
}
FlexLayout& FlexLayout::SetMinimumCrossAxisSize(int value) {
  minimum_cross_axis_size_ = value;
  return *this;
}
FlexLayout& FlexLayout::SetCollapseMargins(bool value) {
  collapse_margins_ = value;
  return *this;
}
FlexLayout& FlexLayout::SetIncludeHostInsetsInLayout(bool value) {
  include_host_insets_in_layout_ = value;
  return *this;
}
FlexLayout& FlexLayout::SetIgnoreDefaultMainAxisMargins(bool value) {
  ignore_default_main_axis_margins_ = value;
  return *this;
}
FlexLayout& FlexLayout::SetFlexAllocationOrder(FlexAllocationOrder value) {
  flex_allocation_order_ = value;
  return *this;
}

namespace {

// Where a child of `length` sits in `space` starting at `start`.
int Align(LayoutAlignment alignment, int start, int space, int length) {
  // Start 10, space 100 and length 40 give 40 for kCenter and 70 for kEnd. For these two, a length
  // well above the space gives a position before `start`. kStretch and kBaseline are placed like
  // kStart.
  switch (alignment) {
    case LayoutAlignment::kCenter:
      return start + (space - length) / 2;
    case LayoutAlignment::kEnd:
      return start + space - length;
    default:
      return start;
  }
}

// The weight of a visible child that flexes, 0 for the others.
int FlexWeight(const View* child) {
  const std::optional<FlexBehavior>& flex = child->GetFlexBehavior();
  // A weight of zero or less counts as not flexing, which keeps the total weight in Flex a sum of
  // positive numbers.
  return child->GetVisible() && flex && flex->weight > 0 ? flex->weight : 0;
}

// Grows (positive `extra`) or shrinks the main-axis `lengths` of the
// flexing children by weight, as far as their rules let them; how much
// the total changed.
int Flex(const std::vector<View*>& children,
         bool horizontal,
         int extra,
         std::vector<int>* lengths) {
  const auto main_of = [horizontal](const gfx::Size& size) {
    return horizontal ? size.width() : size.height();
  };
  // The furthest each child may go, from its preferred length.
  std::vector<int> reach(children.size(), 0);
  int total_weight = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    const View* child = children[i];
    if (!FlexWeight(child) || extra == 0) {
      continue;
    }
    const FlexBehavior& flex = *child->GetFlexBehavior();
    const int length = (*lengths)[i];
    // A rule without a branch here, such as kPreferred, leaves the reach at 0, so the child keeps
    // its preferred length.
    if (extra > 0) {
      if (flex.maximum_rule == MaximumFlexSizeRule::kUnbounded) {
        reach[i] = extra;
      } else if (flex.maximum_rule == MaximumFlexSizeRule::kScaleToMaximum) {
        const int maximum = main_of(child->GetMaximumSize());
        // A maximum of 0, which View returns by default, means no limit. A preferred length
        // already above the maximum is kept, not cut.
        reach[i] = maximum > 0 ? std::max(maximum - length, 0) : extra;
      }
    } else if (flex.minimum_rule == MinimumFlexSizeRule::kScaleToMinimum) {
      // A minimum above the current length is treated as that length, so the reach is 0 and not
      // negative.
      reach[i] = std::max(
          length - std::min(main_of(child->GetMinimumSize()), length), 0);
    } else if (flex.minimum_rule == MinimumFlexSizeRule::kScaleToZero) {
      reach[i] = length;
    }
    if (reach[i] > 0) {
      total_weight += flex.weight;
    }
  }
  // Take 100 extra pixels for weights 1 and 3, where the first child can take only 10. Round one
  // gives 10 and 75; round two gives the remaining 15 to the second child, as only its weight
  // still counts.
  int left = std::abs(extra);
  int changed = 0;
  // Shares by weight; what a child cannot take goes to the next rounds.
  while (left > 0 && total_weight > 0) {
    int given = 0;
    int next_weight = 0;
    for (size_t i = 0; i < children.size() && left - given > 0; ++i) {
      if (reach[i] <= 0) {
        continue;
      }
      const int weight = children[i]->GetFlexBehavior()->weight;
      // The division can round down to 0, as with 1 pixel for weights 1 and 1. The floor of 1
      // keeps the loop moving, and the earlier child gets that pixel.
      const int share = std::max(
          1,
          static_cast<int>(static_cast<int64_t>(left) * weight / total_weight));
      // Because of that floor the shares can add up to more than `left`, so each step is also
      // capped by what the round still has.
      const int step = std::min({share, reach[i], left - given});
      reach[i] -= step;
      (*lengths)[i] += extra > 0 ? step : -step;
      given += step;
      if (reach[i] > 0) {
        next_weight += weight;
      }
    }
    if (given == 0) {
      break;
    }
    left -= given;
    changed += given;
    total_weight = next_weight;
  }
  return extra > 0 ? changed : -changed;
}

}  // namespace

ProposedLayout FlexLayout::CalculateProposedLayout(
    const SizeBounds& size_bounds) const {
  ProposedLayout layout;
  View* host = host_view();
  if (!host) {
    return layout;
  }
  const bool horizontal = orientation_ == LayoutOrientation::kHorizontal;
  const gfx::Insets& m = interior_margin_;
  int main_used = 0;
  int cross_needed = minimum_cross_axis_size_;
  std::vector<gfx::Size> sizes;
  for (View* child : host->children()) {
    // Hidden children keep an entry of zero size, so that `sizes` and `lengths` match the host's
    // children by index.
    const gfx::Size size =
        child->GetVisible() ? child->GetPreferredSize() : gfx::Size();
    sizes.push_back(size);
    main_used += horizontal ? size.width() : size.height();
    cross_needed =
        std::max(cross_needed, horizontal ? size.height() : size.width());
  }
  const int main_margin =
      horizontal ? m.left() + m.right() : m.top() + m.bottom();
  const int cross_margin =
      horizontal ? m.top() + m.bottom() : m.left() + m.right();
  const SizeBound& main_bound =
      horizontal ? size_bounds.width : size_bounds.height;
  const SizeBound& cross_bound =
      horizontal ? size_bounds.height : size_bounds.width;
  // Unbounded space equals what the children use, so Flex then gets an extra of 0 and changes
  // nothing.
  const int main_space =
      main_bound.is_bounded() ? main_bound.value() - main_margin : main_used;
  const int cross_space = cross_bound.is_bounded()
                              ? cross_bound.value() - cross_margin
                              : cross_needed;
  std::vector<int> lengths;
  for (const gfx::Size& size : sizes) {
    lengths.push_back(horizontal ? size.width() : size.height());
  }
  // A horizontal host 300 wide with margins of 10 and children of 50 and 80 has 280 to fill, 150
  // more than needed. If only the second child flexes, without a limit, it becomes 230 wide, and
  // the children start at 10 and 60.
  const int flexed_used =
      Flex(host->children(), horizontal, main_space - main_used, &lengths) +
      main_used;
  int main = Align(main_axis_alignment_, 0, main_space, flexed_used);
  const int main_origin = horizontal ? m.left() : m.top();
  const int cross_origin = horizontal ? m.top() : m.left();
  for (size_t i = 0; i < host->children().size(); ++i) {
    View* child = host->children()[i];
    const int main_length = lengths[i];
    int cross_length = horizontal ? sizes[i].height() : sizes[i].width();
    const std::optional<FlexBehavior>& flex = child->GetFlexBehavior();
    const LayoutAlignment cross_alignment =
        flex ? flex->cross_axis_alignment : cross_axis_alignment_;
    if (cross_alignment == LayoutAlignment::kStretch) {
      cross_length = cross_space;
    }
    const int cross =
        Align(cross_alignment, cross_origin, cross_space, cross_length);
    const gfx::Rect bounds =
        horizontal
            ? gfx::Rect(main_origin + main, cross, main_length, cross_length)
            : gfx::Rect(cross, main_origin + main, cross_length, main_length);
    layout.child_layouts.push_back(
        {child, child->GetVisible(), bounds, SizeBounds()});
    main += main_length;
  }
  // Built from the preferred lengths, not the flexed ones, so the proposed host size does not
  // depend on the bounds passed in.
  const int host_main = main_used + main_margin;
  const int host_cross = cross_needed + cross_margin;
  layout.host_size = horizontal ? gfx::Size(host_main, host_cross)
                                : gfx::Size(host_cross, host_main);
  return layout;
}

}  // namespace views
