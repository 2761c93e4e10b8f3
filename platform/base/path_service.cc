/*
 * Answers path lookups by integer key from one process-wide record guarded by a mutex. A lookup
 * consults the unavailable set, then the overrides, then the cache, and asks the providers last.
 * Providers run on a copy of their list with the mutex released, and their answer is cached unless
 * caching is off. Changing an override or registering a provider empties the cache.
 */
#include "platform/base/path_service.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/base/base_paths.h"
#include "platform/base/check.h"
#include "platform/base/files/file_util.h"

namespace base {

namespace {

struct Provider {
  PathService::ProviderFunc func;
  int key_start;
  int key_end;
};

struct PathData {
  PathData() {
    // Goes in first, so the backwards walk in `AskProviders` reaches it last and any later
    // provider can answer one of its keys differently.
    providers.push_back({&PathProvider, PATH_START, PATH_PLATFORM_END});
  }

  std::mutex lock;
  // Guarded by `lock`; newest last.
  std::vector<Provider> providers;
  // Guarded by `lock`.
  std::map<int, FilePath> cache;
  // Guarded by `lock`.
  std::map<int, FilePath> overrides;
  // Guarded by `lock`.
  bool cache_disabled = false;
  // Keys that answer nothing, for tests. Guarded by `lock`.
  std::set<int> unavailable;
};

// The first caller builds the record; initialisation of a function-local static runs once even
// when threads race here.
PathData* GetPathData() {
  // Leaked on purpose: paths may be asked for during process shutdown.
  static PathData* data = new PathData();
  return data;
}

// Returns the answer from the newest provider that has one. Every provider
// is asked: one may answer a few keys outside the range it owns.
bool AskProviders(const std::vector<Provider>& providers,
                  int key,
                  FilePath* result) {
  for (auto it = providers.rbegin(); it != providers.rend(); ++it) {
    FilePath path;
    // True with an empty path counts as no answer, so the next older provider gets its turn.
    if (!it->func(key, &path) || path.empty()) {
      continue;
    }
    if (path.ReferencesParent()) {
      path = MakeAbsoluteFilePath(path);
      // A path with ".." that cannot be made absolute fails the whole lookup; older providers are
      // not tried.
      if (path.empty()) {
        return false;
      }
    }
    *result = path;
    return true;
  }
  return false;
}

}  // namespace

// static
bool PathService::Get(int key, FilePath* result) {
  CHECK(result);
  // Refused before the overrides are looked at, so an override of `PATH_START` has no effect on
  // `Get`.
  if (key == PATH_START) {
    return false;
  }
  PathData* data = GetPathData();
  std::vector<Provider> providers;
  {
    std::lock_guard<std::mutex> guard(data->lock);
    if (data->unavailable.count(key)) {
      return false;
    }
    if (auto it = data->overrides.find(key); it != data->overrides.end()) {
      *result = it->second;
      return true;
    }
    if (auto it = data->cache.find(key); it != data->cache.end()) {
      *result = it->second;
      return true;
    }
    // `std::mutex` is not recursive: a provider calling `Get` with the lock held would deadlock,
    // hence the copy.
    providers = data->providers;
  }
  FilePath path;
  if (!AskProviders(providers, key, &path)) {
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(data->lock);
    // Read after the providers have run, so a `DisableCache` call made meanwhile is respected.
    if (!data->cache_disabled) {
      data->cache[key] = path;
    }
  }
  *result = path;
  return true;
}

// static
FilePath PathService::CheckedGet(int key) {
  FilePath path;
  CHECK(Get(key, &path)) << "no path for key " << key;
  return path;
}

// static
bool PathService::Override(int key, const FilePath& path) {
  return OverrideAndCreateIfNeeded(key, path, /*is_absolute=*/false,
                                   /*create=*/true);
}

// static
bool PathService::OverrideAndCreateIfNeeded(int key,
                                            const FilePath& path,
                                            bool is_absolute,
                                            bool create) {
  FilePath file_path = path;
  if (create && !PathExists(file_path) && !CreateDirectory(file_path)) {
    return false;
  }
  if (!is_absolute) {
    file_path = MakeAbsoluteFilePath(file_path);
    if (file_path.empty()) {
      return false;
    }
  }
  PathData* data = GetPathData();
  // Locked only after the file work, so slow disk calls do not block lookups, and a failure above
  // leaves the earlier override and cache as they were.
  std::lock_guard<std::mutex> guard(data->lock);
  data->cache.clear();
  data->overrides[key] = file_path;
  return true;
}

// static
bool PathService::RemoveOverrideForTests(int key) {
  PathData* data = GetPathData();
  std::lock_guard<std::mutex> guard(data->lock);
  if (data->overrides.erase(key) == 0) {
    return false;
  }
  data->cache.clear();
  return true;
}

// static
void PathService::RegisterProvider(ProviderFunc func,
                                   int key_start,
                                   int key_end) {
  CHECK(func);
  // The end is exclusive: 100 to 101 is a range of one key, while 100 to 100 is empty and fatal.
  CHECK_LT(key_start, key_end);
  PathData* data = GetPathData();
  std::lock_guard<std::mutex> guard(data->lock);
  data->providers.push_back({func, key_start, key_end});
  // Keys the new provider covers may now have another answer.
  data->cache.clear();
}

// static
void PathService::DisableCache() {
  PathData* data = GetPathData();
  std::lock_guard<std::mutex> guard(data->lock);
  data->cache.clear();
  data->cache_disabled = true;
}

// static
void PathService::ResetForTesting() {
  PathData* data = GetPathData();
  std::lock_guard<std::mutex> guard(data->lock);
  // Entry 0 is base's own provider, pushed by the `PathData` constructor, so this drops exactly
  // the registered ones.
  data->providers.resize(1);
  data->cache.clear();
  data->overrides.clear();
  data->cache_disabled = false;
}

}  // namespace base

namespace base {

// Needs no cache flush: `Get` checks this set first, and a cached answer simply shows again once
// the key is allowed.
void PathService::SetKeyUnavailableForTesting(int key, bool unavailable) {
  PathData* data = GetPathData();
  std::lock_guard<std::mutex> guard(data->lock);
  if (unavailable) {
    data->unavailable.insert(key);
  } else {
    data->unavailable.erase(key);
  }
}

}  // namespace base
