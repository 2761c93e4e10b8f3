#ifndef SRC_WIN_TRAY_PLATFORM_TRAY_ICON_H_
#define SRC_WIN_TRAY_PLATFORM_TRAY_ICON_H_

#include <cstdint>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/win/window_world.h"

namespace vireo {

class AppMenuModel;

// The engine's event flags that clicks and pointer events report.
inline constexpr int kTrayShiftDown = 2;
inline constexpr int kTrayControlDown = 4;
inline constexpr int kTrayAltDown = 8;
inline constexpr int kTrayCommandDown = 16;

// One balloon next to a notification-area icon.
struct BalloonOptions {
  // 0 none, 1 information, 2 warning, 3 error, 4 the balloon's own icon.
  int32_t icon_type = 4;
  HICON icon = nullptr;  // Not owned.
  std::u16string title;
  std::u16string content;
  bool large_icon = true;
  bool no_sound = false;
  bool respect_quiet_time = false;
};

// Hears what the user does with a notification-area icon. Bounds and
// positions are in screen coordinates of device-independent pixels. The
// notifications that this platform never raises have empty defaults.
class PlatformTrayIconObserver : public base::CheckedObserver {
 public:
  virtual void OnClicked(const gfx::Rect& /*bounds*/,
                         const gfx::Point& /*position*/,
                         int /*modifiers*/) {}
  virtual void OnDoubleClicked(const gfx::Rect& /*bounds*/, int /*modifiers*/) {
  }
  virtual void OnMiddleClicked(const gfx::Rect& /*bounds*/, int /*modifiers*/) {
  }
  virtual void OnBalloonShown() {}
  virtual void OnBalloonClicked() {}
  virtual void OnBalloonClosed() {}
  virtual void OnRightClicked(const gfx::Rect& /*bounds*/, int /*modifiers*/) {}
  virtual void OnPointerEntered(const gfx::Point& /*position*/,
                                int /*modifiers*/) {}
  virtual void OnPointerLeft(const gfx::Point& /*position*/,
                             int /*modifiers*/) {}
  virtual void OnMouseMoved(const gfx::Point& /*position*/, int /*modifiers*/) {
  }
};

// A notification-area icon, whatever the platform: the tray module calls
// its operations, the platform raises its notifications, which reach every
// live observer in list order. Destroying it from inside a notification
// ends that fan-out. UI thread only.
class PlatformTrayIcon {
 public:
  PlatformTrayIcon();
  PlatformTrayIcon(const PlatformTrayIcon&) = delete;
  PlatformTrayIcon& operator=(const PlatformTrayIcon&) = delete;
  virtual ~PlatformTrayIcon();

  // The caller keeps the handle.
  virtual void SetImage(HICON image) = 0;
  virtual void SetPressedImage(HICON image) = 0;
  virtual void SetToolTip(const std::string& tool_tip) = 0;
  virtual void ShowBalloon(const BalloonOptions& options) = 0;
  virtual void HideBalloon() = 0;
  virtual void Focus() = 0;
  // A position of (0, 0) means at the pointer; an empty `menu` means the
  // icon's own menu.
  virtual void ShowContextMenu(const gfx::Point& position,
                               base::WeakPtr<AppMenuModel> menu) = 0;
  virtual void CancelContextMenu() = 0;
  // Not owned; null clears it.
  virtual void SetContextMenu(AppMenuModel* menu) = 0;
  virtual gfx::Rect GetBounds();

  void AddObserver(PlatformTrayIconObserver* observer);
  void RemoveObserver(PlatformTrayIconObserver* observer);

  void NotifyClicked(const gfx::Rect& bounds,
                     const gfx::Point& position,
                     int modifiers);
  void NotifyDoubleClicked(const gfx::Rect& bounds, int modifiers);
  void NotifyMiddleClicked(const gfx::Rect& bounds, int modifiers);
  void NotifyBalloonShown();
  void NotifyBalloonClicked();
  void NotifyBalloonClosed();
  void NotifyRightClicked(const gfx::Rect& bounds, int modifiers);
  void NotifyPointerEntered(const gfx::Point& position, int modifiers);
  void NotifyPointerLeft(const gfx::Point& position, int modifiers);
  void NotifyMouseMoved(const gfx::Point& position, int modifiers);

 private:
  base::ObserverList<PlatformTrayIconObserver> observers_;
};

}  // namespace vireo

#endif  // SRC_WIN_TRAY_PLATFORM_TRAY_ICON_H_
