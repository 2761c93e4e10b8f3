/*
 * Provides the shell's thumbnail interfaces as plain C++ classes. CoCreateInstance makes a cache
 * object, whose GetThumbnail decodes the item's file, scales the image and returns an
 * ISharedBitmap that owns a 32-bit bitmap. No thumbnail is kept between calls: each successful one
 * reads the file afresh. Objects have one owner and no reference count, so a single Release
 * destroys them. Two counters and a table of planned failures, guarded by FailureLock, let tests
 * watch objects and calls and make a named step fail.
 */
#include "platform/ui/base/win/shell_thumbnail_cache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/win/com_apartment.h"
#include "platform/skia/image_operations.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/skia/sk_image_info.h"
#include "platform/ui/gfx/codec/jpeg_codec.h"
#include "platform/ui/gfx/codec/png_codec.h"
#include "platform/win/file_operation.h"
#include "platform/win/shell_link.h"
#include "platform/win/windows_path.h"

namespace {

// Counts caches and bitmaps together, so it returns to its earlier value only when both kinds have
// been released.
std::atomic<int> g_live_objects{0};
std::atomic<int> g_calls{0};

std::mutex& FailureLock() {
  // Allocated and never deleted, like the map below, so both outlast the destruction of static
  // objects.
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::map<std::string, HRESULT>& Failures() {
  static auto* failures = new std::map<std::string, HRESULT>;
  return *failures;
}

// Hands out a planned failure once: the entry is erased, so the next run of the same step goes
// ahead normally. The name must match exactly, as in "GetThumbnail".
std::optional<HRESULT> TakeFailure(const std::string& step) {
  std::lock_guard<std::mutex> hold(FailureLock());
  auto it = Failures().find(step);
  if (it == Failures().end()) {
    return std::nullopt;
  }
  const HRESULT result = it->second;
  Failures().erase(it);
  return result;
}

std::optional<std::string> FileOf(const std::u16string& path) {
  // A leading slash marks a path that is already a host path; others are mapped by HostPathFor,
  // which may give none.
  if (!path.empty() && path[0] == u'/') {
    return base::UTF16ToUTF8(path);
  }
  return win::HostPathFor(path);
}

// The file's image, decoded; empty for a file that is no PNG or JPEG.
SkBitmap DecodeImageFile(const std::string& file) {
  // A file that cannot be opened yields no bytes, fails both signature tests and ends as an empty
  // bitmap.
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G'};
  // The size is tested first because std::equal reads four bytes from the file's data without a
  // bound of its own.
  if (bytes.size() >= 4 && std::equal(std::begin(kPngSignature),
                                      std::end(kPngSignature), bytes.begin())) {
    return gfx::PNGCodec::Decode(bytes);
  }
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 &&
      bytes[2] == 0xFF) {
    return gfx::JPEGCodec::Decode(bytes);
  }
  return SkBitmap();
}

}  // namespace

ISharedBitmap::ISharedBitmap(HBITMAP bitmap) : bitmap_(bitmap) {
  ++g_live_objects;
}

ISharedBitmap::~ISharedBitmap() {
  DeleteObject(bitmap_);
  --g_live_objects;
}

// The handle stays owned by this object: the caller must not delete it, nor use it after Release.
HRESULT ISharedBitmap::GetSharedBitmap(HBITMAP* bitmap) {
  if (std::optional<HRESULT> failure = TakeFailure("GetSharedBitmap")) {
    return *failure;
  }
  if (!bitmap) {
    return E_POINTER;
  }
  *bitmap = bitmap_;
  return S_OK;
}

ULONG ISharedBitmap::Release() {
  delete this;
  return 0;
}

IThumbnailCache::IThumbnailCache() {
  ++g_live_objects;
}

IThumbnailCache::~IThumbnailCache() {
  --g_live_objects;
}

