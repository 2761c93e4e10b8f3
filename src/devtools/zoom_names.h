#ifndef SRC_DEVTOOLS_ZOOM_NAMES_H_
#define SRC_DEVTOOLS_ZOOM_NAMES_H_

#include <string_view>

namespace vireo::zoom_names {

// Emitted on a guest's web contents once it shows in its embedder's frame.
inline constexpr char kDidAttachEvent[] = "did-attach";
static_assert(std::string_view(kDidAttachEvent).size() == 10);

}  // namespace vireo::zoom_names

#endif  // SRC_DEVTOOLS_ZOOM_NAMES_H_
