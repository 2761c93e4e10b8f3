// Mouse input for the frames of a page across renderers: each frame in
// another renderer than its parent's gets the events inside its iframe's
// box, which its parent's document reports; a held button keeps them
// going to the frame it was pressed in.
#include "platform/content/browser/page_input_routing.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/supports_user_data.h"
#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/frame_geometry.h"
#include "platform/ui/gfx/geometry/rect.h"

namespace content {
namespace {

// Far past any view: reported boxes beyond it are no boxes, so sums of
// nested origins stay in range.
constexpr int kMostCoordinate = 1 << 24;
// Frames nest no deeper than this for input.
constexpr int kMostFrameDepth = 64;

// Where a contents' pointer is: the frame a held button captured it for,
// the buttons held, and the frame that heard it last.
struct PointerState : base::SupportsUserData::Data {
  int capture_node = 0;
  int buttons = 0;
  int hovered_node = 0;
};
const char kPointerStateKey = 0;

PointerState* StateOf(WebContents* contents) {
  auto* state =
      static_cast<PointerState*>(contents->GetUserData(&kPointerStateKey));
  if (!state) {
    auto owned = std::make_unique<PointerState>();
    state = owned.get();
    contents->SetUserData(&kPointerStateKey, std::move(owned));
  }
  return state;
}

int ButtonBit(const std::string& button) {
  return button == "middle" ? 4 : button == "right" ? 2 : 1;
}

// The live host of the frame tree node `id` of `contents`; null for none.
RenderFrameHostImpl* LiveHostOf(WebContentsImpl* contents, int id) {
  FrameTreeNode* node = nullptr;
  if (!id || WebContentsImpl::FromFrameTreeNodeId(id, &node) != contents ||
      !node) {
    return nullptr;
  }
  RenderFrameHostImpl* host = node->current_frame_host();
  return host && host->IsRenderFrameLive() ? host : nullptr;
}

gfx::Rect Intersection(const gfx::Rect& a, const gfx::Rect& b) {
  const int left = std::max(a.x(), b.x());
  const int top = std::max(a.y(), b.y());
  const int right = std::min(a.right(), b.right());
  const int bottom = std::min(a.bottom(), b.bottom());
  if (right <= left || bottom <= top) {
    return gfx::Rect();
  }
  return gfx::Rect(left, top, right - left, bottom - top);
}

struct Target {
  RenderFrameHostImpl* host = nullptr;
  gfx::Point point;
};

// The frame `point` of the view is for, by the boxes the frames reported:
// a frame's iframe counts only where it shows inside its parent's visible
// area, so a document steers no point outside its own part of the view
// into another frame.
Target FrameAtPoint(WebContentsImpl* contents,
                    RenderFrameHostImpl* main,
                    const gfx::Point& point) {
  Target target{main, point};
  FrameTreeNode* node = main->frame_tree_node();
  gfx::Rect visible(contents->GetPageMediaSize());
  gfx::Point origin;
  for (int depth = 0; node && depth < kMostFrameDepth; ++depth) {
    FrameTreeNode* inner = nullptr;
    gfx::Rect inner_box;
    gfx::Rect inner_visible;
    for (const auto& child : node->children()) {
      RenderFrameHostImpl* host = child->current_frame_host();
      if (!child->box_in_parent() || !host || !host->IsRenderFrameLive()) {
        continue;
      }
      const gfx::Rect& reported = *child->box_in_parent();
      const gfx::Rect box(origin.x() + reported.x(), origin.y() + reported.y(),
                          reported.width(), reported.height());
      const gfx::Rect shown = Intersection(box, visible);
      // A later iframe paints over an earlier one.
      if (shown.Contains(point)) {
        inner = child.get();
        inner_box = box;
        inner_visible = shown;
      }
    }
    if (!inner) {
      break;
    }
    node = inner;
    origin = inner_box.origin();
    visible = inner_visible;
    // A frame of its parent's renderer is that renderer's to hand input.
    RenderFrameHostImpl* host = inner->current_frame_host();
    if (host->process() != target.host->process()) {
      target = {host,
                gfx::Point(point.x() - origin.x(), point.y() - origin.y())};
    }
  }
  return target;
}

void Send(RenderFrameHostImpl* host,
          const gfx::Point& point,
          const std::vector<std::string>& fields) {
  host->process()->DispatchPageInput(host->GetRoutingID(), point.x(), point.y(),
                                     fields);
}

// The hosts above `host` that hold, in another renderer, the frame on the
// way down to it: each hovers the iframe the pointer is over.
std::vector<RenderFrameHostImpl*> OtherRendererAncestors(
    RenderFrameHostImpl* host) {
  std::vector<RenderFrameHostImpl*> ancestors;
  RenderFrameHostImpl* below = host;
  for (int depth = 0; below && depth < kMostFrameDepth; ++depth) {
    auto* up = static_cast<RenderFrameHostImpl*>(below->GetParent());
    if (!up) {
      break;
    }
    if (up->process() != below->process() && up->IsRenderFrameLive()) {
      ancestors.push_back(up);
    }
    below = up;
  }
  return ancestors;
}

}  // namespace

void WatchChildFrameBoxes(RenderFrameHostImpl* parent) {
  for (RenderFrameHost* at = parent; at; at = at->GetParent()) {
    auto* host = static_cast<RenderFrameHostImpl*>(at);
    if (host->IsRenderFrameLive()) {
      Send(host, gfx::Point(), {"frameboxes", "", "", "", "", ""});
    }
  }
}

void TakeChildFrameBoxes(RenderFrameHost* frame,
                         const std::vector<std::string>& items) {
  auto* host = dynamic_cast<RenderFrameHostImpl*>(frame);
  FrameTreeNode* node = host ? host->frame_tree_node() : nullptr;
  if (!node || node->current_frame_host() != host) {
    return;
  }
  const auto& children = node->children();
  for (size_t i = 0; i < children.size(); ++i) {
    std::optional<gfx::Rect> box;
    const std::vector<std::string> numbers =
        i < items.size()
            ? base::SplitString(items[i], " ", base::TRIM_WHITESPACE,
                                base::SPLIT_WANT_NONEMPTY)
            : std::vector<std::string>();
    int values[4] = {0, 0, 0, 0};
    bool parsed = numbers.size() == 4;
    for (size_t n = 0; parsed && n < 4; ++n) {
      parsed = base::StringToInt(numbers[n], &values[n]) &&
               values[n] >= -kMostCoordinate && values[n] <= kMostCoordinate;
    }
    if (parsed && values[2] > 0 && values[3] > 0) {
      box = gfx::Rect(values[0], values[1], values[2], values[3]);
    }
    children[i]->set_box_in_parent(box);
  }
}

bool RoutePointerEvent(WebContents* contents,
                       const gfx::Point& point,
                       std::vector<std::string> fields) {
  auto* impl = dynamic_cast<WebContentsImpl*>(contents);
  auto* main =
      impl ? static_cast<RenderFrameHostImpl*>(impl->GetPrimaryMainFrame())
           : nullptr;
  if (!main || !main->IsRenderFrameLive() || fields.size() < 2) {
    return false;
  }
  const std::string kind = fields[0];
  PointerState* state = StateOf(impl);
  if (kind == "mouseleave") {
    if (RenderFrameHostImpl* hovered = LiveHostOf(impl, state->hovered_node)) {
      Send(hovered, gfx::Point(), fields);
      for (RenderFrameHostImpl* up : OtherRendererAncestors(hovered)) {
        Send(up, gfx::Point(), fields);
      }
    }
    state->hovered_node = 0;
    return true;
  }
  const bool wheel = kind == "wheel";
  Target target;
  RenderFrameHostImpl* captured = !wheel && state->buttons
                                      ? LiveHostOf(impl, state->capture_node)
                                      : nullptr;
  if (captured) {
    const gfx::Point origin = FrameOriginInContents(captured);
    target = {captured,
              gfx::Point(point.x() - origin.x(), point.y() - origin.y())};
  } else {
    if (!wheel && state->buttons) {
      // The frame that had the pointer went.
      state->buttons = 0;
      state->capture_node = 0;
    }
    target = FrameAtPoint(impl, main, point);
  }
  const int bit = ButtonBit(fields[1]);
  if (kind == "mousedown") {
    if (!state->buttons) {
      state->capture_node = target.host->GetFrameTreeNodeId();
    }
    state->buttons |= bit;
    main->NotifyTransientUserActivation();
    if (target.host != main) {
      target.host->NotifyTransientUserActivation();
      impl->FocusFrameFromPointer(target.host);
    }
  }
  const int node_id = target.host->GetFrameTreeNodeId();
  if (!wheel && state->hovered_node != node_id) {
    // The frames above the new one in other renderers hover its iframe;
    // the others the pointer left hear it go.
    const std::vector<RenderFrameHostImpl*> above =
        OtherRendererAncestors(target.host);
    RenderFrameHostImpl* left = LiveHostOf(impl, state->hovered_node);
    std::vector<RenderFrameHostImpl*> leaving;
    if (left) {
      leaving = OtherRendererAncestors(left);
      leaving.insert(leaving.begin(), left);
    }
    for (RenderFrameHostImpl* gone : leaving) {
      if (std::find(above.begin(), above.end(), gone) == above.end() &&
          gone != target.host) {
        Send(gone, gfx::Point(), {"mouseleave", "", "", "", "", ""});
      }
    }
    for (RenderFrameHostImpl* up : above) {
      const gfx::Point origin = FrameOriginInContents(up);
      Send(up, gfx::Point(point.x() - origin.x(), point.y() - origin.y()),
           {"pointerinframe", "", "", "", "", ""});
    }
    state->hovered_node = node_id;
  }
  Send(target.host, target.point, fields);
  if (kind == "mouseup") {
    state->buttons &= ~bit;
    if (!state->buttons) {
      state->capture_node = 0;
    }
  }
  return true;
}

gfx::Point FrameOriginInContents(RenderFrameHost* frame) {
  auto* host = dynamic_cast<RenderFrameHostImpl*>(frame);
  FrameTreeNode* node = host ? host->frame_tree_node() : nullptr;
  int x = 0;
  int y = 0;
  for (int depth = 0; node && node->parent() && depth < kMostFrameDepth;
       ++depth, node = node->parent()) {
    if (!node->box_in_parent()) {
      return gfx::Point();
    }
    x += node->box_in_parent()->x();
    y += node->box_in_parent()->y();
  }
  return gfx::Point(x, y);
}

gfx::Point FrameOriginInOutermostView(RenderFrameHost* frame) {
  gfx::Point origin = FrameOriginInContents(frame);
  WebContents* contents = WebContents::FromRenderFrameHost(frame);
  for (int depth = 0; contents && depth < kMostFrameDepth; ++depth) {
    RenderFrameHost* outer = contents->GetOuterWebContentsFrame();
    if (!outer) {
      break;
    }
    const gfx::Point at = FrameOriginInContents(outer);
    origin = gfx::Point(origin.x() + at.x(), origin.y() + at.y());
    contents = contents->GetOuterWebContents();
  }
  return origin;
}

}  // namespace content
