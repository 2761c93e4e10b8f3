#ifndef PLATFORM_BLINK_RENDERER_PAGE_LAYOUT_H_
#define PLATFORM_BLINK_RENDERER_PAGE_LAYOUT_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/skia/sk_color.h"
#include "platform/ui/gfx/geometry/rect.h"

typedef struct _cairo cairo_t;

namespace blink {

// The attribute that carries each element's index (its place among the
// document's elements in tree order) into the markup laid out, so that
// boxes map back to the page's elements.
inline constexpr char kLayoutIndexAttribute[] = "vireo-node";

// One layout of a page: its markup (the document serialised with its
// sheets as style elements) laid out into a viewport of CSS pixels by the
// layout engine, painted on request into 32-bit premultiplied bitmaps with
// the system's fonts and the faces the markup's web font table names (see
// page_web_fonts.h). The user-agent sheet comes before the page's own.
// Lives on one thread.
class PageLayout {
 public:
  // The decoded image of a URL as written in the markup; null while it
  // has not arrived (the box keeps its own size then).
  using ImageSource =
      base::RepeatingCallback<const SkBitmap*(const std::string& url)>;
  // Told the background images a layout's boxes name (see
  // `BackgroundImages`), for them to be loaded.
  using ImageRequest =
      base::RepeatingCallback<void(const std::vector<std::string>& urls)>;

  PageLayout();
  PageLayout(const PageLayout&) = delete;
  PageLayout& operator=(const PageLayout&) = delete;
  ~PageLayout();

  void set_image_source(ImageSource source) {
    image_source_ = std::move(source);
  }

  // Lays `markup` out into a viewport of `width` x `height` CSS pixels,
  // replacing the earlier layout. Where `markup` differs from the earlier
  // markup at the same size only in elements' attributes, the earlier
  // document is kept and what those attributes reach styled again (a
  // page writing a class or a style and reading a box).
  void Lay(const std::string& markup, int width, int height);
  // Only styles `markup`'s boxes for that viewport, laying out none (what
  // the styles ask to load is known then): the boxes have no places.
  void Style(const std::string& markup, int width, int height);

  // The images the backgrounds of the boxes shown name (not those under a
  // `display: none`), as written, each once, in tree order.
  std::vector<std::string> BackgroundImages() const;

  // Where the viewport's top left is on the document when painting (the
  // view's scroll offsets; 0, 0 unless set): fixed boxes are drawn there.
  void set_view_origin(int x, int y);

  // Paints `region` (CSS pixels of the page) into `target` at `scale`
  // device pixels per CSS pixel, over `background`. The target keeps its
  // size: what falls outside is clipped. False without a layout or pixels.
  bool Paint(SkBitmap* target,
             const gfx::Rect& region,
             float scale,
             SkColor background) const;

  // The border box of the element with `index`, in CSS pixels of the
  // document (of the viewport for what a fixed box holds); none for an
  // element without a box.
  std::optional<gfx::Rect> BoxOf(int index) const;
  // Whether the element with `index` is placed on the viewport (a fixed
  // box or inside one): it does not move when the document scrolls.
  bool InView(int index) const;
  // Every element's box by its index, from 0 to the highest index laid
  // out.
  struct Box {
    bool present = false;
    bool in_view = false;
    gfx::Rect border_box;
    int border_left = 0;
    int border_top = 0;
    int border_right = 0;
    int border_bottom = 0;
  };
  std::vector<Box> Boxes() const;
  // The index of the innermost element with a box under (x, y) of the
  // document; -1 for none.
  int ElementAt(int x, int y) const;
  // The whole document's size.
  int document_width() const;
  int document_height() const;

  // Backgrounds are painted unless turned off (pages printed without
  // them).
  void set_paint_backgrounds(bool paint);
  // Draws `region` of the document onto `cr`, whose transform maps CSS
  // pixels of the document; the caller clips. False without a layout.
  bool DrawOn(cairo_t* cr, const gfx::Rect& region) const;
  // The vertical spans [top, bottom) of the boxes that hold no others
  // (words, images, empty blocks), which a page break should not cut.
  std::vector<std::pair<int, int>> LeafSpans() const;
  // Where the style forces a page break (`page-break-*: always`,
  // `break-*: page`), as document offsets.
  std::vector<int> ForcedBreaks() const;
  // The links (`<a href>`) and headings (h1-h6) laid out, in tree order.
  struct Mark {
    // 0 for a link, else the heading's level.
    int level = 0;
    std::string text;  // The link's URL or the heading's text.
    gfx::Rect box;
  };
  std::vector<Mark> Marks() const;

  // The text the element with `index` holds itself, as laid out: its
  // words and spaces in order, each with its box in CSS pixels of the
  // document, its text (UTF-8) and the x offset from the box's left edge
  // of each UTF-16 boundary in it (one more than its UTF-16 length).
  struct TextPiece {
    gfx::Rect box;
    std::string text;
    std::vector<int> edges;
  };
  std::vector<TextPiece> TextPiecesOf(int index) const;

  // The value of attribute `name` of each element laid out that has it, by
  // index.
  std::map<int, std::string> AttributeValues(const char* name) const;
  // The boxes around the element with `index` that clip their content
  // (`overflow` other than visible), outermost first: each padding box in
  // CSS pixels of the document as it shows, and its scroll offsets.
  struct ContentClip {
    gfx::Rect box;
    int scroll_x = 0;
    int scroll_y = 0;
  };
  std::vector<ContentClip> ClipsAround(int index) const;

  // The indexes of the elements styled `app-region: drag` (true) or
  // `no-drag` (false), in tree order.
  std::map<int, bool> AppRegions() const;

 private:
  class Container;

  std::unique_ptr<Container> container_;
  ImageSource image_source_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_LAYOUT_H_
