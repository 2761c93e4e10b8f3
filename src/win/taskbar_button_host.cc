/*
 * Drives a window's taskbar button through ITaskbarList3: thumbnail toolbar, progress, overlay
 * icon, thumbnail clip and tooltip. The interface is created on first need and shared by these
 * calls. Toolbar buttons are sent as a fixed set of records, and their click callbacks are kept by
 * command id, where a later button event looks them up. The last buttons sent are also kept, so
 * they can be added again.
 */
#include "src/win/taskbar_button_host.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/skia/image_operations.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/skia/sk_canvas.h"
#include "platform/ui/display/win/screen_win.h"
#include "platform/ui/gfx/icon_util.h"
#include "platform/win/taskbar_list3.h"
#include "src/win/win_names.h"

namespace vireo {

namespace {

// The bit of one flag word; false for a word that names no flag.
bool FlagOfWord(const std::string& word, DWORD* flag) {
  static constexpr std::pair<std::string_view, DWORD> kWords[] = {
      {win_names::kThumbnailDisabledFlag, THBF_DISABLED},
      {win_names::kThumbnailDismissOnClickFlag, THBF_DISMISSONCLICK},
      {win_names::kThumbnailNoBackgroundFlag, THBF_NOBACKGROUND},
      {win_names::kThumbnailNonInteractiveFlag, THBF_NONINTERACTIVE},
      {win_names::kThumbnailHiddenFlag, THBF_HIDDEN},
  };
  for (const auto& [text, bit] : kWords) {
    if (word == text) {
      *flag = bit;
      return true;
    }
  }
  // `flag` is left untouched here, so callers must check the result before using it.
  return false;
}

// Icons made for one send, destroyed when it ends whatever its outcome.
class ScopedIcons {
 public:
  ScopedIcons() { icons_.fill(nullptr); }
  ScopedIcons(const ScopedIcons&) = delete;
  ScopedIcons& operator=(const ScopedIcons&) = delete;
  ~ScopedIcons() {
    for (HICON icon : icons_) {
      if (icon) {
        DestroyIcon(icon);
      }
    }
  }
  // Takes ownership. A slot may be filled only once, since an icon already in it would not be
  // destroyed.
  HICON Set(size_t index, HICON icon) { return icons_[index] = icon; }

