#ifndef PLATFORM_BASE_PATH_SERVICE_H_
#define PLATFORM_BASE_PATH_SERVICE_H_

#include "platform/base/files/file_path.h"

namespace base {

// Well-known paths by integer key. Providers compute them; each owns a range
// of keys but may answer others too. The newest provider is asked first,
// and the first answer is cached per key. An override beats both. Base's own
// keys (base_paths.h) need no registration. Thread-safe; providers are called
// without the service's lock held, so they may call `Get` themselves.
class PathService {
 public:
  // Answers `key`, or returns false to let older providers try.
  using ProviderFunc = bool (*)(int key, FilePath* result);

  PathService() = delete;

  // False when no provider answers `key`; `result` must not be null.
  static bool Get(int key, FilePath* result);
  // CHECKs that `key` has an answer.
  static FilePath CheckedGet(int key);

  // Same as `OverrideAndCreateIfNeeded(key, path, false, true)`.
  static bool Override(int key, const FilePath& path);
  // Makes `path` the answer for `key`. With `create`, a missing directory
  // is created first; unless `is_absolute`, the path is made absolute, which
  // needs it to exist. False if either step fails. Drops the cache, as other
  // answers may derive from this one.
  static bool OverrideAndCreateIfNeeded(int key,
                                        const FilePath& path,
                                        bool is_absolute,
                                        bool create);
  // True if there was an override to remove.
  static bool RemoveOverrideForTests(int key);

  // `func` owns the keys in [`key_start`, `key_end`).
  static void RegisterProvider(ProviderFunc func, int key_start, int key_end);

  // Drops the cache and stops caching, for paths that may change.
  static void DisableCache();

  // Drops overrides, the cache and every provider but base's own, and turns
  // caching back on.
  static void ResetForTesting();
  // While set, `Get` answers nothing for `key`.
  static void SetKeyUnavailableForTesting(int key, bool unavailable);
};

}  // namespace base

#endif  // PLATFORM_BASE_PATH_SERVICE_H_
