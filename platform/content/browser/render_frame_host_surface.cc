// The frame host's surface copies: its renderer lays the document out and
// paints it on request.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/page_surface.h"
#include "platform/mojo/bindings/endpoint_client.h"

namespace content {

// What keeps a shared frame's pixels: the read-only mapping and the
// region's descriptor, both let go with the last bitmap over them and the
// frame host's hold on a reused region.
struct SharedFrameMemory {
  SharedFrameMemory(void* memory,
                    size_t size,
                    mojo::PlatformHandle handle,
                    dev_t device,
                    ino_t inode)
      : memory(memory),
        size(size),
        handle(std::move(handle)),
        device(device),
        inode(inode) {}
  ~SharedFrameMemory() { munmap(memory, size); }
  SharedFrameMemory(const SharedFrameMemory&) = delete;
  SharedFrameMemory& operator=(const SharedFrameMemory&) = delete;

  void* memory;
  size_t size;
  mojo::PlatformHandle handle;
  dev_t device;
  ino_t inode;
};

namespace {

constexpr char kBadFrameRegion[] =
    "A shared frame's region does not hold the frame asked for";

std::atomic<uint64_t> g_bytes_received{0};

// Streams whose last frame is held per frame host, as the renderer keeps.
constexpr size_t kMaxHeldFrames = 4;

// `region`'s first `bytes` bytes mapped read-only; null when the region
// may shrink (a mapping could then fault) or be written (a frame would not
// stay as painted: only a mapping its painter made before sealing it may
// write), or holds fewer bytes.
std::shared_ptr<SharedFrameMemory> MapSharedRegion(
    mojo::SharedMemoryRegion region,
    size_t bytes) {
  if (!region.is_valid() || bytes == 0) {
    return nullptr;
  }
  const int fd = region.handle().fd();
  struct stat info {};
  const int seals = fcntl(fd, F_GET_SEALS);
  if (seals < 0 || !(seals & F_SEAL_SHRINK) ||
      !(seals & (F_SEAL_WRITE | F_SEAL_FUTURE_WRITE)) ||
      fstat(fd, &info) != 0 || static_cast<uint64_t>(info.st_size) < bytes) {
    return nullptr;
  }
  void* memory = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    return nullptr;
  }
  return std::make_shared<SharedFrameMemory>(memory, bytes, region.TakeHandle(),
                                             info.st_dev, info.st_ino);
}

void ReleaseSharedFrame(void* /*bytes*/, void* context) {
  delete static_cast<std::shared_ptr<SharedFrameMemory>*>(context);
}

// `memory` as `frame`'s pixels, of `size`; the mapping lives while they do.
bool InstallSharedFrame(std::shared_ptr<SharedFrameMemory> memory,
                        const gfx::Size& size,
                        PageFrame* frame) {
  const int fd = memory->handle.fd();
  void* pixels = memory->memory;
  auto* owner = new std::shared_ptr<SharedFrameMemory>(std::move(memory));
  // Read-only: the bitmap's pixels are never written here.
  if (!frame->bitmap.installPixels(
          SkImageInfo::MakeN32Premul(size.width(), size.height()),
          static_cast<uint8_t*>(pixels), size_t{4} * size.width(),
          &ReleaseSharedFrame, owner)) {
    return false;
  }
  frame->shared_handle = fd;
  return true;
}

bool MapSharedFrame(mojo::SharedMemoryRegion region,
                    const gfx::Size& size,
                    PageFrame* frame) {
  std::shared_ptr<SharedFrameMemory> memory = MapSharedRegion(
      std::move(region), size_t{4} * size.width() * size.height());
  return memory && InstallSharedFrame(std::move(memory), size, frame);
}

}  // namespace

bool MakeSharedPageFrame(const SkBitmap& pixels, PageFrame* frame) {
  const size_t bytes = size_t{4} * pixels.width() * pixels.height();
  if (pixels.drawsNothing() || bytes == 0) {
    return false;
  }
  const int fd = memfd_create("vireo-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) {
    return false;
  }
  mojo::PlatformHandle handle(fd);
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    return false;
  }
  void* memory =
      mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    return false;
  }
  const size_t row = size_t{4} * pixels.width();
  for (int y = 0; y < pixels.height(); ++y) {
    std::memcpy(static_cast<uint8_t*>(memory) + row * y, pixels.getAddr32(0, y),
                row);
  }
  munmap(memory, bytes);
  if (fcntl(fd, F_ADD_SEALS,
            F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    return false;
  }
  return MapSharedFrame(mojo::SharedMemoryRegion(std::move(handle), bytes),
                        gfx::Size(pixels.width(), pixels.height()), frame);
}

uint64_t PageSurfaceBytesReceived() {
  return g_bytes_received.load();
}

