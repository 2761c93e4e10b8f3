/*
 * Turns a file path into a square icon of one colour in two steps. LoadIcon posts ReadShellIcon to
 * a worker, which looks up the colour; OnIconLoaded then builds the bitmap on the manager's
 * thread, caches it and runs the callback. LoadIcon does not consult the cache, so a caller
 * wanting to avoid a reload tries LookupIconFromFilepath first. The colour table is shared by all
 * managers and locked, while each cache is unlocked and confined to its manager's thread.
 */
#include "platform/ui/base/icon_manager.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/platform_journal.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/task/task_traits.h"
#include "platform/base/task/thread_pool.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/image_skia.h"

namespace ui {
namespace {

// The icons the shell knows, by path: their colour. Read by the workers.
struct ShellIcons {
  base::Lock lock;
  std::map<base::FilePath::StringType, uint32_t> colors;
};

ShellIcons& GetShellIcons() {
  static base::NoDestructor<ShellIcons> icons;
  return *icons;
}

// What the shell answers for `path`: its icon's colour, or none.
std::optional<uint32_t> ReadShellIcon(base::FilePath path,
                                      IconManager::IconSize size,
                                      float scale) {
  // Recorded before the lookup, so requests for unknown files show up too. The scale is written as
  // a percentage: 1.25 becomes 125%.
  base::PlatformJournal::Record(
      "shell.ExtractIcon(" + path.value() + ", " +
      std::to_string(static_cast<int>(size)) + ", " +
      std::to_string(static_cast<int>(std::lround(scale * 100))) + "%)");
  ShellIcons& icons = GetShellIcons();
  base::AutoLock hold(icons.lock);
  auto found = icons.colors.find(path.value());
  if (found == icons.colors.end()) {
    return std::nullopt;
  }
  return found->second;
}

// A square icon of one colour, `edge` pixels at scale 1; empty when its
// pixels cannot be had.
gfx::Image MakeIcon(uint32_t color, int edge, float scale) {
  // Rounds to the nearest pixel: an edge of 16 gives 20 at scale 1.25, and 18 at 1.1 (17.6). A
  // zero or negative scale ends in the empty image.
  const int pixels = static_cast<int>(std::lround(edge * scale));
  SkBitmap bitmap;
  if (pixels <= 0 || !bitmap.tryAllocN32Pixels(pixels, pixels)) {
    return gfx::Image();
  }
  for (int y = 0; y < pixels; ++y) {
    for (int x = 0; x < pixels; ++x) {
      *bitmap.getAddr32(x, y) = color;
    }
  }
  return gfx::Image(gfx::ImageSkia::CreateFromBitmap(bitmap, scale));
}

}  // namespace

IconManager::IconManager()
    : worker_(base::ThreadPool::CreateTaskRunner(
          {base::MayBlock(), base::TaskPriority::USER_VISIBLE})) {}

IconManager::~IconManager() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
}

const gfx::Image* IconManager::LookupIconFromFilepath(
    const base::FilePath& path,
    IconSize size,
    float scale) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The scale is compared exactly, as a float, so an icon loaded at 1.25 is not found at 1.5.
  auto found = cache_.find(CacheKey(path.value(), size, scale));
  return found == cache_.end() ? nullptr : &found->second;
}

base::CancelableTaskTracker::TaskId IconManager::LoadIcon(
    const base::FilePath& path,
    IconSize size,
    float scale,
    IconRequestCallback callback,
    base::CancelableTaskTracker* tracker) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CHECK(tracker);
  // The worker's step is a free function given its own arguments, so it touches no member; the
  // weak pointer keeps the reply from running on a destroyed manager.
  return tracker->PostTaskAndReplyWithResult(
      worker_.get(), FROM_HERE,
      base::BindOnce(&ReadShellIcon, path, size, scale),
      base::BindOnce(&IconManager::OnIconLoaded, weak_factory_.GetWeakPtr(),
                     CacheKey(path.value(), size, scale), std::move(callback)));
}

// static
int IconManager::EdgeForSize(IconSize size) {
  if (size == IconSize::kSmall) {
    return 16;
  }
  return size == IconSize::kLarge ? 48 : 32;
}

void IconManager::OnIconLoaded(CacheKey key,
                               IconRequestCallback callback,
                               std::optional<uint32_t> color) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  gfx::Image icon;
  if (color) {
    icon = MakeIcon(*color, EdgeForSize(std::get<1>(key)), std::get<2>(key));
  }
  // An empty result is not cached, so a later load asks the shell again, and an icon cached
  // earlier under this key stays.
  if (!icon.IsEmpty()) {
    // Assigns in place: std::map does not move its elements, so a pointer handed out earlier stays
    // valid but now shows the new icon.
    cache_[key] = icon;
  }
  // Runs last, with no member used after it, because the callback may destroy this manager.
  std::move(callback).Run(std::move(icon));
}

#if defined(VIREO_TESTING)
// static
void IconManager::SetShellIconForTesting(const base::FilePath& path,
                                         uint32_t color) {
  ShellIcons& icons = GetShellIcons();
  base::AutoLock hold(icons.lock);
  icons.colors[path.value()] = color;
}

// static
void IconManager::ClearShellIconsForTesting() {
  ShellIcons& icons = GetShellIcons();
  base::AutoLock hold(icons.lock);
  // Empties only the shared table; icons already cached by a manager can still be looked up there.
  icons.colors.clear();
}
#endif

}  // namespace ui
