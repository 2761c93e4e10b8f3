/*
 * Stores the items of all origins in one SQLite table, keyed by origin and item key. ReadOrigin
 * and Apply both start with EnsureOpen, which creates the directory, file and table on first use
 * and remembers a failure. Apply wraps a batch in a transaction, while ReadOrigin runs a single
 * query. The connection is opened without SQLite's own locking, so calls must not overlap.
 */
#include "platform/content/browser/dom_storage/dom_storage_database.h"

#include <sqlite3.h>

#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/logging.h"
#include "platform/content/browser/sql_statement.h"

namespace content {
namespace {

constexpr char kDirectoryName[] = "Local Storage";
constexpr char kFileName[] = "items.sqlite";

// Keys and values are kept as their UTF-16 units, so that any text a page
// stores (lone surrogates too) comes back as it went in.
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS items ("
    " origin TEXT NOT NULL, key BLOB NOT NULL, value BLOB NOT NULL,"
    " PRIMARY KEY (origin, key)) WITHOUT ROWID";

}  // namespace

// static
base::FilePath DOMStorageDatabase::FileIn(const base::FilePath& directory) {
  // For a directory /p this is "/p/Local Storage/items.sqlite"; EnsureOpen creates the folder
  // between.
  return directory.Append(kDirectoryName).Append(kFileName);
}

// Touches no disk, so it can run on a thread that must not block.
DOMStorageDatabase::DOMStorageDatabase(base::FilePath directory)
    : directory_(std::move(directory)) {}

DOMStorageDatabase::~DOMStorageDatabase() {
  if (db_) {
    sqlite3_close_v2(db_);
  }
}

bool DOMStorageDatabase::EnsureOpen() {
  // Opening is tried once. After a failure later calls return false straight away, without trying
  // or logging again.
  if (db_ || open_failed_) {
    return db_ != nullptr;
  }
  const base::FilePath file = FileIn(directory_);
  if (!base::CreateDirectory(file.DirName()) ||
      sqlite3_open_v2(
          file.value().c_str(), &db_,
          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
          nullptr) != SQLITE_OK) {
    LOG(ERROR) << "Cannot open the local storage at " << file.value();
    // SQLite can hand back a connection even when opening fails, and it must be closed. Setting it
    // to null matters as well, because a non-null `db_` counts as open.
    if (db_) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
    }
    open_failed_ = true;
    return false;
  }
  // A write-ahead log survives the process ending at any point; each
  // transaction is on disk before the next begins.
  if (!Execute("PRAGMA journal_mode=WAL") ||
      !Execute("PRAGMA synchronous=NORMAL") || !Execute(kSchema)) {
    LOG(ERROR) << "Cannot read the local storage at " << file.value();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    open_failed_ = true;
    return false;
  }
  return true;
}

bool DOMStorageDatabase::Execute(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

blink::mojom::StorageItems DOMStorageDatabase::ReadOrigin(
    const std::string& origin) {
  blink::mojom::StorageItems items;
  if (!EnsureOpen()) {
    return items;
  }
  SqlStatement select(db_, "SELECT key, value FROM items WHERE origin = ?");
  if (!select.valid()) {
    return items;
  }
  select.BindText(1, origin);
  // The loop ends on an error as it does on the last row, so the result then holds the rows read
  // so far.
  while (sqlite3_step(select.get()) == SQLITE_ROW) {
    items[select.ColumnUnits(0)] = select.ColumnUnits(1);
  }
  return items;
}

bool DOMStorageDatabase::Apply(const std::vector<DOMStorageWrite>& writes) {
  if (writes.empty()) {
    return true;
  }
  if (!EnsureOpen() || !Execute("BEGIN")) {
    return false;
  }
  // REPLACE works through the primary key of origin and key: setting an existing item overwrites
  // its row and does not add another.
  SqlStatement set(db_,
                   "INSERT OR REPLACE INTO items (origin, key, value) "
                   "VALUES (?, ?, ?)");
  SqlStatement remove(db_, "DELETE FROM items WHERE origin = ? AND key = ?");
  SqlStatement clear(db_, "DELETE FROM items WHERE origin = ?");
  SqlStatement clear_all(db_, "DELETE FROM items");
  // If one statement cannot be prepared, no write is tried and the transaction just begun is
  // rolled back below.
  bool ok = set.valid() && remove.valid() && clear.valid() && clear_all.valid();
  for (const DOMStorageWrite& write : writes) {
    // The first failing write ends the batch; the writes after it are not tried.
    if (!ok) {
      break;
    }
    switch (write.kind) {
      case DOMStorageWrite::Kind::kSet:
        set.BindText(1, write.origin);
        set.BindUnits(2, write.key);
        set.BindUnits(3, write.value);
        ok = set.Run();
        break;
      case DOMStorageWrite::Kind::kRemove:
        remove.BindText(1, write.origin);
        remove.BindUnits(2, write.key);
        ok = remove.Run();
        break;
      case DOMStorageWrite::Kind::kClearOrigin:
        clear.BindText(1, write.origin);
        ok = clear.Run();
        break;
      case DOMStorageWrite::Kind::kClearAll:
        ok = clear_all.Run();
        break;
    }
  }
  if (!ok) {
    // Logged before the rollback, because SQLite's message is about the latest call on the
    // connection.
    LOG(ERROR) << "A local storage write failed: " << sqlite3_errmsg(db_);
    Execute("ROLLBACK");
    return false;
  }
  return Execute("COMMIT");
}

}  // namespace content
