#ifndef SRC_NET_GUEST_REGISTRY_NAMES_H_
#define SRC_NET_GUEST_REGISTRY_NAMES_H_

#include <string_view>

namespace vireo::guest_registry_names {

// The internal module that records guests in their embedder's registry.
inline constexpr char kModuleName[] = "guest_registry";
inline constexpr char kAddGuest[] = "addGuest";
inline constexpr char kRemoveGuest[] = "removeGuest";
// A page's default zoom factor: a web-preferences option, and the option
// of a recorded guest.
inline constexpr char kZoomFactorOption[] = "zoomFactor";
static_assert(std::string_view(kAddGuest).size() == 8 &&
              std::string_view(kRemoveGuest).size() == 11);

}  // namespace vireo::guest_registry_names

#endif  // SRC_NET_GUEST_REGISTRY_NAMES_H_
