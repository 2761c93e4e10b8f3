#ifndef SRC_WIN_THUMBNAIL_TOOLBAR_BUTTON_H_
#define SRC_WIN_THUMBNAIL_TOOLBAR_BUTTON_H_

#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/ui/gfx/image.h"

namespace vireo {

// One button of a window's thumbnail toolbar as the script described it.
struct ThumbnailToolbarButton {
  std::string tooltip;  // Empty: no tooltip.
  gfx::Image icon;      // Empty: no icon.
  // State words; none is the enabled state.
  std::vector<std::string> flags;
  // Run when the button is clicked; may be null.
  base::RepeatingClosure click;
};

}  // namespace vireo

#endif  // SRC_WIN_THUMBNAIL_TOOLBAR_BUTTON_H_