HRESULT IThumbnailCache::GetThumbnail(IShellItem* item,
                                      UINT requested,
                                      DWORD flags,
                                      ISharedBitmap** bitmap,
                                      DWORD* /*out_flags*/,
                                      void* /*id*/) {
  // Counted before the arguments are checked, so refused calls count too.
  ++g_calls;
  if (!item || !bitmap || requested == 0) {
    return E_INVALIDARG;
  }
  *bitmap = nullptr;
  // The output is already null at this point, so a planned failure leaves the caller with the same
  // state as a failed decode.
  if (std::optional<HRESULT> failure = TakeFailure("GetThumbnail")) {
    return *failure;
  }
  std::optional<std::string> file = FileOf(item->path());
  SkBitmap image = file ? DecodeImageFile(*file) : SkBitmap();
  if (image.drawsNothing()) {
    return WTS_E_FAILEDEXTRACTION;
  }
  const int larger = std::max(image.width(), image.height());
  // The longer side is what is measured against the request. Shrinking needs
  // WTS_SCALETOREQUESTEDSIZE; enlarging needs WTS_SCALEUP as well, or a small image keeps its
  // size.
  const bool scale =
      (flags & WTS_SCALETOREQUESTEDSIZE) &&
      (static_cast<UINT>(larger) > requested || (flags & WTS_SCALEUP));
  if (scale && static_cast<UINT>(larger) != requested) {
    // One factor for both sides keeps the proportions: 400x300 for a request of 100 gives 0.25, so
    // 100x75. The floor of 1 matters for thin images: 1000x2 gives a height of 0.2, which rounds
    // to 0 and is raised to 1.
    const double factor = static_cast<double>(requested) / larger;
    const int width =
        std::max(1, static_cast<int>(std::lround(image.width() * factor)));
    const int height =
        std::max(1, static_cast<int>(std::lround(image.height() * factor)));
    image = skia::ImageOperations::Resize(
        image, skia::ImageOperations::RESIZE_GOOD, width, height);
    if (image.drawsNothing()) {
      return E_OUTOFMEMORY;
    }
  }
  // One 32-bit value per pixel, with rows of width times 4 bytes and no padding, the layout
  // CreateBitmap is given below. The cast makes the product a size_t, not an int.
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width()) *
                               image.height());
  // Windows alpha blending expects colour values already multiplied by alpha, so the pixels are
  // converted on reading.
  const SkImageInfo premultiplied =
      SkImageInfo::MakeN32Premul(image.width(), image.height());
  if (!image.readPixels(premultiplied, pixels.data(),
                        static_cast<size_t>(image.width()) * 4, 0, 0)) {
    return E_FAIL;
  }
  HBITMAP handle =
      CreateBitmap(image.width(), image.height(), 1, 32, pixels.data());
  if (!handle) {
    return E_OUTOFMEMORY;
  }
  *bitmap = new ISharedBitmap(handle);
  return S_OK;
}

ULONG IThumbnailCache::Release() {
  delete this;
  return 0;
}

HRESULT CoCreateInstance(const CLSID& clsid,
                         void* /*outer*/,
                         DWORD /*context*/,
                         IThumbnailCache** cache) {
  if (!cache) {
    return E_POINTER;
  }
  *cache = nullptr;
  // The apartment is tested before the planned failure is taken, so a call from a thread without
  // COM leaves that failure waiting for the next call.
  if (base::win::GetComApartmentTypeForCurrentThread() ==
      base::win::ComApartmentType::kNone) {
    return win::CO_E_NOTINITIALIZED;
  }
  if (std::optional<HRESULT> failure = TakeFailure("CoCreateInstance")) {
    return *failure;
  }
  if (!(clsid == CLSID_LocalThumbnailCache)) {
    return static_cast<HRESULT>(0x80040154);
  }
  *cache = new IThumbnailCache;
  return S_OK;
}

namespace win {

#if defined(VIREO_TESTING)
void FailNextThumbnailStepForTesting(const std::string& step, HRESULT result) {
  std::lock_guard<std::mutex> hold(FailureLock());
  // Planning the same step again before it has run replaces the earlier result.
  Failures()[step] = result;
}

int LiveThumbnailObjectsForTesting() {
  return g_live_objects.load();
}

int ThumbnailCallsForTesting() {
  return g_calls.load();
}
#endif

}  // namespace win
