#ifndef PLATFORM_WIN_TASKBAR_LIST3_H_
#define PLATFORM_WIN_TASKBAR_LIST3_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/icon.h"
#include "platform/win/window_world.h"

// The shell's taskbar list with thumbnail toolbars, progress, overlay
// icons, thumbnail clips and tooltips. Nothing is shown: every call is
// journalled with copies of what it was given (icon pixels included), and
// each method can be made to fail. UI thread only.

inline constexpr DWORD THB_BITMAP = 0x1;
inline constexpr DWORD THB_ICON = 0x2;
inline constexpr DWORD THB_TOOLTIP = 0x4;
inline constexpr DWORD THB_FLAGS = 0x8;
inline constexpr DWORD THBF_ENABLED = 0x0;
inline constexpr DWORD THBF_DISABLED = 0x1;
inline constexpr DWORD THBF_DISMISSONCLICK = 0x2;
inline constexpr DWORD THBF_NOBACKGROUND = 0x4;
inline constexpr DWORD THBF_HIDDEN = 0x8;
inline constexpr DWORD THBF_NONINTERACTIVE = 0x10;
inline constexpr UINT THBN_CLICKED = 0x1800;

inline constexpr int TBPF_NOPROGRESS = 0x0;
inline constexpr int TBPF_INDETERMINATE = 0x1;
inline constexpr int TBPF_NORMAL = 0x2;
inline constexpr int TBPF_ERROR = 0x4;
inline constexpr int TBPF_PAUSED = 0x8;

struct THUMBBUTTON {
  DWORD dwMask;
  UINT iId;
  UINT iBitmap;
  HICON hIcon;
  WCHAR szTip[260];
  DWORD dwFlags;
};
static_assert(sizeof(THUMBBUTTON) == 552);

class ITaskbarList3 : public ITaskbarList {
 public:
  virtual HRESULT SetProgressValue(HWND hwnd,
                                   uint64_t completed,
                                   uint64_t total) = 0;
  virtual HRESULT SetProgressState(HWND hwnd, int flags) = 0;
  virtual HRESULT ThumbBarAddButtons(HWND hwnd,
                                     UINT count,
                                     const THUMBBUTTON* buttons) = 0;
  virtual HRESULT ThumbBarUpdateButtons(HWND hwnd,
                                        UINT count,
                                        const THUMBBUTTON* buttons) = 0;
  virtual HRESULT SetOverlayIcon(HWND hwnd,
                                 HICON icon,
                                 LPCWSTR description) = 0;
  virtual HRESULT SetThumbnailTooltip(HWND hwnd, LPCWSTR tip) = 0;
  // A null clip shows the whole window.
  virtual HRESULT SetThumbnailClip(HWND hwnd, const RECT* clip) = 0;

 protected:
  ~ITaskbarList3() override = default;
};

// `CoCreateInstance` of the taskbar list class for `ITaskbarList3`; the
// creation fails when the test made it fail.
HRESULT CreateTaskbarList3(ITaskbarList3** out);

namespace win {

enum class TaskbarListMethod {
  kCreate,
  kHrInit,
  kSetProgressValue,
  kSetProgressState,
  kThumbBarAddButtons,
  kThumbBarUpdateButtons,
  kSetOverlayIcon,
  kSetThumbnailTooltip,
  kSetThumbnailClip,
};

// One call of a taskbar list, with copies of its arguments.
struct TaskbarListCall {
  TaskbarListMethod method = TaskbarListMethod::kCreate;
  HWND hwnd = nullptr;
  // Thumbnail buttons, and the pixels of each button's icon.
  std::vector<THUMBBUTTON> buttons;
  std::vector<std::optional<IconPixels>> button_icons;
  int progress_state = 0;
  uint64_t completed = 0;
  uint64_t total = 0;
  // The overlay's pixels; none for a null icon.
  std::optional<IconPixels> overlay;
  // The overlay's description or the tooltip.
  std::u16string text;
  bool has_text = false;
  std::optional<RECT> clip;
};

#if defined(VIREO_TESTING)
const std::vector<TaskbarListCall>& TaskbarListJournalForTesting();
void ClearTaskbarListJournalForTesting();
// Every later call of `method` answers `result` (S_OK restores success).
void SetTaskbarListResultForTesting(TaskbarListMethod method, HRESULT result);
// Taskbar lists made and not yet released.
int LiveTaskbarListCountForTesting();
// Forgets the journal and the failures.
void ResetTaskbarListForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_TASKBAR_LIST3_H_
