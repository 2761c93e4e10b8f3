/*
 * Turns cookie adds, access-time updates and deletes into rows of one SQLite table, and turns the
 * rows back into cookies at load. Load reads the table on the calling thread, then starts the
 * backend's thread, which uses `db_` from then on. Enqueue queues a copy of each change under
 * `lock_`, and Commit takes the whole queue and writes it through prepared statements. Close stops
 * the thread before it commits what is left and closes the file. The column order in the SELECT
 * and the INSERT must match the numbers used to read and bind.
 */
#include "platform/network/net/cookies/sqlite_cookie_backend.h"

#include <sqlite3.h>

#include <cstdio>
#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/os_crypt/os_crypt.h"

namespace net {
namespace {

// The UNIQUE clause decides when two rows are the same cookie. The INSERT OR REPLACE in Commit
// relies on it to replace a row instead of adding a second, and the WHERE clauses there name the
// same four columns.
constexpr char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS cookies("
    "creation_utc INTEGER NOT NULL,"
    "host_key TEXT NOT NULL,"
    "top_frame_site_key TEXT NOT NULL,"
    "name TEXT NOT NULL,"
    "value TEXT NOT NULL,"
    "encrypted_value BLOB NOT NULL,"
    "path TEXT NOT NULL,"
    "expires_utc INTEGER NOT NULL,"
    "is_secure INTEGER NOT NULL,"
    "is_httponly INTEGER NOT NULL,"
    "last_access_utc INTEGER NOT NULL,"
    "samesite INTEGER NOT NULL,"
    "priority INTEGER NOT NULL,"
    "is_partitioned INTEGER NOT NULL,"
    "UNIQUE(host_key, top_frame_site_key, name, path))";

// Times are stored as whole microseconds since the start of 1601 UTC, so one second after that is
// 1000000. FromMicros must stay the exact reverse, or files already written would load with
// shifted times.
int64_t Micros(base::Time time) {
  return time.ToDeltaSinceWindowsEpoch().InMicroseconds();
}

base::Time FromMicros(int64_t micros) {
  return base::Time::FromDeltaSinceWindowsEpoch(base::Microseconds(micros));
}

// A prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      statement_ = nullptr;
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Finalizing null does nothing, so a statement that failed to prepare needs no check here.
  ~Statement() { sqlite3_finalize(statement_); }

  bool valid() const { return statement_ != nullptr; }
  // Parameter indexes count from 1, while the column indexes below count from 0. SQLITE_TRANSIENT
  // makes SQLite copy the bytes during the call, so a caller may pass a temporary string.
  void Text(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(),
                      static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Blob(int index, const std::string& bytes) {
    sqlite3_bind_blob(statement_, index, bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  void Number(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
  }
  // Reads the blob column as well: the length comes from SQLite, so zero bytes inside a value
  // survive. The pointer is null for an empty blob, hence the check before building the string.
  std::string ColumnText(int column) {
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return data && size > 0 ? std::string(static_cast<const char*>(data),
                                          static_cast<size_t>(size))
                            : std::string();
  }
  int64_t ColumnNumber(int column) {
    return sqlite3_column_int64(statement_, column);
  }
  bool Step() { return sqlite3_step(statement_) == SQLITE_ROW; }
  // For statements that return no rows. The reset and the cleared bindings leave the statement
  // ready for the next change in a batch.
  bool Run() {
    const int result = sqlite3_step(statement_);
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    return result == SQLITE_DONE;
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

bool Execute(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

SqliteCookieBackend::SqliteCookieBackend(const base::FilePath& path,
                                         bool encrypt_values)
    : path_(path), encrypt_values_(encrypt_values) {}

SqliteCookieBackend::~SqliteCookieBackend() {
  // The last reference to the store may go on any thread.
  thread_.DetachFromSequence();
  Close();
}

void SqliteCookieBackend::Close() {
  {
    // Clearing the runner first keeps later Enqueue calls from posting to a thread that is about
    // to stop.
    base::AutoLock hold(lock_);
    runner_ = nullptr;
  }
  // What the thread had not begun is committed here, once it has stopped.
  thread_.Stop();
  Commit();
  if (db_) {
    // Commit's statements are finalized by now; sqlite3_close refuses a connection that still has
    // some open.
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

bool SqliteCookieBackend::OpenDatabase() {
  if (sqlite3_open_v2(path_.value().c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and that handle must still be
    // closed.
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // Opening does not read the file's contents, so a file that is no database is first noticed
  // here, when SQLite has to read the schema.
  if (!Execute(db_, kCreateTable)) {
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

std::vector<CanonicalCookie> SqliteCookieBackend::Load() {
  std::vector<CanonicalCookie> cookies;
  base::CreateDirectory(path_.DirName());
  if (!OpenDatabase()) {
    // Kept for whoever wants to look at it; a new file takes its place.
    const std::string aside = path_.value() + ".corrupt";
    // Removing an earlier copy frees the name, so just the latest file is kept aside.
    std::remove(aside.c_str());
    std::rename(path_.value().c_str(), aside.c_str());
    // Leftover journals belong to the file just moved, and SQLite could try to apply them to the
    // new one under the same name.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      std::remove((path_.value() + suffix).c_str());
    }
    if (!OpenDatabase()) {
      return cookies;
    }
  }
  Statement select(
      db_,
      "SELECT creation_utc, host_key, top_frame_site_key, name, value, "
      "encrypted_value, path, expires_utc, is_secure, is_httponly, "
      "last_access_utc, samesite, priority, is_partitioned FROM cookies");
  while (select.valid() && select.Step()) {
    CanonicalCookie cookie;
    cookie.creation = FromMicros(select.ColumnNumber(0));
    cookie.domain = select.ColumnText(1);
    const std::string partition = select.ColumnText(2);
    cookie.name = select.ColumnText(3);
    cookie.value = select.ColumnText(4);
    const std::string encrypted = select.ColumnText(5);
    // A filled encrypted column wins over the plain one whatever `encrypt_values_` says, so rows
    // written under either setting can be loaded.
    if (!encrypted.empty()) {
      if (!os_crypt::DecryptString(encrypted, &cookie.value)) {
        continue;
      }
    }
    cookie.path = select.ColumnText(6);
    cookie.expiry = FromMicros(select.ColumnNumber(7));
    cookie.secure = select.ColumnNumber(8) != 0;
    cookie.http_only = select.ColumnNumber(9) != 0;
    cookie.last_access = FromMicros(select.ColumnNumber(10));
    const int64_t same_site = select.ColumnNumber(11);
    // The number comes from disk, so its range is checked before the cast: 2 is kept, while 3
    // becomes UNSPECIFIED. The priority below is treated the same way, with MEDIUM as its
    // fallback.
    cookie.same_site = same_site >= -1 && same_site <= 2
                           ? static_cast<CookieSameSite>(same_site)
                           : CookieSameSite::UNSPECIFIED;
    const int64_t priority = select.ColumnNumber(12);
    cookie.priority = priority >= 0 && priority <= 2
                          ? static_cast<CookiePriority>(priority)
                          : CookiePriority::MEDIUM;
    // The flag, not the key's text, tells whether the cookie is partitioned.
    if (select.ColumnNumber(13) != 0) {
      cookie.partition_key = partition;
    }
    cookies.push_back(std::move(cookie));
  }
  // The thread starts after the last row is read, so the two threads do not use `db_` at once.
  // Changes queued before `runner_` is set wait in `pending_` for the next commit.
  thread_.Start();
  base::AutoLock hold(lock_);
  runner_ = thread_.task_runner();
  return cookies;
}

void SqliteCookieBackend::AddCookie(const CanonicalCookie& cookie) {
  Enqueue(Operation::kAdd, cookie);
}

void SqliteCookieBackend::UpdateCookieAccessTime(
    const CanonicalCookie& cookie) {
  Enqueue(Operation::kUpdateAccess, cookie);
}

void SqliteCookieBackend::DeleteCookie(const CanonicalCookie& cookie) {
  Enqueue(Operation::kDelete, cookie);
}

void SqliteCookieBackend::Enqueue(Operation operation,
                                  const CanonicalCookie& cookie) {
  base::AutoLock hold(lock_);
  pending_.push_back({operation, cookie});
  // The first change of a batch posts the task and later ones ride along: changes at 0, 0.3 and
  // 0.9 seconds share the commit due at about 1 second.
  if (commit_scheduled_ || !runner_) {
    return;
  }
  commit_scheduled_ = true;
  // The thread stops before the backend goes.
  runner_->PostDelayedTask(
      FROM_HERE,
      base::BindOnce(&SqliteCookieBackend::Commit, base::Unretained(this)),
      kCommitDelay);
}

// Commits ahead of the delay and then runs `done` on the backend's thread. With no runner, `done`
// runs at once on the caller's thread. A delayed commit still waiting simply finds less to write,
// or nothing.
void SqliteCookieBackend::Flush(base::OnceClosure done) {
  scoped_refptr<base::SingleThreadTaskRunner> runner;
  {
    base::AutoLock hold(lock_);
    runner = runner_;
  }
  if (!runner) {
    std::move(done).Run();
    return;
  }
  runner->PostTask(FROM_HERE,
                   base::BindOnce(
                       [](SqliteCookieBackend* self, base::OnceClosure done) {
                         self->Commit();
                         std::move(done).Run();
                       },
                       base::Unretained(this), std::move(done)));
}

void SqliteCookieBackend::Commit() {
  std::vector<Pending> batch;
  {
    base::AutoLock hold(lock_);
    // The swap keeps the lock short, so callers adding cookies do not wait for the disk. The flag
    // is cleared under the same lock, so a change that arrives after the swap schedules a commit
    // of its own.
    batch.swap(pending_);
    commit_scheduled_ = false;
  }
  if (batch.empty() || !db_) {
    return;
  }
  Statement add(db_,
                "INSERT OR REPLACE INTO cookies (creation_utc, host_key, "
                "top_frame_site_key, name, value, encrypted_value, path, "
                "expires_utc, is_secure, is_httponly, last_access_utc, "
                "samesite, priority, is_partitioned) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  Statement update(db_,
                   "UPDATE cookies SET last_access_utc=? WHERE host_key=? AND "
                   "top_frame_site_key=? AND name=? AND path=?");
  Statement remove(db_,
                   "DELETE FROM cookies WHERE host_key=? AND "
                   "top_frame_site_key=? AND name=? AND path=?");
  if (!add.valid() || !update.valid() || !remove.valid()) {
    return;
  }
  // One transaction spares a disk sync per change. The batch runs in queue order, so a cookie
  // added and then deleted ends up deleted.
  Execute(db_, "BEGIN");
  for (const Pending& pending : batch) {
    const CanonicalCookie& cookie = pending.cookie;
    // The column takes no NULL, and SQLite counts NULLs as distinct in a UNIQUE clause, so
    // unpartitioned cookies need a real value here for REPLACE to find the old row.
    const std::string partition = cookie.partition_key.value_or("");
    switch (pending.operation) {
      case Operation::kAdd: {
        std::string encrypted;
        const bool encrypted_ok =
            encrypt_values_ &&
            os_crypt::EncryptString(cookie.value, &encrypted);
        add.Number(1, Micros(cookie.creation));
        add.Text(2, cookie.domain);
        add.Text(3, partition);
        add.Text(4, cookie.name);
        // The value goes into one of the two columns and the other is left empty, which is how
        // Load knows whether to decrypt.
        add.Text(5, encrypted_ok ? std::string() : cookie.value);
        add.Blob(6, encrypted_ok ? encrypted : std::string());
        add.Text(7, cookie.path);
        add.Number(8, Micros(cookie.expiry));
        add.Number(9, cookie.secure);
        add.Number(10, cookie.http_only);
        add.Number(11, Micros(cookie.last_access));
        add.Number(12, static_cast<int64_t>(cookie.same_site));
        add.Number(13, static_cast<int64_t>(cookie.priority));
        add.Number(14, cookie.partition_key.has_value());
        add.Run();
        break;
      }
      // Touches just the access time, and a cookie with no row stays absent.
      case Operation::kUpdateAccess:
        update.Number(1, Micros(cookie.last_access));
        update.Text(2, cookie.domain);
        update.Text(3, partition);
        update.Text(4, cookie.name);
        update.Text(5, cookie.path);
        update.Run();
        break;
      case Operation::kDelete:
        remove.Text(1, cookie.domain);
        remove.Text(2, partition);
        remove.Text(3, cookie.name);
        remove.Text(4, cookie.path);
        remove.Run();
        break;
    }
  }
  Execute(db_, "COMMIT");
}

}  // namespace net
