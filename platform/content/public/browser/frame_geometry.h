#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_FRAME_GEOMETRY_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_FRAME_GEOMETRY_H_

#include "platform/ui/gfx/geometry/point.h"

namespace content {

class RenderFrameHost;

// Where `frame`'s client area begins in the view of its contents, by the
// boxes its ancestors' documents reported for their iframes: (0, 0) for a
// main frame, and for a frame whose place is not known.
gfx::Point FrameOriginInContents(RenderFrameHost* frame);

// The same in the view of the outermost contents, through the frames that
// inner contents (guests) show in.
gfx::Point FrameOriginInOutermostView(RenderFrameHost* frame);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_FRAME_GEOMETRY_H_
