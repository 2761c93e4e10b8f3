/*
 * Gets a file's thumbnail from the Windows shell and settles a promise with it before returning.
 * CreateThumbnailFromPath prepares COM and the promise and refuses empty sizes;
 * SettleWithThumbnail then goes from shell item to thumbnail cache to shared bitmap to icon to
 * pixels. It resolves the promise itself but leaves rejection to its caller, through the text it
 * returns. The COM pointers are raw, so they are released by hand on the way out.
 */
#include "src/api/image/thumbnail_from_path.h"

#include <v8.h>

#include <string_view>
#include <tuple>

#include "platform/base/win/scoped_com_initializer.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/base/win/shell_thumbnail_cache.h"
#include "platform/ui/gfx/icon_util.h"
#include "platform/ui/gfx/image.h"
#include "platform/ui/gfx/image_skia.h"
#include "platform/win/file_operation.h"
#include "platform/win/icon.h"
#include "src/bridge/pending_promise.h"
#include "src/types/image/native_image_names.h"
#include "src/types/image/native_image_wrapper.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

// Scaled to the requested size, up as well as down.
constexpr DWORD kThumbnailFlags = WTS_SCALETOREQUESTEDSIZE | WTS_SCALEUP;
// 0x40 for scaling to the requested size plus 0x10000 for scaling up.
static_assert(kThumbnailFlags == 0x10040);

// Settles `promise` from the shell's thumbnail; the text of the step that
// failed, or empty after resolving.
std::string_view SettleWithThumbnail(PendingPromise* promise,
                                     const base::FilePath& path,
                                     const gfx::Size& size) {
  IShellItem* item = nullptr;
  // The only early return: nothing has been acquired yet. Later failures must fall through to the
  // releases at the end.
  if (FAILED(SHCreateItemFromParsingName(path.AsUTF16Unsafe().c_str(), nullptr,
                                         &item))) {
    return win_names::kThumbnailNoShellItem;
  }
  std::string_view failure;
  IThumbnailCache* cache = nullptr;
  ISharedBitmap* shared = nullptr;
  HBITMAP bitmap = nullptr;
  BITMAP description{};
  // Each step needs the result of the one before, so the chain stops at the first failure and
  // records that step's text.
  if (FAILED(CoCreateInstance(CLSID_LocalThumbnailCache, nullptr,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                              &cache))) {
    failure = win_names::kThumbnailNoCache;
  } else if (FAILED(cache->GetThumbnail(item, size.width(), kThumbnailFlags,
                                        &shared, nullptr, nullptr))) {
    failure = win_names::kThumbnailNotMade;
  } else if (FAILED(shared->GetSharedBitmap(&bitmap))) {
    failure = win_names::kThumbnailNoBitmap;
  } else if (!GetObjectW(bitmap, sizeof(description), &description)) {
    failure = win_names::kThumbnailNoDescription;
  } else {
    ICONINFO icon_info{};
    icon_info.fIcon = TRUE;
    // The icon is only a way to get from an HBITMAP to Skia pixels. CreateIconIndirect copies the
    // bitmaps, so the icon is destroyed separately and `bitmap` stays with `shared`.
    icon_info.hbmMask = bitmap;
    icon_info.hbmColor = bitmap;
    HICON icon = CreateIconIndirect(&icon_info);
    const SkBitmap pixels = IconUtil::CreateSkBitmapFromHICON(icon);
    DestroyIcon(icon);
    PromiseResolutionScope scope(*promise);
    v8::Local<v8::Object> image =
        NativeImageWrapper::Create(
            promise->isolate(),
            gfx::Image(gfx::ImageSkia::CreateFromBitmap(pixels, 1.0f)))
            .first;
    if (!image.IsEmpty()) {
      std::ignore = promise->ResolverHandle()->Resolve(scope.context(), image);
    }
  }
  // Null when the chain stopped before this object was obtained; the same holds for the cache.
  if (shared) {
    shared->Release();
  }
  if (cache) {
    cache->Release();
  }
  item->Release();
  return failure;
}

}  // namespace

v8::Local<v8::Promise> CreateThumbnailFromPath(v8::Isolate* isolate,
                                               const base::FilePath& path,
                                               const gfx::Size& size) {
  // Declared first so that COM is up before the shell calls and stays up until the interfaces have
  // been released.
  base::win::ScopedCOMInitializer com;
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  // Both sides are checked, although only the width is passed to the shell: 64 x 32 asks for a
  // size of 64.
  if (size.width() == 0 || size.height() == 0) {
    std::ignore =
        promise.RejectWithErrorText(native_image_names::kEmptyThumbnailSize);
    return result;
  }
  const std::string_view failure = SettleWithThumbnail(&promise, path, size);
  // Empty text is the sign of success, so a failure text must never be empty or its rejection
  // would be skipped.
  if (!failure.empty()) {
    std::ignore = promise.RejectWithErrorText(failure);
  }
  return result;
}

}  // namespace vireo
