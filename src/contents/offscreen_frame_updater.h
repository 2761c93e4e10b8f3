#ifndef SRC_CONTENTS_OFFSCREEN_FRAME_UPDATER_H_
#define SRC_CONTENTS_OFFSCREEN_FRAME_UPDATER_H_

#include <memory>

#include "platform/mojo/core/shared_memory_region.h"
#include "platform/skia/sk_canvas.h"
#include "platform/ui/gfx/geometry/size.h"

namespace vireo {

// The offscreen view's side of the compositor's software output: the
// compositor draws each frame into shared memory it hands over here, and
// the updater keeps a canvas over that memory to read the frame from. UI
// thread.
class OffscreenFrameUpdater {
 public:
  OffscreenFrameUpdater();
  OffscreenFrameUpdater(const OffscreenFrameUpdater&) = delete;
  OffscreenFrameUpdater& operator=(const OffscreenFrameUpdater&) = delete;
  ~OffscreenFrameUpdater();

  // The output surface was resized or made again: the canvas of the old
  // region goes, and one over `region` replaces it when the region is valid,
  // maps, and holds `pixel_size` 32-bit pixels. A bad region leaves no
  // canvas; it never stops the browser.
  void OnAllocatedSharedMemory(const gfx::Size& pixel_size,
                               mojo::SharedMemoryRegion region);

  // Null when there is none.
  SkCanvas* canvas() const { return canvas_.get(); }

 private:
  std::unique_ptr<SkCanvas> canvas_;
};

}  // namespace vireo

#endif  // SRC_CONTENTS_OFFSCREEN_FRAME_UPDATER_H_
