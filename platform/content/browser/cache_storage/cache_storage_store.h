#ifndef PLATFORM_CONTENT_BROWSER_CACHE_STORAGE_CACHE_STORAGE_STORE_H_
#define PLATFORM_CONTENT_BROWSER_CACHE_STORAGE_CACHE_STORAGE_STORE_H_

#include <string>

#include "platform/base/files/file_path.h"
#include "platform/blink/public/common/cache_storage/cache_storage_ipc.h"

struct sqlite3;

namespace content {

// The request caches of every origin of a storage partition, in one SQLite
// file (or an SQLite database in memory for a partition kept in memory),
// by origin and cache name. Opened on first use; a file that cannot be
// opened leaves every cache missing, never the browser stopped. Used on
// one sequence of the thread pool only.
class CacheStorageStore {
 public:
  static base::FilePath FileIn(const base::FilePath& directory);

  // In `directory`, or in memory when it is empty.
  explicit CacheStorageStore(base::FilePath directory);
  CacheStorageStore(const CacheStorageStore&) = delete;
  CacheStorageStore& operator=(const CacheStorageStore&) = delete;
  ~CacheStorageStore();

  // `origin` is serialized and never opaque.
  blink::mojom::CacheStorageReply Run(const std::string& origin,
                                      blink::mojom::CacheStorageOp op,
                                      const std::string& cache,
                                      const std::string& text,
                                      const std::string& body);
  void DeleteOrigin(const std::string& origin);
  void DeleteAll();

 private:
  bool EnsureOpen();
  bool Execute(const char* sql);
  bool Exists(const std::string& origin, const std::string& cache);
  bool Put(const std::string& origin,
           const std::string& cache,
           const std::string& text,
           const std::string& body);

  const base::FilePath directory_;
  sqlite3* db_ = nullptr;
  bool open_failed_ = false;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_CACHE_STORAGE_CACHE_STORAGE_STORE_H_
