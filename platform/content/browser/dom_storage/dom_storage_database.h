#ifndef PLATFORM_CONTENT_BROWSER_DOM_STORAGE_DOM_STORAGE_DATABASE_H_
#define PLATFORM_CONTENT_BROWSER_DOM_STORAGE_DOM_STORAGE_DATABASE_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/blink/public/common/dom_storage/dom_storage_ipc.h"

struct sqlite3;

namespace content {

// One change to the lasting items of an origin, as the store applies it.
struct DOMStorageWrite {
  // `kClearAll` ignores the origin: every origin's items go.
  enum class Kind { kSet, kRemove, kClearOrigin, kClearAll };
  Kind kind = Kind::kSet;
  std::string origin;
  std::u16string key;
  std::u16string value;
};

// The lasting items of every origin of a storage partition, in one SQLite
// file. Opened on first use; a file that cannot be opened or read leaves
// the store empty and writes failing, never the browser stopped. Lives on
// its own sequence of the thread pool (it blocks on the disk), made on the
// UI thread and used and destroyed on that sequence only.
class DOMStorageDatabase {
 public:
  // The file within a partition's directory.
  static base::FilePath FileIn(const base::FilePath& directory);

  explicit DOMStorageDatabase(base::FilePath directory);
  DOMStorageDatabase(const DOMStorageDatabase&) = delete;
  DOMStorageDatabase& operator=(const DOMStorageDatabase&) = delete;
  ~DOMStorageDatabase();

  blink::mojom::StorageItems ReadOrigin(const std::string& origin);
  // In one transaction, in order; false when the file took none of them.
  bool Apply(const std::vector<DOMStorageWrite>& writes);

 private:
  bool EnsureOpen();
  bool Execute(const char* sql);

  const base::FilePath directory_;
  sqlite3* db_ = nullptr;
  bool open_failed_ = false;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_DOM_STORAGE_DOM_STORAGE_DATABASE_H_