bool CopyPageSurface(RenderFrameHost* frame,
                     const gfx::Rect& region,
                     const gfx::Size& output,
                     double zoom,
                     PageSurfaceCallback callback) {
  // Only a frame of a real page has a renderer to paint it.
  auto* host = dynamic_cast<RenderFrameHostImpl*>(frame);
  return host &&
         host->CopyPageSurface(
             region, output, zoom, 0,
             /*shared=*/false, /*slot=*/0,
             base::BindOnce(
                 [](PageSurfaceCallback callback, const PageFrame& frame) {
                   std::move(callback).Run(frame.bitmap);
                 },
                 std::move(callback)));
}

bool CopyPageFrame(RenderFrameHost* frame,
                   const gfx::Size& output,
                   double zoom,
                   uint32_t damage_key,
                   bool shared,
                   uint32_t slot,
                   PageFrameCallback callback) {
  auto* host = dynamic_cast<RenderFrameHostImpl*>(frame);
  return host && damage_key != 0 && slot < kSharedFrameSlots &&
         host->CopyPageSurface(gfx::Rect(), output, zoom, damage_key, shared,
                               slot, std::move(callback));
}

bool RenderFrameHostImpl::CopyPageSurface(const gfx::Rect& region,
                                          const gfx::Size& output,
                                          double zoom,
                                          uint32_t damage_key,
                                          bool shared,
                                          uint32_t slot,
                                          PageFrameCallback callback) {
  if (!IsRenderFrameLive() || !(zoom > 0) || output.width() < 0 ||
      output.height() < 0) {
    return false;
  }
  // What the page shows through where it paints no background of its own.
  WebContents* contents = WebContents::FromRenderFrameHost(this);
  const uint32_t background =
      contents ? contents->GetPageBaseBackgroundColor().value_or(0xFFFFFFFF)
               : 0xFFFFFFFF;
  const uint32_t request = ++last_surface_request_;
  // The frame of the stream this browser holds, which a changed part
  // patches; a shared stream keeps none here.
  uint32_t held = 0;
  if (damage_key != 0 && !shared) {
    auto found = held_frames_.find(damage_key);
    if (found != held_frames_.end() &&
        found->second.bitmap.width() == output.width() &&
        found->second.bitmap.height() == output.height()) {
      held = found->second.id;
    }
  }
  if (!process_->CopyPageSurface(
          GetRoutingID(), request, region, output,
          static_cast<uint32_t>(std::lround(zoom * 1000)), background,
          damage_key, held,
          shared ? mojom::kSurfaceShared | slot << mojom::kSurfaceSlotShift
                 : 0)) {
    return false;
  }
  surface_callbacks_[request] = {std::move(callback), output, damage_key, slot};
  return true;
}

void RenderFrameHostImpl::FailPageSurfaces() {
  held_frames_.clear();
  shared_regions_.clear();
  for (auto& [request, callback] : std::exchange(tree_callbacks_, {})) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(std::move(callback), std::nullopt));
  }
  for (auto& [request, waiting] : std::exchange(surface_callbacks_, {})) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(std::move(waiting.callback), PageFrame()));
  }
  for (auto& [request, callback] : std::exchange(pdf_callbacks_, {})) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            std::move(callback),
            static_cast<int>(print_to_pdf::PdfPrintResult::kPrintFailure),
            std::string()));
  }
}

