#ifndef PLATFORM_CONTENT_BROWSER_PAGE_INPUT_ROUTING_H_
#define PLATFORM_CONTENT_BROWSER_PAGE_INPUT_ROUTING_H_

#include <string>
#include <vector>

#include "platform/ui/gfx/geometry/point.h"

namespace content {

class RenderFrameHost;
class RenderFrameHostImpl;
class WebContents;

// Asks the renderer of `parent` to report where its document shows its
// iframes from now on, and each ancestor's to report where `parent`'s
// shows: the browser then sends a frame in another renderer the mouse
// events inside its box. Once per new child frame of another renderer.
void WatchChildFrameBoxes(RenderFrameHostImpl* parent);

// A frame's report of its iframes' boxes (`FrameDocumentEvent::
// kChildFrameBoxes`), one per child frame in order; what does not parse
// leaves that child with no box, and the boxes are taken as they are:
// each is clipped by its parent's visible area where it is used.
void TakeChildFrameBoxes(RenderFrameHost* frame,
                         const std::vector<std::string>& items);

// Sends a mouse event of `contents`' view (`fields` as the renderer's
// page input takes them, the kind first) at `point` in the view to the
// frame it is for: while a button is held, the frame the press went to;
// else the frame of another renderer whose iframe's visible box holds the
// point, innermost first; else the main frame. The frame gets the point
// in its own client coordinates; the frame the pointer left hears it
// leave ("mouseleave"), and a press gives the frame it went to the focus.
// Wheel turns go by the point alone. False without a live main frame.
bool RoutePointerEvent(WebContents* contents,
                       const gfx::Point& point,
                       std::vector<std::string> fields);

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_PAGE_INPUT_ROUTING_H_
