#ifndef PLATFORM_CONTENT_BROWSER_INDEXED_DB_INDEXED_DB_STORE_H_
#define PLATFORM_CONTENT_BROWSER_INDEXED_DB_INDEXED_DB_STORE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/blink/public/common/indexed_db/indexed_db_ipc.h"

struct sqlite3;

namespace content {

// The IndexedDB databases of every origin of a storage partition, in one
// SQLite file (or, for a partition kept in memory, an SQLite database in
// memory), by origin and database name. Opened on first use; a file that
// cannot be opened leaves the store empty and writes failing, never the
// browser stopped. Lives on its own sequence of the thread pool (it blocks
// on the disk), made on the UI thread and used and destroyed on that
// sequence only.
class IndexedDBStore {
 public:
  // The file within a partition's directory.
  static base::FilePath FileIn(const base::FilePath& directory);

  // In `directory`, or in memory when it is empty.
  explicit IndexedDBStore(base::FilePath directory);
  IndexedDBStore(const IndexedDBStore&) = delete;
  IndexedDBStore& operator=(const IndexedDBStore&) = delete;
  ~IndexedDBStore();

  std::optional<blink::mojom::IndexedDBStoredDatabase> Read(
      const std::string& origin,
      const std::string& name);
  // In one transaction, and only while the stored version is
  // `base_version` (0 for a database not kept); false when it took none.
  bool Commit(const std::string& origin,
              const std::string& name,
              uint64_t base_version,
              uint64_t version,
              const std::string& schema,
              const std::vector<blink::mojom::IndexedDBWrite>& writes);
  void Delete(const std::string& origin, const std::string& name);
  std::vector<blink::mojom::IndexedDBDatabaseInfo> List(
      const std::string& origin);
  void DeleteOrigin(const std::string& origin);
  void DeleteAll();

 private:
  bool EnsureOpen();
  bool Execute(const char* sql);
  // Removes a database's rows, in the transaction the caller runs.
  bool RemoveRows(const std::string& origin, const std::string& name);

  const base::FilePath directory_;
  sqlite3* db_ = nullptr;
  bool open_failed_ = false;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_INDEXED_DB_INDEXED_DB_STORE_H_
