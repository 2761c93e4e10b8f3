// Frames of a shared stream: each changed frame crosses whole in one of the
// stream's regions, which the browser maps read-only; only the region's
// descriptor travels through the channel.
//
// A region is written through this process's own mapping only: it is
// sealed against growing, shrinking and any later write (every descriptor,
// in every process, and any mapping made after the seal), so the browser
// and whoever it hands a frame to can read it and never change it. The
// browser names the slot to paint into, one it holds no frame of, so a
// region is written again only once its last frame was given back. Where
// the system has no seal against later writes, each frame gets a region of
// its own, sealed against any write once painted.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/content/renderer/frame_document_renderer.h"
#include "platform/mojo/core/handle.h"

namespace content {

// A shared stream's region and this process's writable mapping of it.
struct RendererFrameRegion {
  RendererFrameRegion(mojo::PlatformHandle handle, void* memory, size_t size)
      : handle(std::move(handle)), memory(memory), size(size) {}
  ~RendererFrameRegion() { munmap(memory, size); }
  RendererFrameRegion(const RendererFrameRegion&) = delete;
  RendererFrameRegion& operator=(const RendererFrameRegion&) = delete;

  mojo::PlatformHandle handle;
  void* memory;
  size_t size;
};

namespace {

void CopyRows(const SkBitmap& frame, void* memory, size_t size) {
  const size_t row = size_t{4} * frame.width();
  const int rows = static_cast<int>(std::min<size_t>(
      static_cast<size_t>(frame.height()), row ? size / row : 0));
  for (int y = 0; y < rows; ++y) {
    std::memcpy(static_cast<uint8_t*>(memory) + row * y, frame.getAddr32(0, y),
                row);
  }
}

// A region of `size` bytes, mapped for writing here, its descriptor sealed
// against growing, shrinking and later writes; null when the system
// refuses (`no_later_write_seal` then says whether that seal is missing).
std::shared_ptr<RendererFrameRegion> MakeReusableRegion(
    size_t size,
    bool* no_later_write_seal) {
  const int fd = memfd_create("vireo-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) {
    return nullptr;
  }
  mojo::PlatformHandle handle(fd);
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    return nullptr;
  }
  // Populated at once: cheaper than faulting each page in while copying.
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_POPULATE, fd, 0);
  if (memory == MAP_FAILED) {
    return nullptr;
  }
  auto region =
      std::make_shared<RendererFrameRegion>(std::move(handle), memory, size);
  if (fcntl(fd, F_ADD_SEALS,
            F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL) !=
      0) {
    *no_later_write_seal = errno == EINVAL;
    return nullptr;
  }
  return region;
}

// A region of `size` bytes holding `frame`'s rows, sealed against any
// change of size or content once written; invalid when the system refuses.
mojo::SharedMemoryRegion MakeFrameRegion(const SkBitmap& frame, size_t size) {
  const int fd = memfd_create("vireo-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) {
    return {};
  }
  mojo::PlatformHandle handle(fd);
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    return {};
  }
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_POPULATE, fd, 0);
  if (memory == MAP_FAILED) {
    return {};
  }
  CopyRows(frame, memory, size);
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
                                            uint32_t damage_key,
                                            uint32_t slot,
                                            const SkBitmap& frame,
                                            const gfx::Rect& damage) {
  size_t size = size_t{4} * frame.width() * frame.height();
#if defined(VIREO_TESTING)
  // A renderer whose region holds less than its frame.
  if (std::getenv("VIREO_TEST_SHORT_FRAME_REGION")) {
    size /= 2;
  }
#endif
  static bool no_later_write_seal = false;
  mojo::SharedMemoryRegion region;
  if (!no_later_write_seal && slot < mojom::kSurfaceSlots) {
    std::shared_ptr<RendererFrameRegion>& kept =
        shared_regions_[routing_id][{damage_key, slot}];
    // A region of another size (the view was resized) is let go; the
    // browser keeps its own mapping while frames in it are out.
    if (!kept || kept->size != size) {
      kept = MakeReusableRegion(size, &no_later_write_seal);
    }
    const int copy = kept ? dup(kept->handle.fd()) : -1;
    if (copy >= 0) {
      CopyRows(frame, kept->memory, size);
      region = mojo::SharedMemoryRegion(mojo::PlatformHandle(copy), size);
    }
  }
  if (!region.is_valid() && no_later_write_seal) {
    region = MakeFrameRegion(frame, size);
  }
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
