/*
 * Measures text with the system's default sans-serif face and picks a family name from a
 * comma-separated list. The metric methods pass a size and weight to one process-wide cache, which
 * asks fontconfig for a face file, opens it with FreeType and runs the measurement under its lock.
 * Without a usable face they return 0. Picking a family is separate: it compares names with a
 * shared list and loads no face.
 */
#include "platform/ui/gfx/font_list.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/base/strings/string_split.h"

namespace gfx {
namespace {

constexpr int kDefaultFontSize = 12;

std::vector<std::string>& InstalledFonts() {
  static base::NoDestructor<std::vector<std::string>> families;
  return *families;
}

// The face file fontconfig picks for sans-serif at `weight`; empty when
// there is none.
std::string MatchDefaultFace(FontList::Weight weight) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    return std::string();
  }
  std::string file;
  FcPattern* pattern =
      FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(
      pattern, FC_WEIGHT,
      weight == FontList::Weight::kBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  // Both substitutions must run before FcFontMatch: they apply the configuration's rules and fill
  // in the properties still unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    // The path belongs to `match`, so it is copied before the pattern is destroyed.
    file = reinterpret_cast<const char*>(path);
  }
  if (match) {
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

struct FaceDeleter {
  void operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }
};
using ScopedFace = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

// Loaded faces, one per size and weight, kept for the process's life.
class FaceCache {
 public:
  static FaceCache& Get() {
    static base::NoDestructor<FaceCache> cache;
    return *cache;
  }

  // Runs `use` with the face of `size` and `weight` under the cache's lock;
  // the face is null when none could be loaded.
  template <typename Use>
  auto With(int size, FontList::Weight weight, Use use) {
    // The lock covers `use` as well as the lookup, because loading a glyph overwrites the face's
    // single glyph slot. `use` must not call With again, since the mutex is not recursive, nor
    // keep the face after returning.
    std::lock_guard<std::mutex> lock(mutex_);
    return use(FaceFor(size, weight));
  }

  FaceCache() {
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
    }
  }

 private:
  FT_Face FaceFor(int size, FontList::Weight weight) {
    const auto key = std::make_pair(size, weight);
    auto it = faces_.find(key);
    if (it != faces_.end()) {
      return it->second.get();
    }
    ScopedFace face;
    const std::string file = MatchDefaultFace(weight);
    FT_Face raw = nullptr;
    if (library_ && !file.empty() &&
        FT_New_Face(library_, file.c_str(), 0, &raw) == 0) {
      face.reset(raw);
      // Width 0 means the same as the height, so `size` is in pixels. A face that cannot take the
      // size is dropped.
      if (FT_Set_Pixel_Sizes(raw, 0, static_cast<FT_UInt>(size)) != 0) {
        face.reset();
      }
    }
    FT_Face result = face.get();
    // A null face is stored too, so a failed lookup is not repeated for this key.
    faces_.emplace(key, std::move(face));
    return result;
  }

  std::mutex mutex_;
  FT_Library library_ = nullptr;
  std::map<std::pair<int, FontList::Weight>, ScopedFace> faces_;
};

// 26.6 fixed point to whole pixels, rounding up as hinted metrics do.
int CeilPixels(FT_Pos value) {
  // 717 (just over 11.2 pixels) gives 780 >> 6 = 12, while an exact 640 stays 10.
  return static_cast<int>((value + 63) >> 6);
}

// Reads one code point and moves `index` past it, by two units for a surrogate pair and one
// otherwise; `index` must be below the text's size. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
// 0x1F600. An unpaired surrogate becomes U+FFFD.
char32_t NextCodePoint(std::u16string_view text, size_t* index) {
  const char16_t unit = text[(*index)++];
  if (unit >= 0xD800 && unit <= 0xDBFF && *index < text.size() &&
      text[*index] >= 0xDC00 && text[*index] <= 0xDFFF) {
    const char16_t low = text[(*index)++];
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
           (low - 0xDC00);
  }
  if (unit >= 0xD800 && unit <= 0xDFFF) {
    return 0xFFFD;
  }
  return unit;
}

}  // namespace

FontList::FontList() : FontList(kDefaultFontSize, Weight::kNormal) {}

FontList FontList::Derive(int size_delta, Weight weight) const {
  // The size stays at least 1: 12 with a delta of -20 gives 1.
  return FontList(std::max(size_ + size_delta, 1), weight);
}

int FontList::GetHeight() const {
  return FaceCache::Get().With(size_, weight_, [](FT_Face face) {
    if (!face) {
      return 0;
    }
    // FreeType's descender is normally negative below the baseline, hence the sign change.
    // Rounding the two parts separately keeps the ascent here equal to GetBaseline.
    return CeilPixels(face->size->metrics.ascender) +
           CeilPixels(-face->size->metrics.descender);
  });
}

int FontList::GetBaseline() const {
  return FaceCache::Get().With(size_, weight_, [](FT_Face face) {
    return face ? CeilPixels(face->size->metrics.ascender) : 0;
  });
}

int FontList::GetStringWidth(std::u16string_view text) const {
  return FaceCache::Get().With(size_, weight_, [text](FT_Face face) {
    if (!face) {
      return 0;
    }
    FT_Pos advance = 0;
    size_t index = 0;
    while (index < text.size()) {
      const char32_t code_point = NextCodePoint(text, &index);
      const FT_UInt glyph = FT_Get_Char_Index(face, code_point);
      if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) {
        // Advances add up in 26.6 units and are rounded once at the end: two of 400 make 13
        // pixels, not 7 + 7. No kerning is applied, and a glyph that fails to load adds nothing.
        advance += face->glyph->advance.x;
      }
    }
    return CeilPixels(advance);
  });
}

int GetStringWidth(std::u16string_view text, const FontList& font_list) {
  return font_list.GetStringWidth(text);
}

// static
std::string FontList::FirstAvailableOrFirst(std::string_view font_name_list) {
  std::vector<std::string> families = base::SplitString(
      font_name_list, ",", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  if (families.empty()) {
    return std::string();
  }
  const std::vector<std::string>& installed = InstalledFonts();
  for (const std::string& family : families) {
    // Names must match exactly, including case; the list's order decides between several installed
    // ones.
    if (std::find(installed.begin(), installed.end(), family) !=
        installed.end()) {
      return family;
    }
  }
  return families.front();
}

#if defined(VIREO_TESTING)
// static
void FontList::SetInstalledFontsForTesting(std::vector<std::string> families) {
  InstalledFonts() = std::move(families);
}

// static
std::string FontList::DefaultFaceFileForTesting() {
  return MatchDefaultFace(Weight::kNormal);
}
#endif

}  // namespace gfx
