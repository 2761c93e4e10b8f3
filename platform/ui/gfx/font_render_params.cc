/*
 * Asks fontconfig which face an empty pattern resolves to and translates that face's settings into
 * a FontRenderParams. Each setting starts from a default and is overwritten only when fontconfig
 * supplies a value. Subpixel positioning is not queried, so it keeps the struct's default.
 */
#include "platform/ui/gfx/font_render_params.h"

#include <fontconfig/fontconfig.h>

namespace gfx {
namespace {

// Leaves `out` untouched unless the pattern holds a boolean under `key`, so the caller's initial
// value acts as the default.
void ReadBool(FcPattern* pattern, const char* key, bool* out) {
  FcBool value;
  if (FcPatternGetBool(pattern, key, 0, &value) == FcResultMatch) {
    *out = value != FcFalse;
  }
}

}  // namespace

FontRenderParams QueryFontRenderParams(FcConfig* config) {
  FontRenderParams params;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) {
    return params;
  }
  // Both substitutions must run before FcFontMatch: the first applies the configuration's rules,
  // the second fills in what is still unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  // The face the default pattern picks carries the font-level settings;
  // without any face the pattern's own.
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPattern* source = match ? match : pattern;
  ReadBool(source, FC_ANTIALIAS, &params.antialiasing);
  ReadBool(source, FC_AUTOHINT, &params.autohinter);
  ReadBool(source, FC_EMBEDDED_BITMAP, &params.use_bitmaps);
  bool hinting = true;
  ReadBool(source, FC_HINTING, &hinting);
  int style = FC_HINT_MEDIUM;
  FcPatternGetInteger(source, FC_HINT_STYLE, 0, &style);
  // Disabled hinting outranks the style: hinting false with FC_HINT_FULL still gives kNone. A
  // missing or unrecognised style ends as kMedium.
  if (!hinting || style == FC_HINT_NONE) {
    params.hinting = FontRenderParams::Hinting::kNone;
  } else if (style == FC_HINT_SLIGHT) {
    params.hinting = FontRenderParams::Hinting::kSlight;
  } else if (style == FC_HINT_FULL) {
    params.hinting = FontRenderParams::Hinting::kFull;
  } else {
    params.hinting = FontRenderParams::Hinting::kMedium;
  }
  int rgba = FC_RGBA_UNKNOWN;
  FcPatternGetInteger(source, FC_RGBA, 0, &rgba);
  switch (rgba) {
    case FC_RGBA_RGB:
      params.subpixel_rendering = FontRenderParams::SubpixelRendering::kRgb;
      break;
    case FC_RGBA_BGR:
      params.subpixel_rendering = FontRenderParams::SubpixelRendering::kBgr;
      break;
    case FC_RGBA_VRGB:
      params.subpixel_rendering = FontRenderParams::SubpixelRendering::kVrgb;
      break;
    case FC_RGBA_VBGR:
      params.subpixel_rendering = FontRenderParams::SubpixelRendering::kVbgr;
      break;
    default:
      params.subpixel_rendering = FontRenderParams::SubpixelRendering::kNone;
      break;
  }
  // Stripes mean nothing to text that is not smoothed.
  if (!params.antialiasing) {
    params.subpixel_rendering = FontRenderParams::SubpixelRendering::kNone;
  }
  // Both patterns are owned here and released only after the last read through `source`, which
  // aliases one of them.
  if (match) {
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return params;
}

const FontRenderParams& GetDefaultFontRenderParams() {
  // Initialised on first use, thread-safely; later configuration changes are not picked up.
  static const FontRenderParams params = QueryFontRenderParams(nullptr);
  return params;
}

}  // namespace gfx
