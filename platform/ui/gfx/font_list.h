#ifndef PLATFORM_UI_GFX_FONT_LIST_H_
#define PLATFORM_UI_GFX_FONT_LIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace gfx {

// A font as the toolkit measures text with it: the system's default face
// (the one fontconfig picks for sans-serif) at a pixel size and weight.
// Metrics come from FreeType with hinting; text is measured glyph by glyph,
// without shaping or kerning. Without any installed font every metric is 0.
// A value type; usable on any thread (the loaded faces are shared under a
// lock).
class FontList {
 public:
  enum class Weight { kNormal = 400, kBold = 700 };

  // The toolkit's default font list: the default face at 12 pixels, normal
  // weight.
  FontList();
  FontList(const FontList&) = default;
  FontList& operator=(const FontList&) = default;

  // This font list `size_delta` pixels larger (never below 1) at `weight`.
  FontList Derive(int size_delta, Weight weight) const;

  int GetFontSize() const { return size_; }
  Weight GetFontWeight() const { return weight_; }
  // Ascent plus descent of the face at this size, in pixels.
  int GetHeight() const;
  // Ascent, in pixels.
  int GetBaseline() const;
  // The advance of `text` (UTF-16; an unpaired surrogate counts as the
  // replacement character), in pixels.
  int GetStringWidth(std::u16string_view text) const;

  // The first family of `font_name_list` that is installed, else its first
  // family; empty entries are skipped. This build knows no installed fonts
  // unless a test names them, so it answers the first family.
  static std::string FirstAvailableOrFirst(std::string_view font_name_list);

#if defined(VIREO_TESTING)
  static void SetInstalledFontsForTesting(std::vector<std::string> families);
  // The file of the default face; empty when fontconfig finds none.
  static std::string DefaultFaceFileForTesting();
#endif

 private:
  FontList(int size, Weight weight) : size_(size), weight_(weight) {}

  int size_;
  Weight weight_;
};

// The width of `text` in `font_list`, as the toolkit's free function.
int GetStringWidth(std::u16string_view text, const FontList& font_list);

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_FONT_LIST_H_
