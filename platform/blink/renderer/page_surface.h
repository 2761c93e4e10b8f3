#ifndef PLATFORM_BLINK_RENDERER_PAGE_SURFACE_H_
#define PLATFORM_BLINK_RENDERER_PAGE_SURFACE_H_

#include "platform/blink/renderer/inserted_sheets.h"
#include "platform/blink/renderer/page_layout.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"

namespace blink {

class PageDocument;

// Lays `document` out in a view of `view` pixels at `zoom` (CSS pixels are
// `zoom` view pixels) and paints `region` of the view (empty: the whole
// view) into a new bitmap of `output` pixels over `background`, its
// images from `images`,
// with the embedder's `sheets` (may be null) around the page's own. The
// laid-out view is drawn `paint_scale` times its size (an emulated view's
// scale). The background images its boxes name go to `wanted` (may be
// null). The layout is `kept`'s when given, the one the earlier paint left
// there restyled where only attributes changed (else a new one). False,
// `bitmap` untouched, when the document has no layout or the pixels cannot
// be had.
bool PaintPageSurface(PageDocument* document,
                      const InsertedSheets* sheets,
                      const gfx::Size& view,
                      double zoom,
                      const gfx::Rect& region,
                      const gfx::Size& output,
                      SkColor background,
                      PageLayout::ImageSource images,
                      SkBitmap* bitmap,
                      double paint_scale = 1,
                      PageLayout::ImageRequest wanted = {},
                      PageLayout* kept = nullptr);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_SURFACE_H_