void RenderFrameHostImpl::OnPageSurface(uint32_t request,
                                        bool painted,
                                        const std::string& pixels,
                                        const std::vector<std::string>& size) {
  auto found = surface_callbacks_.find(request);
  if (found == surface_callbacks_.end()) {
    return;
  }
  SurfaceRequest waiting = std::move(found->second);
  surface_callbacks_.erase(found);
  g_bytes_received += pixels.size();
  // The size; for a stream of frames the damage; for a stream this
  // browser holds frames of, the frame's number, the frame it patches and
  // the rectangle of the pixels that came.
  const bool has_damage = size.size() == 6 || size.size() == 12;
  const bool has_parts = size.size() == 12;
  const int width =
      size.size() >= 2 ? std::max(0, std::atoi(size[0].c_str())) : 0;
  const int height =
      size.size() >= 2 ? std::max(0, std::atoi(size[1].c_str())) : 0;
  // Only what lies inside the frame counts.
  auto rect_at = [&](size_t at) {
    const int64_t left =
        std::clamp<int64_t>(std::atoll(size[at].c_str()), 0, width);
    const int64_t top =
        std::clamp<int64_t>(std::atoll(size[at + 1].c_str()), 0, height);
    const int64_t right = std::clamp<int64_t>(
        left + std::max<int64_t>(0, std::atoll(size[at + 2].c_str())), left,
        width);
    const int64_t bottom = std::clamp<int64_t>(
        top + std::max<int64_t>(0, std::atoll(size[at + 3].c_str())), top,
        height);
    return gfx::Rect(static_cast<int>(left), static_cast<int>(top),
                     static_cast<int>(right - left),
                     static_cast<int>(bottom - top));
  };
  PageFrame frame;
  frame.damage = has_damage ? rect_at(2) : gfx::Rect(0, 0, width, height);
  const gfx::Rect whole(0, 0, width, height);
  const gfx::Rect sent = has_parts ? rect_at(8) : whole;
  const uint32_t id =
      has_parts
          ? static_cast<uint32_t>(std::strtoul(size[6].c_str(), nullptr, 10))
          : 0;
  const uint32_t base =
      has_parts
          ? static_cast<uint32_t>(std::strtoul(size[7].c_str(), nullptr, 10))
          : 0;
  if (!painted || (has_parts && sent.IsEmpty())) {
    // Nothing painted, or nothing changed since the frame held here.
    std::move(waiting.callback).Run(PageFrame());
    return;
  }
  // A part patches the frame this browser holds, when it is the one the
  // renderer counted from; anything else is dropped, never half-copied,
  // and the stream starts again with a whole frame.
  const HeldFrame* held = nullptr;
  auto found_held = held_frames_.find(waiting.damage_key);
  if (has_parts && sent != whole && found_held != held_frames_.end() &&
      found_held->second.id == base &&
      found_held->second.bitmap.width() == width &&
      found_held->second.bitmap.height() == height) {
    held = &found_held->second;
  }
  if (width <= 0 || height <= 0 || (sent != whole && !held) ||
      pixels.size() != size_t{4} * sent.width() * sent.height() ||
      !frame.bitmap.tryAllocN32Pixels(width, height)) {
    if (has_parts) {
      held_frames_.erase(waiting.damage_key);
    }
    std::move(waiting.callback).Run(PageFrame());
    return;
  }
  if (held) {
    frame.bitmap.writePixels(held->bitmap.pixmap(), 0, 0);
  }
  for (int row = 0; row < sent.height(); ++row) {
    std::memcpy(frame.bitmap.getAddr32(sent.x(), sent.y() + row),
                pixels.data() + size_t{4} * sent.width() * row,
                size_t{4} * sent.width());
  }
  if (has_parts) {
    // Handed on and never written again: the stream's frame from now on.
    if (found_held == held_frames_.end() &&
        held_frames_.size() >= kMaxHeldFrames) {
      held_frames_.erase(held_frames_.begin());
    }
    held_frames_[waiting.damage_key] = {frame.bitmap, id};
  }
  std::move(waiting.callback).Run(frame);
}

void RenderFrameHostImpl::OnPageFrameRegion(uint32_t request,
                                            mojo::SharedMemoryRegion region,
                                            uint32_t width,
                                            uint32_t height,
                                            const gfx::Rect& damage) {
  auto found = surface_callbacks_.find(request);
  if (found == surface_callbacks_.end()) {
    return;
  }
  SurfaceRequest waiting = std::move(found->second);
  surface_callbacks_.erase(found);
  // Sized from what this browser asked for, never from the renderer's
  // numbers alone.
  PageFrame frame;
  const gfx::Size asked = waiting.output;
  const size_t bytes = size_t{4} * asked.width() * asked.height();
  std::shared_ptr<SharedFrameMemory>& kept =
      shared_regions_[{waiting.damage_key, waiting.slot}];
  // The slot's region painted again: the mapping and descriptor held here
  // name it still; the copy of its descriptor that came goes.
  struct stat info {};
  const bool same = kept && kept->size == bytes && region.is_valid() &&
                    fstat(region.handle().fd(), &info) == 0 &&
                    info.st_dev == kept->device && info.st_ino == kept->inode;
  if (!same && width == static_cast<uint32_t>(asked.width()) &&
      height == static_cast<uint32_t>(asked.height())) {
    kept = MapSharedRegion(std::move(region), bytes);
  }
  if (width != static_cast<uint32_t>(asked.width()) ||
      height != static_cast<uint32_t>(asked.height()) || !kept ||
      !InstallSharedFrame(kept, asked, &frame)) {
    shared_regions_.erase({waiting.damage_key, waiting.slot});
    std::move(waiting.callback).Run(PageFrame());
    mojo::ReportBadMessage(kBadFrameRegion);
    return;
  }
  const int64_t left = std::clamp<int64_t>(damage.x(), 0, asked.width());
  const int64_t top = std::clamp<int64_t>(damage.y(), 0, asked.height());
  const int64_t right = std::clamp<int64_t>(
      int64_t{damage.x()} + damage.width(), left, asked.width());
  const int64_t bottom = std::clamp<int64_t>(
      int64_t{damage.y()} + damage.height(), top, asked.height());
  frame.damage =
      gfx::Rect(static_cast<int>(left), static_cast<int>(top),
                static_cast<int>(right - left), static_cast<int>(bottom - top));
  std::move(waiting.callback).Run(frame);
}

}  // namespace content
