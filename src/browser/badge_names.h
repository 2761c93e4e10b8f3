#ifndef SRC_BROWSER_BADGE_NAMES_H_
#define SRC_BROWSER_BADGE_NAMES_H_

#include <string_view>

namespace vireo::badge_names {

// The keyed service's name.
inline constexpr char kBadgeServiceName[] = "BadgeService";

// Reported when a renderer sends 0 as a badge value (clearing has a call
// of its own).
inline constexpr char kZeroBadgeValueMessage[] =
    "Received a badge value of 0; clearing the badge is a call of its own, "
    "not a set value";
static_assert(std::string_view(kZeroBadgeValueMessage).size() == 85);

}  // namespace vireo::badge_names

#endif  // SRC_BROWSER_BADGE_NAMES_H_
