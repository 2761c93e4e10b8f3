#ifndef SRC_WIN_TASKBAR_BUTTON_HOST_H_
#define SRC_WIN_TASKBAR_BUTTON_HOST_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/win/window_world.h"
#include "src/win/thumbnail_toolbar_button.h"

class ITaskbarList3;
class SkBitmap;

namespace vireo {

// The mode of the taskbar progress indicator; any other value is normal.
enum class TaskbarProgressMode : int32_t {
  kNone = 0,
  kIndeterminate = 1,
  kError = 2,
  kPaused = 3,
  kNormal = 4,
};

// Drives a window's taskbar button through the shell's taskbar list: the
// thumbnail toolbar (always seven slots, the unused ones hidden), the
// progress indicator, the overlay icon, the thumbnail clip and tooltip.
// Each host window owns one; the application lifecycle owns one more for the
// badge of every window. Every operation answers false on failure. Lives on
// the UI thread.
class TaskbarButtonHost {
 public:
  static constexpr size_t kMaxButtons = 7;
  static constexpr int32_t kFirstCommandId = 40001;
  static constexpr int kOverlaySize = 16;
  static constexpr size_t kMaxTooltipUnits = 259;

  TaskbarButtonHost();
  TaskbarButtonHost(const TaskbarButtonHost&) = delete;
  TaskbarButtonHost& operator=(const TaskbarButtonHost&) = delete;
  virtual ~TaskbarButtonHost();

  // Replaces the thumbnail toolbar. False for more than seven buttons, an
  // unknown flag word (the buttons and callbacks stay as they were), a
  // taskbar that cannot be reached or a refused call.
  bool SetThumbarButtons(HWND window,
                         const std::vector<ThumbnailToolbarButton>& buttons);
  // Sends the remembered buttons anew once the shell re-created the
  // window's taskbar button; nothing when none were ever added.
  void RestoreThumbarButtons(HWND window);
  // Runs the click callback of `id`; false when no button has that id.
  bool HandleThumbarButtonEvent(int32_t id);
  bool SetProgressBar(HWND window, double progress, TaskbarProgressMode mode);
  // An empty bitmap clears the overlay; any other is scaled to 16 pixels
  // wide, centred vertically and clipped to a circle.
  bool SetOverlayIcon(HWND window,
                      const SkBitmap& bitmap,
                      const std::string& description);
  // `clip` in device-independent pixels of the window, shown in physical
  // ones; a clip without width or height clears it.
  bool SetThumbnailClip(HWND window, const gfx::Rect& clip);
  bool SetThumbnailToolTip(HWND window, const std::string& tooltip);
  // The next send adds the buttons again (the window's taskbar button goes
  // away when the window hides).
  void ForgetButtonsAdded() { buttons_added_ = false; }
  // Drops the remembered buttons and their callbacks, for a window that is
  // gone.
  void ForgetButtons();

  bool buttons_added() const { return buttons_added_; }

 private:
  // Creates and initialises the taskbar list when there is none yet.
  bool EnsureTaskbar();

  std::map<int32_t, base::RepeatingClosure> callbacks_;
  std::vector<ThumbnailToolbarButton> buttons_;
  ITaskbarList3* taskbar_ = nullptr;  // Owned; released in the destructor.
  bool buttons_added_ = false;
};

// Cuts `text` to at most `max_units` UTF-16 code units without splitting a
// surrogate pair.
std::u16string CutToUnits(std::u16string text, size_t max_units);

}  // namespace vireo

#endif  // SRC_WIN_TASKBAR_BUTTON_HOST_H_