 private:
  std::array<HICON, TaskbarButtonHost::kMaxButtons> icons_;
};

// Converting a float outside int's range is undefined, so both ends are clamped first. The maximum
// as a float rounds up to 2147483648, which is why the test is >= and not >.
int SaturatedInt(float value) {
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= static_cast<float>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (value <= static_cast<float>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(value);
}

// A circle as wide as the overlay, built on first use and then reused.
const SkPath& OverlayClip() {
  static const SkPath clip = [] {
    SkPath path;
    path.addOval(SkRect::MakeWH(TaskbarButtonHost::kOverlaySize,
                                TaskbarButtonHost::kOverlaySize));
    return path;
  }();
  return clip;
}

// The 16 x 16 overlay of `bitmap`, or an empty bitmap when it cannot be
// made.
SkBitmap MakeOverlay(const SkBitmap& bitmap) {
  constexpr int kSize = TaskbarButtonHost::kOverlaySize;
  // Scales to the full width and keeps the proportions: a 64 x 32 bitmap becomes 16 x 8, a 32 x 64
  // one 16 x 32.
  const int height = SaturatedInt(std::ceil(
      static_cast<float>(kSize) * static_cast<float>(bitmap.height()) /
      static_cast<float>(bitmap.width())));
  const SkBitmap resized = skia::ImageOperations::Resize(
      bitmap, skia::ImageOperations::RESIZE_BETTER, kSize, height);
  SkBitmap overlay;
  if (!overlay.tryAllocN32Pixels(kSize, kSize)) {
    return SkBitmap();
  }
  SkCanvas canvas(overlay);
  canvas.clear(SK_ColorTRANSPARENT);
  canvas.clipPath(OverlayClip(), SkClipOp::kIntersect, true);
  // Centres the image vertically. A height of 8 gives y = 4; a height of 32 gives y = -8, so the
  // middle 16 rows show and the rest falls outside.
  const int y = static_cast<int>(std::ceil((kSize - height) * 0.5));
  canvas.drawImage(resized, 0, static_cast<float>(y));
  return overlay;
}

}  // namespace

// Cuts to at most `max_units` UTF-16 units without splitting a pair. With a limit of 3, two
// letters followed by a surrogate pair are cut to the two letters alone.
std::u16string CutToUnits(std::u16string text, size_t max_units) {
  if (text.size() <= max_units) {
    return text;
  }
  size_t size = max_units;
  // A high surrogate at the cut would lose its partner.
  if (size > 0 && text[size - 1] >= 0xD800 && text[size - 1] <= 0xDBFF) {
    --size;
  }
  text.resize(size);
  return text;
}

TaskbarButtonHost::TaskbarButtonHost() = default;

TaskbarButtonHost::~TaskbarButtonHost() {
  if (taskbar_) {
    taskbar_->Release();
  }
}

bool TaskbarButtonHost::EnsureTaskbar() {
  if (taskbar_) {
    return true;
  }
  ITaskbarList3* taskbar = nullptr;
  if (FAILED(CreateTaskbarList3(&taskbar)) || !taskbar) {
    return false;
  }
  // HrInit must succeed before other methods are used. `taskbar_` is set only after that, so a
  // failed attempt is made afresh on the next call.
  if (FAILED(taskbar->HrInit())) {
    taskbar->Release();
    return false;
  }
  taskbar_ = taskbar;
  return true;
}

// The taskbar takes a window's toolbar buttons once and can later only update or hide them. So the
// full kMaxButtons records are sent each time, with the unused ones hidden, which leaves room for
// more buttons later.
bool TaskbarButtonHost::SetThumbarButtons(
    HWND window,
    const std::vector<ThumbnailToolbarButton>& buttons) {
  if (buttons.size() > kMaxButtons || !EnsureTaskbar()) {
    return false;
  }
  std::array<THUMBBUTTON, kMaxButtons> records{};
  // Lives until the function returns, so the handles stay valid during the taskbar call and are
  // also freed when a bad flag word ends the loop early.
  ScopedIcons icons;
  std::map<int32_t, base::RepeatingClosure> callbacks;
  for (size_t i = 0; i < kMaxButtons; ++i) {
    THUMBBUTTON& record = records[i];
    record.iId = static_cast<UINT>(kFirstCommandId + static_cast<int32_t>(i));
    record.dwMask = THB_FLAGS;
    if (i >= buttons.size()) {
      record.dwFlags = THBF_HIDDEN;
      continue;
    }
    const ThumbnailToolbarButton& button = buttons[i];
    record.dwFlags = THBF_ENABLED;
    for (const std::string& word : button.flags) {
      DWORD flag = 0;
      if (!FlagOfWord(word, &flag)) {
        // The buttons shown keep their callbacks.
        return false;
      }
      record.dwFlags |= flag;
    }
    if (!button.icon.IsEmpty()) {
      record.hIcon = icons.Set(
          i, IconUtil::CreateHICONFromSkBitmap(button.icon.AsBitmap()));
      record.dwMask |= THB_ICON;
    }
    if (!button.tooltip.empty()) {
      record.dwMask |= THB_TOOLTIP;
      // kMaxTooltipUnits must stay below the 260 units of szTip, because the terminator is written
      // right after the text.
      const std::u16string tip =
          CutToUnits(base::UTF8ToUTF16(button.tooltip), kMaxTooltipUnits);
      std::copy(tip.begin(), tip.end(), record.szTip);
      record.szTip[tip.size()] = 0;
    }
    // A button without a click callback gets an entry too, so its event still counts as handled.
    // Hidden filler records get none.
    callbacks[record.iId] = button.click;
  }
  // Replaced only now, when the flag words of all buttons have been accepted.
  callbacks_ = std::move(callbacks);
  const HRESULT result =
      buttons_added_
          ? taskbar_->ThumbBarUpdateButtons(window, kMaxButtons, records.data())
          : taskbar_->ThumbBarAddButtons(window, kMaxButtons, records.data());
  buttons_added_ = true;
  // RestoreThumbarButtons passes `buttons_` itself, which needs no copy.
  if (&buttons != &buttons_) {
    buttons_ = buttons;
  }
  return SUCCEEDED(result);
}

void TaskbarButtonHost::RestoreThumbarButtons(HWND window) {
  if (!buttons_added_) {
    return;
  }
  // Makes SetThumbarButtons add the buttons instead of updating them, as a taskbar button that has
  // no toolbar yet requires.
  buttons_added_ = false;
  SetThumbarButtons(window, buttons_);
}

void TaskbarButtonHost::ForgetButtons() {
  callbacks_.clear();
  buttons_.clear();
  buttons_added_ = false;
}

// False means that the id belongs to no current button, so the caller can treat the command as not
// handled here.
bool TaskbarButtonHost::HandleThumbarButtonEvent(int32_t id) {
  auto it = callbacks_.find(id);
  if (it == callbacks_.end()) {
    return false;
  }
  // A copy: the callback may replace the buttons.
  const base::RepeatingClosure callback = it->second;
  if (callback) {
    callback.Run();
  }
  return true;
}

bool TaskbarButtonHost::SetProgressBar(HWND window,
                                       double progress,
                                       TaskbarProgressMode mode) {
  if (!EnsureTaskbar()) {
    return false;
  }
  // Tested first, so a progress above 1 shows as indeterminate in any mode, even kNone. NaN fails
  // this comparison and is caught by the next test.
  if (progress > 1.0 || mode == TaskbarProgressMode::kIndeterminate) {
    return SUCCEEDED(taskbar_->SetProgressState(window, TBPF_INDETERMINATE));
  }
  // A progress that is no number shows none.
  if (progress < 0 || std::isnan(progress) ||
      mode == TaskbarProgressMode::kNone) {
    return SUCCEEDED(taskbar_->SetProgressState(window, TBPF_NOPROGRESS));
  }
  int state = TBPF_NORMAL;
  if (mode == TaskbarProgressMode::kError) {
    state = TBPF_ERROR;
  } else if (mode == TaskbarProgressMode::kPaused) {
    state = TBPF_PAUSED;
  }
  if (FAILED(taskbar_->SetProgressState(window, state))) {
    return false;
  }
  // Progress is now within 0 to 1, so the conversion to unsigned is valid. The fraction is
  // dropped: 0.999 gives 99 of 100.
  const auto completed = static_cast<int32_t>(progress * 100);
  return SUCCEEDED(taskbar_->SetProgressValue(
      window, static_cast<uint64_t>(completed), 100));
}

bool TaskbarButtonHost::SetOverlayIcon(HWND window,
                                       const SkBitmap& bitmap,
                                       const std::string& description) {
  if (!EnsureTaskbar()) {
    return false;
  }
  // A bitmap that draws nothing leaves this null, which removes the current overlay.
  HICON icon = nullptr;
  if (!bitmap.drawsNothing()) {
    icon = IconUtil::CreateHICONFromSkBitmap(MakeOverlay(bitmap));
    if (!icon) {
      return false;
    }
  }
  const std::u16string text = base::UTF8ToUTF16(description);
  const HRESULT result = taskbar_->SetOverlayIcon(window, icon, text.c_str());
  if (icon) {
    // The handle still belongs to this function after the call, whether or not it succeeded.
    DestroyIcon(icon);
  }
  return SUCCEEDED(result);
}

bool TaskbarButtonHost::SetThumbnailClip(HWND window, const gfx::Rect& clip) {
  if (!EnsureTaskbar()) {
    return false;
  }
  if (clip.width() == 0 || clip.height() == 0) {
    // A null rectangle brings back the thumbnail of the whole window.
    return SUCCEEDED(taskbar_->SetThumbnailClip(window, nullptr));
  }
  const float scale = display::win::ScreenWin::GetScaleFactorForHWND(window);
  // Scales edges rather than sizes, so areas that touch still touch after rounding. At 1.5, x = 1
  // with width 3 gives the edges 1.5 and 6, rounded to 2 and 6.
  const auto scaled = [scale](int value) {
    return static_cast<LONG>(std::lround(value * static_cast<double>(scale)));
  };
  const RECT rect = {scaled(clip.x()), scaled(clip.y()), scaled(clip.right()),
                     scaled(clip.bottom())};
  return SUCCEEDED(taskbar_->SetThumbnailClip(window, &rect));
}

bool TaskbarButtonHost::SetThumbnailToolTip(HWND window,
                                            const std::string& tooltip) {
  if (!EnsureTaskbar()) {
    return false;
  }
  const std::u16string text = base::UTF8ToUTF16(tooltip);
  return SUCCEEDED(taskbar_->SetThumbnailTooltip(window, text.c_str()));
}

}  // namespace vireo
