/*
 * Turns a numeric colour id into a CSS property name and a light or dark palette colour by
 * arithmetic, with no stored entry per id. PlaceOf splits an id into family, step and prefix, and
 * both ColorIdName and PaletteColor start from it, so a name and its colour stay in step. The two
 * text functions at the end format a finished colour and do not depend on the ids.
 */
#include "platform/ui/color/color_id_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace ui {
namespace {

// The order of the families is part of the id mapping: moving an entry changes the name and colour
// of existing ids.
struct Family {
  std::string_view name;
  float hue;         // Degrees.
  float saturation;  // 0 to 1.
};

// One generated table: each set walks these families, a run of steps each.
constexpr std::array<Family, 22> kFamilies = {{
    {"background", 220, 0.10f}, {"foreground", 220, 0.08f},
    {"surface", 220, 0.12f},    {"text", 215, 0.10f},
    {"border", 210, 0.08f},     {"divider", 210, 0.06f},
    {"icon", 215, 0.12f},       {"accent", 217, 0.90f},
    {"link", 225, 0.80f},       {"focus", 210, 0.95f},
    {"selection", 205, 0.70f},  {"error", 4, 0.80f},
    {"warning", 38, 0.90f},     {"success", 140, 0.60f},
    {"info", 195, 0.70f},       {"menu", 220, 0.06f},
    {"toolbar", 220, 0.09f},    {"tab", 220, 0.11f},
    {"button", 215, 0.30f},     {"input", 215, 0.05f},
    {"scrollbar", 220, 0.04f},  {"tooltip", 220, 0.15f},
}};
constexpr int kUiSteps = 26;
constexpr int kChromeSteps = 37;
// These keep index / steps inside kFamilies. A 23rd family would need 598 ui ids, which runs past
// kChromeColorIdsBegin (579).
static_assert(kFamilies.size() * kUiSteps == kUiColorIdsEnd - kUiColorIdsBegin);
static_assert(kFamilies.size() * kChromeSteps ==
              kChromeColorIdsEnd - kChromeColorIdsBegin);

struct Place {
  const Family* family = nullptr;
  int step = 0;
  int steps = 0;
  std::string_view prefix;
};

// Id 30 gives index 30, so family 30 / 26 = 1 (foreground), step 4, named
// "--sys-color-foreground-4".
Place PlaceOf(ColorId id) {
  if (id >= kUiColorIdsBegin && id < kUiColorIdsEnd) {
    const int index = id - kUiColorIdsBegin;
    return {&kFamilies[index / kUiSteps], index % kUiSteps, kUiSteps, "sys"};
  }
  if (id >= kChromeColorIdsBegin && id < kChromeColorIdsEnd) {
    const int index = id - kChromeColorIdsBegin;
    return {&kFamilies[index / kChromeSteps], index % kChromeSteps,
            kChromeSteps, "app"};
  }
  // Ids 572 to 578 and those outside both sets end here; the null family is what callers test.
  return {};
}

// Clamping comes first because float rounding in r + m can stray slightly outside 0 to 1.
uint8_t Channel(float value) {
  return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

SkColor FromHsl(float hue, float saturation, float lightness) {
  const float chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
  // Sector of the colour wheel, 60 degrees each: hue 220 gives 3.67, so blue takes chroma and
  // green x. Expects a hue of 0 or more, as fmod keeps the sign.
  const float h = std::fmod(hue, 360.0f) / 60.0f;
  const float x = chroma * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
  float r = 0, g = 0, b = 0;
  if (h < 1) {
    r = chroma, g = x;
  } else if (h < 2) {
    r = x, g = chroma;
  } else if (h < 3) {
    g = chroma, b = x;
  } else if (h < 4) {
    g = x, b = chroma;
  } else if (h < 5) {
    r = x, b = chroma;
  } else {
    r = chroma, b = x;
  }
  // Lifts all channels equally so that the largest and smallest average to the lightness.
  const float m = lightness - chroma / 2;
  return SkColor{0xFF000000} | SkColor{Channel(r + m)} << 16 |
         SkColor{Channel(g + m)} << 8 | Channel(b + m);
}

}  // namespace

std::string ColorIdName(ColorId id) {
  const Place place = PlaceOf(id);
  if (!place.family) {
    return std::string();
  }
  return "--" + std::string(place.prefix) + "-color-" +
         std::string(place.family->name) + "-" + std::to_string(place.step);
}

SkColor PaletteColor(ColorId id, bool dark) {
  const Place place = PlaceOf(id);
  if (!place.family) {
    return ColorProvider::kPlaceholderColor;
  }
  // Lightness from 97% down to 8% across the family's steps.
  const float t = static_cast<float>(place.step) / (place.steps - 1);
  const float light = 0.97f - 0.89f * t;
  // Dark mirrors the range: step 0 is 0.97 light and 0.08 dark, the last step the reverse.
  return FromHsl(place.family->hue, place.family->saturation,
                 dark ? 1.05f - light : light);
}

std::string SkColorToCssText(SkColor color) {
  char text[40];
  if (SkColorGetA(color) == 0xFF) {
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", SkColorGetR(color),
                  SkColorGetG(color), SkColorGetB(color));
  } else {
    // Alpha 128 prints as 0.502.
    std::snprintf(text, sizeof(text), "rgb(%u %u %u / %.3g)",
                  SkColorGetR(color), SkColorGetG(color), SkColorGetB(color),
                  SkColorGetA(color) / 255.0);
  }
  return text;
}

// Alpha is dropped.
std::string SkColorToRgbText(SkColor color) {
  char text[24];
  std::snprintf(text, sizeof(text), "%u, %u, %u", SkColorGetR(color),
                SkColorGetG(color), SkColorGetB(color));
  return text;
}

}  // namespace ui
