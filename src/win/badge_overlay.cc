/*
 * Turns a badge count into a small overlay icon with a localized description and puts it on the
 * taskbar buttons of the given windows. The count first becomes text, the text is drawn into a
 * bitmap, and the bitmap goes with the description to one shared taskbar host. A missing count and
 * a count of zero are different cases: the first shows a bullet, the second passes an empty
 * bitmap.
 */
#include "src/win/badge_overlay.h"

#include "platform/base/i18n/number_formatting.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/skia/sk_canvas.h"
#include "platform/ui/base/l10n/l10n_util.h"
#include "src/common/product_strings.h"
#include "src/win/taskbar_button_host.h"

namespace vireo {

std::string FormatBadgeCount(std::optional<int32_t> count) {
  if (!count) {
    // The UTF-8 bytes of U+2022, the bullet character.
    return "\xE2\x80\xA2";
  }
  // 99 still shows as a plain number; 100 is the first count that gets the saturated text, which
  // is built around the number 99.
  if (*count >= 100) {
    return base::UTF16ToUTF8(l10n_util::GetStringFUTF16(
        kBadgeSaturatedText, base::FormatNumber(99)));
  }
  return base::UTF16ToUTF8(base::FormatNumber(*count));
}

SkBitmap DrawBadgeOverlay(const std::string& text) {
  constexpr int kSize = 16;
  SkBitmap bitmap;
  // Without pixels the canvas would have nothing to draw on, so the empty bitmap is returned as it
  // is.
  if (!bitmap.tryAllocN32Pixels(kSize, kSize)) {
    return bitmap;
  }
  SkCanvas canvas(bitmap);
  canvas.clear(SK_ColorTRANSPARENT);
  SkPaint paint;
  paint.setAntiAlias(true);
  paint.setColor(kBadgeCircleColor);
  const float centre = kSize / 2.0f;
  canvas.drawCircle(centre, centre, centre, paint);
  paint.reset();
  paint.setColor(kBadgeTextColor);
  SkFont font;
  SkRect bounds;
  // Stops at the first size whose ink fits in both directions. When none fits, the font keeps the
  // last size tried, 7, and the text is drawn at that size.
  for (int size = 24; size >= 7; --size) {
    font.setSize(static_cast<float>(size));
    font.measureText(text.data(), text.size(), SkTextEncoding::kUTF8, &bounds);
    if (bounds.width() <= kBadgeTextLimit &&
        bounds.height() <= kBadgeTextLimit) {
      break;
    }
  }
  // The ink rarely starts at the drawing origin, so its left and top offsets are taken off as
  // well. With ink 8 wide starting at 1, x is 8 - 4 - 1 = 3, and the ink covers 4 to 12 of the 16
  // pixels.
  canvas.drawString(text, centre - bounds.width() / 2 - bounds.fLeft,
                    centre - bounds.height() / 2 - bounds.fTop, font, paint);
  return bitmap;
}

void ShowTaskbarBadge(std::optional<int32_t> count,
                      const std::vector<HWND>& windows) {
  std::optional<std::string> text;
  std::u16string description;
  if (!count) {
    text = FormatBadgeCount(std::nullopt);
    description = l10n_util::GetStringUTF16(kBadgeMarkDescription);
  } else if (static_cast<uint32_t>(*count) > 99) {
    text = FormatBadgeCount(count);
    description =
        l10n_util::GetPluralStringFUTF16(kBadgeSaturatedDescription, 99);
  } else {
    // Zero leaves the text unset, which selects the empty bitmap below, but the description is
    // still made for it.
    if (*count != 0) {
      text = FormatBadgeCount(count);
    }
    description =
        l10n_util::GetPluralStringFUTF16(kBadgeCountDescription, *count);
  }
  const std::string description_text = base::UTF16ToUTF8(description);
  // One host for the badge's overlays, made on first use.
  static base::NoDestructor<TaskbarButtonHost> taskbar;
  for (HWND window : windows) {
    taskbar->SetOverlayIcon(window, text ? DrawBadgeOverlay(*text) : SkBitmap(),
                            description_text);
  }
}

}  // namespace vireo
