/*
 * Paints a region of a document's view into a bitmap. The realm's library serialises the document
 * to markup, a PageLayout lays that out at the view's size in CSS pixels, and the region is
 * painted at the output's scale. The layout is a temporary one unless the caller passes `kept`,
 * which then holds it afterwards. `bitmap` is written only on success.
 */
#include "platform/blink/renderer/page_surface.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-primitive.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_layout.h"
#include "platform/gin/converter.h"

namespace blink {

bool PaintPageSurface(PageDocument* document,
                      const InsertedSheets* sheets,
                      const gfx::Size& view,
                      double zoom,
                      const gfx::Rect& region,
                      const gfx::Size& output,
                      SkColor background,
                      PageLayout::ImageSource images,
                      SkBitmap* bitmap,
                      double paint_scale,
                      PageLayout::ImageRequest wanted,
                      PageLayout* kept) {
  // Written as !(zoom > 0) so that NaN is refused along with zero and negatives.
  if (!document || !(zoom > 0) || view.IsEmpty() || output.IsEmpty()) {
    return false;
  }
  if (!(paint_scale > 0) || !std::isfinite(paint_scale)) {
    paint_scale = 1;
  }
  const gfx::Rect area = region.IsEmpty() ? gfx::Rect(view) : region;
  std::string markup;
  std::vector<int> scroll;
  {
    v8::Isolate* isolate = document->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    // Painted: with the drawings and the scrolled containers' offsets.
    v8::Local<v8::Value> argv[] = {document->document(), v8::True(isolate)};
    v8::Local<v8::Value> value;
    if (!document->realm()->Call("layoutMarkup", 2, argv).ToLocal(&value) ||
        !gin::ConvertFromV8(isolate, value, &markup)) {
      return false;
    }
    v8::Local<v8::Value> offset;
    // Unlike the markup, the offset is optional: without a valid pair the page paints from its
    // top.
    if (!document->realm()->Call("scrollOffset", 1, argv).ToLocal(&offset) ||
        !gin::ConvertFromV8(isolate, offset, &scroll) || scroll.size() != 2) {
      scroll = {0, 0};
    }
  }
  if (sheets && !sheets->empty()) {
    markup = sheets->Markup(StyleSheetOrigin::kUser) + markup +
             sheets->Markup(StyleSheetOrigin::kAuthor);
  }
  std::optional<PageLayout> own;
  PageLayout& layout = kept ? *kept : own.emplace();
  layout.set_image_source(std::move(images));
  layout.set_view_origin(scroll[0], scroll[1]);
  // Rounded up, so a view of 800 at zoom 1.5 lays out 534 wide. paint_scale is left out: it
  // enlarges the picture without a new line layout.
  layout.Lay(markup, static_cast<int>(std::ceil(view.width() / zoom)),
             static_cast<int>(std::ceil(view.height() / zoom)));
  if (wanted) {
    // Asked for before painting; those that have not arrived can show in a later paint.
    wanted.Run(layout.BackgroundImages());
  }
  SkBitmap painted;
  if (!painted.tryAllocN32Pixels(output.width(), output.height())) {
    return false;
  }
  // View pixels of the region to CSS pixels of the page; the output's
  // scale over the region's is the display's.
  const double scale = output.width() / double(area.width());
  const double drawn = zoom * paint_scale;
  // The view shows the document from its scroll offsets on.
  const gfx::Rect css(
      static_cast<int>(std::floor(area.x() / drawn)) + scroll[0],
      static_cast<int>(std::floor(area.y() / drawn)) + scroll[1],
      static_cast<int>(std::ceil(area.width() / drawn)),
      static_cast<int>(std::ceil(area.height() / drawn)));
  if (!layout.Paint(&painted, css, static_cast<float>(drawn * scale),
                    background)) {
    return false;
  }
  *bitmap = painted;
  return true;
}

}  // namespace blink
