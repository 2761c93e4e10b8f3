#ifndef PLATFORM_UI_GFX_FONT_RENDER_PARAMS_H_
#define PLATFORM_UI_GFX_FONT_RENDER_PARAMS_H_

#include <cstdint>

struct _FcConfig;

namespace gfx {

// How text is drawn: the system's font settings.
struct FontRenderParams {
  enum class Hinting : int32_t { kNone = 0, kSlight, kMedium, kFull };
  // The order of a display's colour stripes, for subpixel text; none:
  // greyscale only.
  enum class SubpixelRendering : int32_t {
    kNone = 0,
    kRgb,
    kBgr,
    kVrgb,
    kVbgr,
  };

  bool antialiasing = true;
  bool subpixel_positioning = false;
  bool autohinter = false;
  bool use_bitmaps = false;
  Hinting hinting = Hinting::kMedium;
  SubpixelRendering subpixel_rendering = SubpixelRendering::kNone;

  friend bool operator==(const FontRenderParams&,
                         const FontRenderParams&) = default;
};

// The settings fontconfig gives the default face under `config` (null:
// the current configuration). Values the configuration leaves open keep
// the defaults above.
FontRenderParams QueryFontRenderParams(_FcConfig* config);

// The current configuration's settings, read once per process.
const FontRenderParams& GetDefaultFontRenderParams();

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_FONT_RENDER_PARAMS_H_
