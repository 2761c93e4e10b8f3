#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_WIDGET_HOST_VIEW_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_WIDGET_HOST_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"

namespace blink {
class WebKeyboardEvent;
}  // namespace blink

namespace content {

// An input event the embedder forwarded to a widget, as the widget took
// it: its engine type and, for a wheel, its phase, dispatch and deltas.
struct ForwardedInputEvent {
  // The engine's wheel phases.
  static constexpr int32_t kPhaseNone = 0;
  static constexpr int32_t kPhaseBegan = 1;
  static constexpr int32_t kPhaseEnded = 8;

  int32_t type = 0;
  int32_t phase = kPhaseNone;
  // Whether the page's answer is awaited before the next input goes.
  bool blocking = true;
  // A phase made up by the sender, not reported by a device.
  bool synthetic_phase = false;
  float delta_x = 0;
  float delta_y = 0;
};

// The browser side of the widget a page's main frame draws into: what the
// page is told of its visibility. Owned by the frame's host.
class RenderWidgetHost {
 public:
  RenderWidgetHost() = default;
  RenderWidgetHost(const RenderWidgetHost&) = delete;
  RenderWidgetHost& operator=(const RenderWidgetHost&) = delete;

  // While set, the page is told it is visible even while its contents is
  // hidden, so its frames and timers keep their pace.
  void SetKeepVisible(bool keep_visible) { keep_visible_ = keep_visible; }
  bool keep_visible() const { return keep_visible_; }

  // Sees each key press before the page; answers whether it consumed it.
  using KeyPressEventCallback =
      base::RepeatingCallback<bool(const blink::WebKeyboardEvent&)>;
  // Returns the id that removes it.
  int AddKeyPressEventCallback(KeyPressEventCallback callback) {
    key_press_callbacks_.emplace_back(++last_key_press_id_,
                                      std::move(callback));
    return last_key_press_id_;
  }
  void RemoveKeyPressEventCallback(int id) {
    std::erase_if(key_press_callbacks_,
                  [id](const auto& entry) { return entry.first == id; });
  }
  // True when a callback consumed `event`; the later ones then miss it.
  bool HandleKeyPressEvent(const blink::WebKeyboardEvent& event) {
    // A callback may remove itself or others.
    const auto callbacks = key_press_callbacks_;
    for (const auto& [id, callback] : callbacks) {
      if (callback.Run(event)) {
        return true;
      }
    }
    return false;
  }

  // Each input forwarded to the widget is kept, the latest ones only, for
  // those who check what reached it.
  void RecordForwardedInput(const ForwardedInputEvent& event) {
    constexpr size_t kKept = 64;
    if (forwarded_input_.size() == kKept) {
      forwarded_input_.erase(forwarded_input_.begin());
    }
    forwarded_input_.push_back(event);
  }
  const std::vector<ForwardedInputEvent>& forwarded_input() const {
    return forwarded_input_;
  }

 private:
  bool keep_visible_ = false;
  std::vector<ForwardedInputEvent> forwarded_input_;
  std::vector<std::pair<int, KeyPressEventCallback>> key_press_callbacks_;
  int last_key_press_id_ = 0;
};

// The view of a widget in its window: the colour shown where the page has
// not painted. Owned by the frame's host, with its widget.
class RenderWidgetHostView {
 public:
  RenderWidgetHostView() = default;
  RenderWidgetHostView(const RenderWidgetHostView&) = delete;
  RenderWidgetHostView& operator=(const RenderWidgetHostView&) = delete;

  RenderWidgetHost* GetRenderWidgetHost() { return &host_; }
  // ARGB; none until set.
  void SetContentBackgroundColor(uint32_t argb) { background_color_ = argb; }
  std::optional<uint32_t> GetContentBackgroundColor() const {
    return background_color_;
  }
  // The view leaves or rejoins its window; each call is kept, in order
  // (true: shown), for those who check how a view was handed over.
  void Show() { visibility_changes_.push_back(true); }
  void Hide() { visibility_changes_.push_back(false); }
  const std::vector<bool>& visibility_changes() const {
    return visibility_changes_;
  }

 private:
  RenderWidgetHost host_;
  std::optional<uint32_t> background_color_;
  std::vector<bool> visibility_changes_;
};

// The browser side of a page's view in one renderer: whether the renderer
// may slow the page's scheduler down while it is hidden. Owned by the main
// frame's host.
class RenderViewHost {
 public:
  RenderViewHost() = default;
  RenderViewHost(const RenderViewHost&) = delete;
  RenderViewHost& operator=(const RenderViewHost&) = delete;

  void SetSchedulerThrottling(bool allowed) { throttling_allowed_ = allowed; }
  bool scheduler_throttling_allowed() const { return throttling_allowed_; }

 private:
  bool throttling_allowed_ = true;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_WIDGET_HOST_VIEW_H_
