#ifndef SRC_WIN_BADGE_OVERLAY_H_
#define SRC_WIN_BADGE_OVERLAY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/windows_types.h"

class SkBitmap;

namespace vireo {

inline constexpr uint32_t kBadgeCircleColor = 0xFF26252D;
inline constexpr uint32_t kBadgeTextColor = 0xFFFFFFFF;
// The largest ink bounds the badge text may have, a little under the
// circle's diameter.
inline constexpr float kBadgeTextLimit = 13.0f;

// The badge text of `count`: a bullet without a count, the localized
// saturated text for 100 and more, else the localized number (negative
// ones included). UI thread.
std::string FormatBadgeCount(std::optional<int32_t> count);

// `text` in white, centred on a filled dark circle of 16 x 16 pixels, at the
// largest size from 24 down to 7 whose ink fits the limit (7 when none
// does).
SkBitmap DrawBadgeOverlay(const std::string& text);

// Shows the badge of `count` on each window's taskbar button: a bullet
// without a count, none for 0; failures keep a window's old overlay.
void ShowTaskbarBadge(std::optional<int32_t> count,
                      const std::vector<HWND>& windows);

}  // namespace vireo

#endif  // SRC_WIN_BADGE_OVERLAY_H_
