#ifndef PLATFORM_UI_BASE_ICON_MANAGER_H_
#define PLATFORM_UI_BASE_ICON_MANAGER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/cancelable_task_tracker.h"
#include "platform/base/task/task_runner.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/ui/gfx/image.h"

namespace ui {

// The shell icons of files, loaded on a worker, with a cache of every icon
// loaded so far. The shell here has no icons of its own: it knows those a
// test gave it and answers an empty image for every other file. Lives on
// the UI thread.
class IconManager {
 public:
  enum class IconSize { kSmall = 0, kNormal = 1, kLarge = 2 };
  using IconRequestCallback = base::OnceCallback<void(gfx::Image)>;

  IconManager();
  IconManager(const IconManager&) = delete;
  IconManager& operator=(const IconManager&) = delete;
  ~IconManager();

  // The icon an earlier load found; null when none was loaded. The pointer
  // stays valid while this manager lives.
  const gfx::Image* LookupIconFromFilepath(const base::FilePath& path,
                                           IconSize size,
                                           float scale);

  // Loads the icon of `path` at `size` and `scale` on a worker and calls
  // back on this thread with it, empty when the shell has none. The callback
  // is dropped unrun when `tracker` cancels it first or this manager goes.
  base::CancelableTaskTracker::TaskId LoadIcon(
      const base::FilePath& path,
      IconSize size,
      float scale,
      IconRequestCallback callback,
      base::CancelableTaskTracker* tracker);

  // The icon's edge in pixels at scale 1.
  static int EdgeForSize(IconSize size);

#if defined(VIREO_TESTING)
  // The shell shows `path` with an icon of one colour (0xAARRGGBB) at every
  // size from now on.
  static void SetShellIconForTesting(const base::FilePath& path,
                                     uint32_t color);
  static void ClearShellIconsForTesting();
#endif

 private:
  using CacheKey = std::tuple<base::FilePath::StringType, IconSize, float>;

  void OnIconLoaded(CacheKey key,
                    IconRequestCallback callback,
                    std::optional<uint32_t> color);

  scoped_refptr<base::TaskRunner> worker_;
  std::map<CacheKey, gfx::Image> cache_;
  THREAD_CHECKER(thread_checker_);
  base::WeakPtrFactory<IconManager> weak_factory_{this};
};

}  // namespace ui

#endif  // PLATFORM_UI_BASE_ICON_MANAGER_H_
