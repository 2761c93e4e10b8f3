/*
 * Keeps databases and their records in two SQLite tables, keyed by origin and database name. The
 * public calls first go through EnsureOpen, which opens the connection once and remembers a
 * failure. The changes run between BEGIN and COMMIT or ROLLBACK, so the row in databases and its
 * rows in records change together. Commit also compares versions, which is how two documents
 * working on the same database are kept from overwriting each other's upgrades. A failed read
 * looks like an empty store, and only Commit reports failure to its caller.
 */
#include "platform/content/browser/indexed_db/indexed_db_store.h"

#include <sqlite3.h>

#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/logging.h"
#include "platform/content/browser/sql_statement.h"

namespace content {
namespace {

using blink::mojom::IndexedDBDatabaseInfo;
using blink::mojom::IndexedDBStoredDatabase;
using blink::mojom::IndexedDBWrite;

// These two names make up the path on disk, so changing either would leave existing databases
// behind unread.
constexpr char kDirectoryName[] = "IndexedDB";
constexpr char kFileName[] = "databases.sqlite";
// SQLite takes this special name as a request for a private database in memory, which is gone once
// the connection closes.
constexpr char kInMemory[] = ":memory:";

// Names, key texts and schemas are the document's texts, kept as bytes.
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS databases ("
    " origin TEXT NOT NULL, name BLOB NOT NULL, version INTEGER NOT NULL,"
    " schema BLOB NOT NULL, PRIMARY KEY (origin, name)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS records ("
    " origin TEXT NOT NULL, name BLOB NOT NULL, store INTEGER NOT NULL,"
    " key BLOB NOT NULL, value BLOB NOT NULL,"
    " PRIMARY KEY (origin, name, store, key)) WITHOUT ROWID";

}  // namespace

// static
base::FilePath IndexedDBStore::FileIn(const base::FilePath& directory) {
  // EnsureOpen uses this same path, so callers that need the file find the one the store opens.
  return directory.Append(kDirectoryName).Append(kFileName);
}

IndexedDBStore::IndexedDBStore(base::FilePath directory)
    : directory_(std::move(directory)) {}

IndexedDBStore::~IndexedDBStore() {
  if (db_) {
    sqlite3_close_v2(db_);
  }
}

// Opens the database on the first call and gives the remembered outcome afterwards. A failure
// holds for the life of the object: later calls return false without trying the disk again.
bool IndexedDBStore::EnsureOpen() {
  if (db_ || open_failed_) {
    return db_ != nullptr;
  }
  const bool in_memory = directory_.empty();
  const base::FilePath file =
      in_memory ? base::FilePath(kInMemory) : FileIn(directory_);
  // The directory must exist first, since SQLite creates the file but not its parent directories.
  // NOMUTEX leaves out SQLite's own lock on the connection, which is why the store has to stay on
  // one sequence.
  if ((!in_memory && !base::CreateDirectory(file.DirName())) ||
      sqlite3_open_v2(
          file.value().c_str(), &db_,
          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
          nullptr) != SQLITE_OK) {
    LOG(ERROR) << "Cannot open the IndexedDB store at " << file.value();
    // SQLite usually hands back a handle even when opening fails, and it must still be closed.
    // Setting it to null keeps the destructor from closing it twice.
    if (db_) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
    }
    open_failed_ = true;
    return false;
  }
  // A write-ahead log survives the process ending at any point; each
  // transaction is on disk before the next begins.
  if ((!in_memory && (!Execute("PRAGMA journal_mode=WAL") ||
                      !Execute("PRAGMA synchronous=NORMAL"))) ||
      !Execute(kSchema)) {
    LOG(ERROR) << "Cannot read the IndexedDB store at " << file.value();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    open_failed_ = true;
    return false;
  }
  return true;
}

// Suits only SQL without parameters, as nothing is bound and result rows are discarded. It needs
// an open db_.
bool IndexedDBStore::Execute(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<IndexedDBStoredDatabase> IndexedDBStore::Read(
    const std::string& origin,
    const std::string& name) {
  if (!EnsureOpen()) {
    return std::nullopt;
  }
  // Both statements are prepared before either runs, so a records table that cannot be queried
  // gives no database rather than one that seems empty.
  SqlStatement select(db_,
                      "SELECT version, schema FROM databases"
                      " WHERE origin = ? AND name = ?");
  SqlStatement records(db_,
                       "SELECT store, value FROM records"
                       " WHERE origin = ? AND name = ? ORDER BY store, key");
  if (!select.valid() || !records.valid()) {
    return std::nullopt;
  }
  select.BindText(1, origin);
  select.BindBytes(2, name);
  // No row in databases means the database does not exist, and the records are then not looked at.
  if (!select.Step()) {
    return std::nullopt;
  }
  IndexedDBStoredDatabase database;
  database.version = static_cast<uint64_t>(select.ColumnNumber(0));
  database.schema = select.ColumnBytes(1);
  records.BindText(1, origin);
  records.BindBytes(2, name);
  // Records come grouped by store and, within a store, in byte order of their keys. The key itself
  // is not returned, so this order is all the caller learns of it here.
  while (records.Step()) {
    database.records.push_back({static_cast<uint32_t>(records.ColumnNumber(0)),
                                records.ColumnBytes(1)});
  }
  return database;
}

// Checks the stored version, writes the new version and schema, then applies the writes in their
// given order. The first step that fails stops the rest and rolls everything back.
bool IndexedDBStore::Commit(const std::string& origin,
                            const std::string& name,
                            uint64_t base_version,
                            uint64_t version,
                            const std::string& schema,
                            const std::vector<IndexedDBWrite>& writes) {
  if (!EnsureOpen() || !Execute("BEGIN")) {
    return false;
  }
  bool ok = true;
  {
    // The statements live in a block of their own so that they are destroyed before COMMIT or
    // ROLLBACK runs.
    SqlStatement select(db_,
                        "SELECT version FROM databases"
                        " WHERE origin = ? AND name = ?");
    SqlStatement database(
        db_,
        "INSERT OR REPLACE INTO databases"
        " (origin, name, version, schema) VALUES (?, ?, ?, ?)");
    SqlStatement put(
        db_,
        "INSERT OR REPLACE INTO records"
        " (origin, name, store, key, value) VALUES (?, ?, ?, ?, ?)");
    SqlStatement remove(db_,
                        "DELETE FROM records WHERE origin = ? AND name = ?"
                        " AND store = ? AND key = ?");
    SqlStatement clear(db_,
                       "DELETE FROM records WHERE origin = ? AND name = ?"
                       " AND store = ?");
    ok = select.valid() && database.valid() && put.valid() && remove.valid() &&
         clear.valid();
    // Stays 0 when no row is found, so a new database commits only with a base_version of 0.
    uint64_t stored = 0;
    if (ok) {
      select.BindText(1, origin);
      select.BindBytes(2, name);
      if (select.Step()) {
        stored = static_cast<uint64_t>(select.ColumnNumber(0));
      }
    }
    // If two documents both read version 4 and the first commits version 5, the second still
    // brings base 4, finds 5 stored and is refused.
    if (ok && stored != base_version) {
      // Another document changed the database since this one read it.
      LOG(WARNING) << "An IndexedDB commit of a database another document "
                      "changed was refused";
      ok = false;
    }
    if (ok) {
      // REPLACE acts on the primary key of origin and name, so an existing database gets its
      // version and schema overwritten instead of a second row.
      database.BindText(1, origin);
      database.BindBytes(2, name);
      database.BindNumber(3, static_cast<int64_t>(version));
      database.BindBytes(4, schema);
      ok = database.Run();
    }
    for (const IndexedDBWrite& write : writes) {
      if (!ok) {
        break;
      }
      // Each statement is prepared once and bound again for every write that uses it. Any kind
      // other than put or delete clears the whole store.
      SqlStatement& statement = write.kind == IndexedDBWrite::Kind::kPut ? put
                                : write.kind == IndexedDBWrite::Kind::kDelete
                                    ? remove
                                    : clear;
      // The three statements share their first three parameters. The key is the fourth in put and
      // remove, and the value is the fifth in put alone. Adding a parameter to one of them means
      // keeping this numbering in step.
      statement.BindText(1, origin);
      statement.BindBytes(2, name);
      statement.BindNumber(3, write.store);
      if (write.kind != IndexedDBWrite::Kind::kClearStore) {
        statement.BindBytes(4, write.key);
      }
      if (write.kind == IndexedDBWrite::Kind::kPut) {
        statement.BindBytes(5, write.value);
      }
      ok = statement.Run();
    }
  }
  if (!ok) {
    Execute("ROLLBACK");
    return false;
  }
  return Execute("COMMIT");
}

// Neither begins nor ends a transaction: when it returns false the records may already be deleted,
// and the caller has to roll back.
bool IndexedDBStore::RemoveRows(const std::string& origin,
                                const std::string& name) {
  SqlStatement records(db_,
                       "DELETE FROM records WHERE origin = ? AND name = ?");
  SqlStatement database(db_,
                        "DELETE FROM databases WHERE origin = ? AND name = ?");
  if (!records.valid() || !database.valid()) {
    return false;
  }
  records.BindText(1, origin);
  records.BindBytes(2, name);
  database.BindText(1, origin);
  database.BindBytes(2, name);
  return records.Run() && database.Run();
}

void IndexedDBStore::Delete(const std::string& origin,
                            const std::string& name) {
  if (!EnsureOpen() || !Execute("BEGIN")) {
    return;
  }
  // RemoveRows has returned, and its statements are gone, before the transaction is ended.
  Execute(RemoveRows(origin, name) ? "COMMIT" : "ROLLBACK");
}

// Reads only names and versions, in byte order of the names. An empty list can mean no databases
// or a store that could not be opened.
std::vector<IndexedDBDatabaseInfo> IndexedDBStore::List(
    const std::string& origin) {
  std::vector<IndexedDBDatabaseInfo> infos;
  if (!EnsureOpen()) {
    return infos;
  }
  SqlStatement select(db_,
                      "SELECT name, version FROM databases WHERE origin = ?"
                      " ORDER BY name");
  if (!select.valid()) {
    return infos;
  }
  select.BindText(1, origin);
  while (select.Step()) {
    infos.push_back(
        {select.ColumnBytes(0), static_cast<uint64_t>(select.ColumnNumber(1))});
  }
  return infos;
}

// Origin is the first column of both primary keys, so the rows to delete lie together and no full
// scan is needed.
void IndexedDBStore::DeleteOrigin(const std::string& origin) {
  if (!EnsureOpen() || !Execute("BEGIN")) {
    return;
  }
  SqlStatement records(db_, "DELETE FROM records WHERE origin = ?");
  SqlStatement databases(db_, "DELETE FROM databases WHERE origin = ?");
  bool ok = records.valid() && databases.valid();
  if (ok) {
    records.BindText(1, origin);
    databases.BindText(1, origin);
    ok = records.Run() && databases.Run();
  }
  Execute(ok ? "COMMIT" : "ROLLBACK");
}

void IndexedDBStore::DeleteAll() {
  if (!EnsureOpen() || !Execute("BEGIN")) {
    return;
  }
  // Empties the tables but keeps them, the file and the open connection, so the store can be used
  // again at once.
  const bool ok =
      Execute("DELETE FROM records") && Execute("DELETE FROM databases");
  Execute(ok ? "COMMIT" : "ROLLBACK");
}

}  // namespace content
