#ifndef SRC_BRIDGE_SHARED_EVENT_NAMES_H_
#define SRC_BRIDGE_SHARED_EVENT_NAMES_H_

#include <string_view>

namespace vireo::shared_event_names {

// Event texts that several modules emit alike: one constant each.

// The theme's change and a download item's progress.
inline constexpr char kUpdated[] = "updated";
static_assert(std::string_view(kUpdated).size() == 7);

}  // namespace vireo::shared_event_names

#endif  // SRC_BRIDGE_SHARED_EVENT_NAMES_H_
