#ifndef PLATFORM_UI_VIEWS_FLEX_BEHAVIOR_H_
#define PLATFORM_UI_VIEWS_FLEX_BEHAVIOR_H_

namespace views {

enum class LayoutAlignment {
  kStart = 0,
  kCenter = 1,
  kEnd = 2,
  kStretch = 3,
  kBaseline = 4
};

// How far below its preferred size a flexing view may go.
enum class MinimumFlexSizeRule {
  kPreferred = 0,
  kPreferredSnapToMinimum = 1,
  kPreferredSnapToZero = 2,
  kScaleToMinimum = 3,
  kScaleToZero = 4,
};

// How far above its preferred size a flexing view may go.
enum class MaximumFlexSizeRule {
  kPreferred = 0,
  kScaleToMaximum = 1,
  kUnbounded = 2,
};

// How a view flexes inside a flex layout (its flex-behaviour property).
struct FlexBehavior {
  FlexBehavior(MinimumFlexSizeRule minimum_rule,
               MaximumFlexSizeRule maximum_rule,
               bool adjust_height_for_width,
               int order,
               int weight,
               LayoutAlignment cross_axis_alignment)
      : minimum_rule(minimum_rule),
        maximum_rule(maximum_rule),
        adjust_height_for_width(adjust_height_for_width),
        order(order),
        weight(weight),
        cross_axis_alignment(cross_axis_alignment) {}

  bool operator==(const FlexBehavior& other) const = default;

  MinimumFlexSizeRule minimum_rule;
  MaximumFlexSizeRule maximum_rule;
  bool adjust_height_for_width;
  int order;
  int weight;
  LayoutAlignment cross_axis_alignment;
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_FLEX_BEHAVIOR_H_
