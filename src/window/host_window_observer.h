#ifndef SRC_WINDOW_HOST_WINDOW_OBSERVER_H_
#define SRC_WINDOW_HOST_WINDOW_OBSERVER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/observer_list_types.h"
#include "platform/ui/gfx/geometry/rect.h"

namespace vireo {

// The edge a user drags while resizing a window, as the window edge
// converter numbers them.
enum class WindowEdge : int32_t {
  kLeft = 0,
  kRight = 1,
  kTop = 2,
  kTopLeft = 3,
  kTopRight = 4,
  kBottom = 5,
  kBottomLeft = 6,
  kBottomRight = 7,
};

// Learns what happens to a `HostWindow`. Every operation does nothing by
// default; the ones with a `prevent` flag may set it to refuse the change.
// Called on the UI thread.
class HostWindowObserver : public base::CheckedObserver {
 public:
  // First and second stage of a close request.
  virtual void OnCloseRequested(bool* /*prevent*/) {}
  virtual void OnClosing(bool* /*prevent*/) {}
  // Once, when the window goes away.
  virtual void OnWindowDestroyed() {}
  virtual void OnQueryEndSession(const std::vector<std::string>& /*reasons*/,
                                 bool* /*prevent*/) {}
  virtual void OnEndSession(const std::vector<std::string>& /*reasons*/) {}
  virtual void OnBlur() {}
  virtual void OnFocus() {}
  virtual void OnShow() {}
  virtual void OnHide() {}
  virtual void OnMaximize() {}
  virtual void OnUnmaximize() {}
  virtual void OnMinimize() {}
  virtual void OnRestore() {}
  // `bounds` in DIP.
  virtual void OnWillResize(const gfx::Rect& /*bounds*/,
                            WindowEdge /*edge*/,
                            bool* /*prevent*/) {}
  virtual void OnResize() {}
  virtual void OnResized() {}
  virtual void OnWillMove(const gfx::Rect& /*bounds*/, bool* /*prevent*/) {}
  virtual void OnMove() {}
  virtual void OnMoved() {}
  virtual void OnEnterFullScreen() {}
  virtual void OnLeaveFullScreen() {}
  virtual void OnEnterHtmlFullScreen() {}
  virtual void OnLeaveHtmlFullScreen() {}
  virtual void OnStackingLevelChanged() {}
  // Screen coordinates.
  virtual void OnSystemContextMenu(int32_t /*x*/,
                                   int32_t /*y*/,
                                   bool* /*prevent*/) {}
  // Every native message, before the window's own handling.
  virtual void OnWindowMessage(uint32_t /*message*/,
                               uint64_t /*wparam*/,
                               int64_t /*lparam*/) {}
  virtual void OnAppCommand(std::string_view /*command*/) {}
  virtual void OnOverlayRectChanged(
      const std::optional<gfx::Rect>& /*overlay*/) {}
};

}  // namespace vireo

#endif  // SRC_WINDOW_HOST_WINDOW_OBSERVER_H_
