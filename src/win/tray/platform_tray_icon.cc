/*
 * Holds the observer list of an icon and turns each Notify call into one virtual call per
 * registered observer. The calls run synchronously on the caller's stack, so an observer may have
 * destroyed the icon by the time a Notify method returns, and a caller must not count on the icon
 * after that. Bounds, positions and modifier flags pass through unchanged; the platform's subclass
 * works them out beforehand.
 */
#include "src/win/tray/platform_tray_icon.h"

namespace vireo {

PlatformTrayIcon::PlatformTrayIcon() = default;
PlatformTrayIcon::~PlatformTrayIcon() = default;

// An empty rectangle contains no point, so a hover test against this default fails; TrayIconEntry
// overrides it with the shell's answer.
gfx::Rect PlatformTrayIcon::GetBounds() {
  return gfx::Rect();
}

// The list does not own the observer, which has to be removed before it is destroyed.
void PlatformTrayIcon::AddObserver(PlatformTrayIconObserver* observer) {
  observers_.AddObserver(observer);
}

void PlatformTrayIcon::RemoveObserver(PlatformTrayIconObserver* observer) {
  observers_.RemoveObserver(observer);
}

// The list ends walks in progress when it goes with the icon, so each loop
// stops at once if an observer destroys the icon.
void PlatformTrayIcon::NotifyClicked(const gfx::Rect& bounds,
                                     const gfx::Point& position,
                                     int modifiers) {
  for (PlatformTrayIconObserver& observer : observers_) {
    observer.OnClicked(bounds, position, modifiers);
  }
}

void PlatformTrayIcon::NotifyDoubleClicked(const gfx::Rect& bounds,
                                           int modifiers) {
  for (PlatformTrayIconObserver& observer : observers_) {
    observer.OnDoubleClicked(bounds, modifiers);
  }
}

void PlatformTrayIcon::NotifyMiddleClicked(const gfx::Rect& bounds,
                                           int modifiers) {
  for (PlatformTrayIconObserver& observer : observers_) {
    observer.OnMiddleClicked(bounds, modifiers);
  }
}

// The balloon notifications need no bounds or pointer position, so the host posts them straight to
// these methods, without a task method of TrayIconEntry in between.
void PlatformTrayIcon::NotifyBalloonShown() {
  for (PlatformTrayIconObserver& observer : observers_) {
    observer.OnBalloonShown();
  }
}

void PlatformTrayIcon::NotifyBalloonClicked() {
  for (PlatformTrayIconObserver& observer : observers_) {
    observer.OnBalloonClicked();
  }
}

void PlatformTrayIcon::NotifyBalloonClosed() {
  for (PlatformTrayIconObserver& observer : observers_) {
    observer.OnBalloonClosed();
  }
}

void PlatformTrayIcon::NotifyRightClicked(const gfx::Rect& bounds,
                                          int modifiers) {
  for (PlatformTrayIconObserver& observer : observers_) {
    observer.OnRightClicked(bounds, modifiers);
  }
}

void PlatformTrayIcon::NotifyPointerEntered(const gfx::Point& position,
                                            int modifiers) {
  for (PlatformTrayIconObserver& observer : observers_) {
    observer.OnPointerEntered(position, modifiers);
  }
}

// TrayIconEntry passes the pointer's position at the time the notice runs, which is normally
// already outside the icon.
void PlatformTrayIcon::NotifyPointerLeft(const gfx::Point& position,
                                         int modifiers) {
  for (PlatformTrayIconObserver& observer : observers_) {
    observer.OnPointerLeft(position, modifiers);
  }
}

void PlatformTrayIcon::NotifyMouseMoved(const gfx::Point& position,
                                        int modifiers) {
  for (PlatformTrayIconObserver& observer : observers_) {
    observer.OnMouseMoved(position, modifiers);
  }
}

}  // namespace vireo
