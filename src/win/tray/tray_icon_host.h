#ifndef SRC_WIN_TRAY_TRAY_ICON_HOST_H_
#define SRC_WIN_TRAY_TRAY_ICON_HOST_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/timer/timer.h"
#include "platform/win/window_class.h"
#include "src/win/tray/platform_tray_icon.h"

namespace vireo {

class TrayIconEntry;

// The callback message of every icon: the shell sends it with the icon's id
// and the mouse or balloon message.
inline constexpr UINT kTrayIconMessage = 0x8001;

// Tells when the pointer comes onto an icon and when it leaves it: each
// mouse move over an icon starts tracking it, and a poll every 250 ms ends
// the tracking once the pointer is off the icon.
class TrayMouseTracker {
 public:
  TrayMouseTracker();
  TrayMouseTracker(const TrayMouseTracker&) = delete;
  TrayMouseTracker& operator=(const TrayMouseTracker&) = delete;
  ~TrayMouseTracker();

  void OnMouseMove(TrayIconEntry* entry);
  // Posts the pointer-left notice to the hovered icon and forgets it.
  void EndTracking();
  TrayIconEntry* hovered() const { return hovered_.get(); }

 private:
  void Poll();

  base::RepeatingTimer timer_;
  base::WeakPtr<TrayIconEntry> hovered_;
};

// Behind every notification-area icon of the process: a hidden window that
// receives the shell's callback messages, the ids of the icons, their
// re-adding when the taskbar is re-created, and hover tracking. Messages
// become tasks posted to the icons, so icons notify after the window
// procedure has returned. UI thread only.
class TrayIconHost {
 public:
  TrayIconHost();
  TrayIconHost(const TrayIconHost&) = delete;
  TrayIconHost& operator=(const TrayIconHost&) = delete;
  // Icons still listed are detached, not deleted: their trays own them.
  ~TrayIconHost();

  // A new icon, owned by the caller. `identity` is a GUID text, braces
  // allowed; one that does not parse leaves the icon without identity.
  std::unique_ptr<TrayIconEntry> AddIcon(
      const std::optional<std::string>& identity);
  // Called by the icon's destructor.
  void RemoveIcon(TrayIconEntry* entry);

  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window() const { return window_; }
  const std::vector<TrayIconEntry*>& icons() const { return icons_; }

 private:
  static LRESULT WindowProc(HWND hwnd,
                            UINT message,
                            WPARAM wparam,
                            LPARAM lparam);

  int next_id_ = 1;
  std::vector<TrayIconEntry*> icons_;  // Not owned, in creation order.
  ATOM atom_ = 0;
  HINSTANCE instance_ = nullptr;
  HWND window_ = nullptr;
  UINT taskbar_created_message_ = 0;
  std::unique_ptr<TrayMouseTracker> tracker_;
};

// The modifier flags of the keys held down now.
int GetTrayModifierFlags();

// The platform's icon factory: the process's host is made on first use.
std::unique_ptr<PlatformTrayIcon> CreateTrayIcon(
    const std::optional<std::string>& identity);

}  // namespace vireo

#endif  // SRC_WIN_TRAY_TRAY_ICON_HOST_H_
