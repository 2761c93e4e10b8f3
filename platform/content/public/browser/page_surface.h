#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_SURFACE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_SURFACE_H_

#include <cstdint>

#include "platform/base/functional/callback.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"

namespace content {

class RenderFrameHost;

// The pixels of a copy, or an empty bitmap when none could be painted (a
// renderer that goes first answers so too).
using PageSurfaceCallback = base::OnceCallback<void(const SkBitmap&)>;
// A frame of a stream, with the part of it that changed since the
// stream's last frame (the whole frame for the first, after a resize or a
// new document; empty when nothing changed).
struct PageFrame {
  SkBitmap bitmap;
  gfx::Rect damage;
  // A shared frame's pixels are its region's, mapped read-only; the
  // region's descriptor, open while `bitmap`'s pixels live (else -1), the
  // same for each frame of a reused region.
  int shared_handle = -1;
};
using PageFrameCallback = base::OnceCallback<void(const PageFrame&)>;

// Asks `frame`'s renderer to lay its document out and paint `region` of
// its view (empty: the whole view) into `output` pixels at `zoom`. False,
// and the callback dropped, while the frame has no renderer document to
// paint.
bool CopyPageSurface(RenderFrameHost* frame,
                     const gfx::Rect& region,
                     const gfx::Size& output,
                     double zoom,
                     PageSurfaceCallback callback);

// Like `CopyPageSurface` for the whole view, as one frame of the stream
// `damage_key` (not 0), whose damage the callback gets too. The view shows
// the contents' base background colour wherever the page paints none.
// Only the changed part of a frame crosses once the browser holds the
// stream's last. A `shared` stream's changed frames cross whole in shared
// memory, mapped read-only, never copied; an unchanged one comes empty.
// Each comes in the stream's region `slot` (below `kSharedFrameSlots`),
// the same region as the slot's earlier frames while the size stays: the
// caller names a slot none of whose frames is still in use.
inline constexpr uint32_t kSharedFrameSlots = 16;
bool CopyPageFrame(RenderFrameHost* frame,
                   const gfx::Size& output,
                   double zoom,
                   uint32_t damage_key,
                   bool shared,
                   uint32_t slot,
                   PageFrameCallback callback);

// `pixels` (32-bit premultiplied) as a shared frame of the browser's own
// (a popup's): a sealed region mapped read-only into `frame`, as
// renderers' shared frames come. False when the system refuses one.
bool MakeSharedPageFrame(const SkBitmap& pixels, PageFrame* frame);

// Bytes of pixels that crossed from renderers in surface answers, in this
// process so far (shared frames' regions not counted).
uint64_t PageSurfaceBytesReceived();

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_SURFACE_H_
