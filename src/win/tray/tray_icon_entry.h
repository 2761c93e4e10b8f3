#ifndef SRC_WIN_TRAY_TRAY_ICON_ENTRY_H_
#define SRC_WIN_TRAY_TRAY_ICON_ENTRY_H_

#include <memory>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/ui/views/controls/menu/menu_runner.h"
#include "platform/win/notification_area.h"
#include "src/win/tray/platform_tray_icon.h"

namespace vireo {

class TrayIconHost;

// One icon in the taskbar's notification area, shown, changed and removed
// through the shell. Made by its host, owned by a tray; receives the clicks
// and pointer moves the host posts to it. UI thread only.
class TrayIconEntry : public PlatformTrayIcon {
 public:
  // Adds the icon, without image or tooltip yet.
  TrayIconEntry(TrayIconHost* host,
                UINT id,
                HWND window,
                UINT message,
                const GUID& identity);
  ~TrayIconEntry() override;

  // PlatformTrayIcon:
  void SetImage(HICON image) override;
  // Pressed images have no look of their own on this platform.
  void SetPressedImage(HICON image) override;
  void SetToolTip(const std::string& tool_tip) override;
  void ShowBalloon(const BalloonOptions& options) override;
  void HideBalloon() override;
  void Focus() override;
  void ShowContextMenu(const gfx::Point& position,
                       base::WeakPtr<AppMenuModel> menu) override;
  void CancelContextMenu() override;
  void SetContextMenu(AppMenuModel* menu) override;
  gfx::Rect GetBounds() override;

  // Tasks the host posts.
  void OnClickTask(int modifiers, bool primary, bool double_click, bool middle);
  void OnMouseMoveTask(int modifiers);
  void OnPointerEnteredTask(int modifiers);
  void OnPointerLeftTask(int modifiers);
  // Adds the icon again after the taskbar was re-created; the tooltip is
  // not sent again.
  void RestoreIcon();
  // The host is going: nothing more to tell it.
  void DetachFromHost() { host_ = nullptr; }

  UINT id() const { return id_; }
  const GUID& identity() const { return identity_; }
  bool has_identity() const { return has_identity_; }
  base::WeakPtr<TrayIconEntry> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  // A record addressing this icon: size, window, id, and its identity when
  // it has one.
  void InitIconData(NOTIFYICONDATAW* data) const;

  TrayIconHost* host_;  // Not owned; null once the host is gone.
  const UINT id_;
  const HWND window_;
  const UINT message_;
  HICON icon_ = nullptr;                // Owned copy.
  AppMenuModel* menu_model_ = nullptr;  // Not owned.
  const GUID identity_;
  const bool has_identity_;
  std::unique_ptr<views::MenuRunner> menu_runner_;
  base::WeakPtrFactory<TrayIconEntry> weak_factory_{this};
};

// Copies at most `capacity` - 1 units of `text` and a terminator into
// `out`, never cutting a surrogate pair in two.
void CopyTruncatedText(const std::u16string& text, WCHAR* out, size_t capacity);

}  // namespace vireo

#endif  // SRC_WIN_TRAY_TRAY_ICON_ENTRY_H_
