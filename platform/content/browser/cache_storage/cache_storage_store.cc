/*
 * Runs cache operations as SQL on one connection, over a table of cache names and a table of
 * entries that both carry the serialized origin. Run, DeleteOrigin and DeleteAll first go through
 * EnsureOpen, which opens the database and creates the schema; Execute, Exists and Put use the
 * connection without checking it. No foreign key ties the tables, so the code does: Put requires
 * the cache to exist, and deletions cover both tables. Lists travel as packed strings and entry
 * ids as decimal text.
 */
#include "platform/content/browser/cache_storage/cache_storage_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/logging.h"
#include "platform/content/browser/sql_statement.h"

namespace content {
namespace {

using blink::mojom::CacheStorageOp;
using blink::mojom::CacheStorageReply;
using blink::mojom::PackCacheStorageList;
using blink::mojom::UnpackCacheStorageList;

constexpr char kDirectoryName[] = "Cache Storage";
constexpr char kFileName[] = "caches.sqlite";
constexpr char kInMemory[] = ":memory:";

// Cache names and descriptions are the document's texts, kept as bytes;
// rowids keep the order caches and entries were made in.
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS caches ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, origin TEXT NOT NULL,"
    " name BLOB NOT NULL, UNIQUE (origin, name));"
    "CREATE TABLE IF NOT EXISTS entries ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, origin TEXT NOT NULL,"
    " cache BLOB NOT NULL, description BLOB NOT NULL, body BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS entries_of_cache ON entries (origin, cache)";

// Takes 1 to 18 decimal digits, so the value fits: eighteen nines is below the int64_t limit of
// about 9.22 * 10^18. "42" gives 42; "", "-1" and "4x" are refused and leave `id` as it was.
bool ParseId(const std::string& text, int64_t* id) {
  if (text.empty() || text.size() > 18) {
    return false;
  }
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  *id = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

}  // namespace

// static
base::FilePath CacheStorageStore::FileIn(const base::FilePath& directory) {
  return directory.Append(kDirectoryName).Append(kFileName);
}

CacheStorageStore::CacheStorageStore(base::FilePath directory)
    : directory_(std::move(directory)) {}

CacheStorageStore::~CacheStorageStore() {
  if (db_) {
    sqlite3_close_v2(db_);
  }
}

// Tries once per store: later calls repeat the first outcome, so after a failure no operation
// finds a database until a new store is made.
bool CacheStorageStore::EnsureOpen() {
  if (db_ || open_failed_) {
    return db_ != nullptr;
  }
  const bool in_memory = directory_.empty();
  const base::FilePath file =
      in_memory ? base::FilePath(kInMemory) : FileIn(directory_);
  // SQLite creates the file but not its directory, which therefore comes first. NOMUTEX leaves out
  // SQLite's own locking of the connection, so two threads must not use it at once.
  if ((!in_memory && !base::CreateDirectory(file.DirName())) ||
      sqlite3_open_v2(
          file.value().c_str(), &db_,
          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
          nullptr) != SQLITE_OK) {
    LOG(ERROR) << "Cannot open the cache store at " << file.value();
    // SQLite usually hands back a connection even when opening fails, and it has to be closed. It
    // is null here when creating the directory failed, as the open was then skipped.
    if (db_) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
    }
    open_failed_ = true;
    return false;
  }
  // SQLite reads the file lazily, so one that is not a database first fails here. With WAL, NORMAL
  // syncs at checkpoints rather than at each commit: a power loss can drop the latest commits
  // without corrupting the file.
  if ((!in_memory && (!Execute("PRAGMA journal_mode=WAL") ||
                      !Execute("PRAGMA synchronous=NORMAL"))) ||
      !Execute(kSchema)) {
    LOG(ERROR) << "Cannot read the cache store at " << file.value();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    open_failed_ = true;
    return false;
  }
  return true;
}

bool CacheStorageStore::Execute(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool CacheStorageStore::Exists(const std::string& origin,
                               const std::string& cache) {
  SqlStatement select(db_,
                      "SELECT 1 FROM caches WHERE origin = ? AND name = ?");
  if (!select.valid()) {
    return false;
  }
  select.BindText(1, origin);
  // Bound as bytes because the column holds blobs: SQLite never finds a text value equal to a
  // blob, so BindText would match no cache.
  select.BindBytes(2, cache);
  return select.Step();
}

// The first item of `text` is itself a packed list of ids to delete; the others describe new
// entries, with one item in `body` for each. Three items in `text` thus mean two new entries and
// need two bodies.
bool CacheStorageStore::Put(const std::string& origin,
                            const std::string& cache,
                            const std::string& text,
                            const std::string& body) {
  std::vector<std::string> parts;
  std::vector<std::string> bodies;
  std::vector<std::string> removed;
  // The emptiness test must precede parts[0] and size() - 1, which would wrap around at zero.
  // These checks come before BEGIN, so returning here leaves no transaction open.
  if (!UnpackCacheStorageList(text, &parts) || parts.empty() ||
      !UnpackCacheStorageList(body, &bodies) ||
      !UnpackCacheStorageList(parts[0], &removed) ||
      bodies.size() != parts.size() - 1 || !Exists(origin, cache)) {
    return false;
  }
  // IMMEDIATE takes the write lock now, so a database locked by another connection fails here,
  // before any change.
  if (!Execute("BEGIN IMMEDIATE")) {
    return false;
  }
  bool ok = true;
  for (const std::string& text_id : removed) {
    int64_t id = 0;
    SqlStatement remove(
        db_, "DELETE FROM entries WHERE id = ? AND origin = ? AND cache = ?");
    // A malformed id fails the whole put, whereas kRemove passes over it.
    if (!ParseId(text_id, &id) || !remove.valid()) {
      ok = false;
      break;
    }
    remove.BindNumber(1, id);
    remove.BindText(2, origin);
    remove.BindBytes(3, cache);
    ok = remove.Run() && ok;
  }
  // Inserting in list order gives rising ids, the order kEntries returns. parts[0] held the
  // removals, so bodies[0] belongs to parts[1].
  for (size_t i = 0; ok && i < bodies.size(); ++i) {
    SqlStatement insert(db_,
                        "INSERT INTO entries (origin, cache, description, body)"
                        " VALUES (?, ?, ?, ?)");
    if (!insert.valid()) {
      ok = false;
      break;
    }
    insert.BindText(1, origin);
    insert.BindBytes(2, cache);
    insert.BindBytes(3, parts[i + 1]);
    insert.BindBytes(4, bodies[i]);
    ok = insert.Run();
  }
  Execute(ok ? "COMMIT" : "ROLLBACK");
  return ok;
}

// A case that breaks early returns the reply as constructed, so the caller cannot tell a missing
// cache from a failed statement.
CacheStorageReply CacheStorageStore::Run(const std::string& origin,
                                         CacheStorageOp op,
                                         const std::string& cache,
                                         const std::string& text,
                                         const std::string& body) {
  CacheStorageReply reply;
  if (!EnsureOpen()) {
    return reply;
  }
  switch (op) {
    case CacheStorageOp::kKeys: {
      SqlStatement select(
          db_, "SELECT name FROM caches WHERE origin = ? ORDER BY id");
      if (!select.valid()) {
        break;
      }
      select.BindText(1, origin);
      std::vector<std::string> names;
      while (select.Step()) {
        names.push_back(select.ColumnBytes(0));
      }
      reply.ok = true;
      reply.text = PackCacheStorageList(names);
      break;
    }
    case CacheStorageOp::kHas:
      reply.ok = Exists(origin, cache);
      break;
    // Opening an existing cache succeeds too: the UNIQUE pair makes the insert a no-op, and the
    // old row keeps its id and so its place in kKeys.
    case CacheStorageOp::kOpen: {
      SqlStatement insert(
          db_, "INSERT OR IGNORE INTO caches (origin, name) VALUES (?, ?)");
      if (!insert.valid()) {
        break;
      }
      insert.BindText(1, origin);
      insert.BindBytes(2, cache);
      reply.ok = insert.Run();
      break;
    }
    case CacheStorageOp::kDelete: {
      if (!Exists(origin, cache)) {
        break;
      }
      SqlStatement entries(
          db_, "DELETE FROM entries WHERE origin = ? AND cache = ?");
      SqlStatement caches(db_,
                          "DELETE FROM caches WHERE origin = ? AND name = ?");
      if (!entries.valid() || !caches.valid()) {
        break;
      }
      entries.BindText(1, origin);
      entries.BindBytes(2, cache);
      caches.BindText(1, origin);
      caches.BindBytes(2, cache);
      // Entries go first, and a failure there keeps the cache's row. Otherwise leftover entries
      // would reappear when a cache of the same name is opened again.
      reply.ok = entries.Run() && caches.Run();
      break;
    }
    case CacheStorageOp::kEntries: {
      // An empty cache and a missing one both select no rows, so existence is asked separately;
      // only the empty one replies ok.
      if (!Exists(origin, cache)) {
        break;
      }
      SqlStatement select(db_,
                          "SELECT id, description FROM entries"
                          " WHERE origin = ? AND cache = ? ORDER BY id");
      if (!select.valid()) {
        break;
      }
      select.BindText(1, origin);
      select.BindBytes(2, cache);
      std::vector<std::string> items;
      while (select.Step()) {
        // Ids and descriptions alternate in one flat list: entries 4 and 9 give "4", its
        // description, "9", its description. Bodies are left to kBody.
        items.push_back(std::to_string(select.ColumnNumber(0)));
        items.push_back(select.ColumnBytes(1));
      }
      reply.ok = true;
      reply.text = PackCacheStorageList(items);
      break;
    }
    case CacheStorageOp::kBody: {
      int64_t id = 0;
      SqlStatement select(db_,
                          "SELECT body FROM entries"
                          " WHERE id = ? AND origin = ? AND cache = ?");
      if (!ParseId(text, &id) || !select.valid()) {
        break;
      }
      select.BindNumber(1, id);
      select.BindText(2, origin);
      select.BindBytes(3, cache);
      if (select.Step()) {
        reply.ok = true;
        reply.body = select.ColumnBytes(0);
      }
      break;
    }
    case CacheStorageOp::kPut:
      reply.ok = Put(origin, cache, text, body);
      break;
    // Each DELETE commits by itself, and one entry really removed is enough for ok: of ids 5 and
    // 99 with only 5 present, the reply is ok.
    case CacheStorageOp::kRemove: {
      std::vector<std::string> ids;
      if (!UnpackCacheStorageList(text, &ids)) {
        break;
      }
      for (const std::string& text_id : ids) {
        int64_t id = 0;
        SqlStatement remove(
            db_,
            "DELETE FROM entries WHERE id = ? AND origin = ? AND cache = ?");
        if (!ParseId(text_id, &id) || !remove.valid()) {
          continue;
        }
        remove.BindNumber(1, id);
        remove.BindText(2, origin);
        remove.BindBytes(3, cache);
        if (remove.Run() && sqlite3_changes(db_) > 0) {
          reply.ok = true;
        }
      }
      break;
    }
  }
  return reply;
}

// Opens the database even if nothing has used it yet, since rows from an earlier run may be on
// disk.
void CacheStorageStore::DeleteOrigin(const std::string& origin) {
  if (!EnsureOpen()) {
    return;
  }
  for (const char* sql : {"DELETE FROM entries WHERE origin = ?",
                          "DELETE FROM caches WHERE origin = ?"}) {
    SqlStatement remove(db_, sql);
    if (remove.valid()) {
      remove.BindText(1, origin);
      remove.Run();
    }
  }
}

// Empties the tables but keeps the file and schema, so the open connection goes on working.
void CacheStorageStore::DeleteAll() {
  if (EnsureOpen()) {
    Execute("DELETE FROM entries; DELETE FROM caches");
  }
}

}  // namespace content
