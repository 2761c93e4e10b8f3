// Frames of a shared stream: each changed frame crosses whole in a sealed
// region of its own, which the browser maps read-only; only the region's
// descriptor travels through the channel.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/content/renderer/frame_document_renderer.h"
#include "platform/mojo/core/handle.h"

namespace content {

namespace {

// A region of `size` bytes holding `frame`'s rows, sealed against any
// change of size or content once written, so that the browser's mapping
// stays whole and the frame as painted; invalid when the system refuses.
mojo::SharedMemoryRegion MakeFrameRegion(const SkBitmap& frame, size_t size) {
  const int fd = memfd_create("vireo-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) {
    return {};
  }
  mojo::PlatformHandle handle(fd);
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    return {};
  }
  // Populated at once: cheaper than faulting each page in while copying.
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_POPULATE, fd, 0);
  if (memory == MAP_FAILED) {
    return {};
  }
  const size_t row = size_t{4} * frame.width();
  const int rows = static_cast<int>(std::min<size_t>(
      static_cast<size_t>(frame.height()), row ? size / row : 0));
  for (int y = 0; y < rows; ++y) {
    std::memcpy(static_cast<uint8_t*>(memory) + row * y, frame.getAddr32(0, y),
                row);
  }
  munmap(memory, size);
  if (fcntl(fd, F_ADD_SEALS,
            F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    return {};
  }
  return mojo::SharedMemoryRegion(std::move(handle), size);
}

}  // namespace

void FrameDocumentRenderer::SendSharedFrame(int32_t routing_id,
                                            uint32_t request,
                                            const SkBitmap& frame,
                                            const gfx::Rect& damage) {
  size_t size = size_t{4} * frame.width() * frame.height();
#if defined(VIREO_TESTING)
  // A renderer whose region holds less than its frame.
  if (std::getenv("VIREO_TEST_SHORT_FRAME_REGION")) {
    size /= 2;
  }
#endif
  mojo::SharedMemoryRegion region = MakeFrameRegion(frame, size);
  if (!region.is_valid() || !host_) {
    // No frame this time; the browser's wait ends all the same.
    Report(routing_id, 0, mojom::FrameDocumentEvent::kPageSurface, request,
           false, std::string(), {});
    return;
  }
  host_->DidPaintFrame(routing_id, request, std::move(region),
                       static_cast<uint32_t>(frame.width()),
                       static_cast<uint32_t>(frame.height()), damage.x(),
                       damage.y(), damage.width(), damage.height());
}

}  // namespace content
