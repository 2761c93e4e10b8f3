/*
 * Keeps HTTP responses by key, with heads, Vary values and times in a map and bodies either in
 * files or in shared memory. On disk, an SQLite table mirrors the map: it is read once, at the
 * first call that needs the cache, and afterwards lookups go to the map while changes are written
 * to both. Public calls take the lock, then open the cache, then use the helpers that expect the
 * lock to be held. A running byte total and a use counter, kept in step with the map, decide when
 * and what to evict.
 */
#include "platform/network/net/http/http_cache.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/strings/string_number_conversions.h"

namespace net {
namespace {

// Keys are bound and read as blobs, although the column says TEXT. SQLite never finds a blob equal
// to a text value, so a statement that bound a key as text would miss these rows.
constexpr char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS entries("
    "key TEXT PRIMARY KEY NOT NULL,"
    "head BLOB NOT NULL,"
    "vary BLOB NOT NULL,"
    "request_time INTEGER NOT NULL,"
    "response_time INTEGER NOT NULL,"
    "body_size INTEGER NOT NULL,"
    "last_used INTEGER NOT NULL)";

// Must stay the exact inverse of `FromMicros`: rows already on disk hold times counted from this
// epoch.
int64_t Micros(base::Time time) {
  return time.ToDeltaSinceWindowsEpoch().InMicroseconds();
}

base::Time FromMicros(int64_t micros) {
  return base::Time::FromDeltaSinceWindowsEpoch(base::Microseconds(micros));
}

// Vary values as "name\nvalue\n" pairs; neither side holds a line break.
std::string WriteVary(const http_cache_policy::VaryValues& vary) {
  std::string text;
  for (const auto& [name, value] : vary) {
    text += name + "\n" + value + "\n";
  }
  return text;
}

// Undoes `WriteVary`: "accept\ngzip\n" splits into two lines and gives one pair. An empty value
// survives as an empty line, empty text gives no pairs, and a last name without a value line is
// dropped.
http_cache_policy::VaryValues ReadVary(std::string_view text) {
  http_cache_policy::VaryValues vary;
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view()
                                         : text.substr(end + 1);
  }
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    vary.emplace_back(lines[i], lines[i + 1]);
  }
  return vary;
}

// A prepared statement, finalized when it goes.
class Statement {
 public:
  // A statement that fails to prepare stays null. Binding to it does nothing, and `Step` and `Run`
  // then return false, so callers may bind without checking first.
  Statement(sqlite3* db, const char* sql) {
    if (!db ||
        sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      statement_ = nullptr;
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(statement_); }

  bool valid() const { return statement_ != nullptr; }
  // SQLITE_TRANSIENT makes SQLite take its own copy at once. `WriteRecord` needs that, as it binds
  // a temporary string that is gone before the statement runs.
  void Blob(int index, const std::string& bytes) {
    sqlite3_bind_blob(statement_, index, bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  void Number(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
  }
  // SQLite gives a null pointer for a blob of no bytes, hence the check. The bytes are copied
  // because the pointer only lasts until the next step.
  std::string ColumnBlob(int column) {
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return data && size > 0 ? std::string(static_cast<const char*>(data),
                                          static_cast<size_t>(size))
                            : std::string();
  }
  int64_t ColumnNumber(int column) {
    return sqlite3_column_int64(statement_, column);
  }
  bool Step() { return valid() && sqlite3_step(statement_) == SQLITE_ROW; }
  // For statements that return no rows: true once the statement has run to its end, where `Step`
  // is true only for a row.
  bool Run() { return valid() && sqlite3_step(statement_) == SQLITE_DONE; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

bool Execute(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Opening alone hardly touches the file, so creating the table is what shows up one that is no
// database. SQLite usually hands out a handle even when opening fails, and it has to be closed
// then too.
sqlite3* OpenIndex(const base::FilePath& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.value().c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK ||
      !Execute(db, kCreateTable)) {
    sqlite3_close(db);
    return nullptr;
  }
  // A lost write costs a response, not data: no sync on every change.
  Execute(db, "PRAGMA journal_mode=WAL");
  // In WAL mode this syncs at checkpoints instead of at each commit.
  Execute(db, "PRAGMA synchronous=NORMAL");
  return db;
}

}  // namespace

HttpCache::Body::Body(base::File file, int64_t size)
    : file_(std::move(file)), size_(size) {}

// The size is taken from the member, not from the moved parameter, and so relies on `bytes_` being
// declared before `size_`. Null bytes make an empty body.
HttpCache::Body::Body(std::shared_ptr<const std::string> bytes)
    : bytes_(std::move(bytes)),
      size_(bytes_ ? static_cast<int64_t>(bytes_->size()) : 0) {}

HttpCache::Body::~Body() = default;

bool HttpCache::Body::Read(int64_t offset, char* buffer, int size) {
  if (offset < 0 || size < 0 || offset + size > size_) {
    return false;
  }
  // Comes before any use of the file, as an empty body may have neither bytes nor a file.
  if (size == 0) {
    return true;
  }
  if (bytes_) {
    std::memcpy(buffer, bytes_->data() + offset, static_cast<size_t>(size));
    return true;
  }
  return file_.IsValid() && file_.Read(offset, buffer, size) == size;
}

bool HttpCache::Body::ReadInto(int64_t offset,
                               size_t size,
                               std::vector<uint8_t>* out) {
  // The offset is checked first, so that the subtraction cannot go negative before its cast. With
  // 100 bytes kept, offset 90 and size 20, only 10 remain and the call fails. The last test keeps
  // the cast to int below in range.
  if (offset < 0 || offset > size_ ||
      size > static_cast<size_t>(size_ - offset) ||
      size > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return false;
  }
  if (bytes_) {
    const auto* from =
        reinterpret_cast<const uint8_t*>(bytes_->data() + offset);
    out->assign(from, from + size);
    return true;
  }
  // On a failed file read `out` has already been resized, so its contents mean nothing when this
  // returns false.
  out->resize(size);
  return Read(offset, reinterpret_cast<char*>(out->data()),
              static_cast<int>(size));
}

HttpCache::Entry::Entry() = default;
HttpCache::Entry::Entry(const Entry&) = default;
HttpCache::Entry::Entry(Entry&&) = default;
HttpCache::Entry& HttpCache::Entry::operator=(Entry&&) = default;
HttpCache::Entry::~Entry() = default;

HttpCache::HttpCache(const base::FilePath& directory, int64_t max_size)
    : directory_(directory),
      max_size_(max_size > 0 ? max_size : kDefaultMaxSize) {}

// Statements here are locals of the methods that use them, so none is left open to make the close
// fail.
HttpCache::~HttpCache() {
  if (db_) {
    sqlite3_close(db_);
  }
}

// Called with `lock_` held. In memory it returns true with `db_` null, which is why other methods
// test `db_` before they write to the index.
bool HttpCache::EnsureOpen() {
  if (opened_) {
    return !on_disk() || db_;
  }
  // Set before the attempt, so a failed opening is not tried again: later calls find `db_` null
  // and return false.
  opened_ = true;
  if (!on_disk()) {
    return true;
  }
  base::CreateDirectory(directory_);
  const base::FilePath index = directory_.Append(kIndexFileName);
  db_ = OpenIndex(index);
  if (!db_) {
    // Kept for whoever wants to look at it; the bodies it named go with
    // the entries a new index never lists.
    const std::string aside = index.value() + ".corrupt";
    std::remove(aside.c_str());
    std::rename(index.value().c_str(), aside.c_str());
    // These side files belong to the index just moved aside and must not be found beside the new
    // one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      std::remove((index.value() + suffix).c_str());
    }
    db_ = OpenIndex(index);
    if (!db_) {
      return false;
    }
  }
  Statement select(db_,
                   "SELECT key, head, vary, request_time, response_time, "
                   "body_size, last_used FROM entries");
  while (select.Step()) {
    Record record;
    const std::string key = select.ColumnBlob(0);
    record.head = select.ColumnBlob(1);
    record.vary = ReadVary(select.ColumnBlob(2));
    record.request_time = FromMicros(select.ColumnNumber(3));
    record.response_time = FromMicros(select.ColumnNumber(4));
    record.body_size = select.ColumnNumber(5);
    record.last_used = select.ColumnNumber(6);
    // The counter goes on from the highest stored value, which keeps the order of use across runs:
    // with rows at 5 and 9, the next use gets 10.
    use_counter_ = std::max(use_counter_, record.last_used);
    total_size_ += SizeOf(key, record);
    records_.emplace(key, std::move(record));
  }
  return true;
}

// A URL may hold slashes or be too long for a file name, so its SHA-256 stands in: 16 bytes,
// written as 32 hex digits after "body_".
base::FilePath HttpCache::BodyPath(const std::string& key) const {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr);
  // Half the digest names the file well enough; the index says whose it is.
  return directory_.Append(
      "body_" + base::HexEncode(digest, std::min<unsigned int>(length, 16)));
}

// Vary values are not counted. Whatever changes a record's head or body size must subtract this
// before the change and add it again after, or the total drifts.
int64_t HttpCache::SizeOf(const std::string& key, const Record& record) const {
  return static_cast<int64_t>(key.size() + record.head.size()) +
         record.body_size;
}

std::optional<HttpCache::Entry> HttpCache::Find(const std::string& key) {
  base::AutoLock hold(lock_);
  if (!EnsureOpen()) {
    return std::nullopt;
  }
  auto it = records_.find(key);
  if (it == records_.end()) {
    return std::nullopt;
  }
  Entry entry;
  entry.head = it->second.head;
  entry.vary = it->second.vary;
  entry.request_time = it->second.request_time;
  entry.response_time = it->second.response_time;
  if (!on_disk()) {
    entry.stored_body = base::MakeRefCounted<Body>(it->second.body);
  } else if (it->second.body_size > 0) {
    // Opened under the lock, so the file cannot be replaced between the lookup and the opening.
    base::File file(BodyPath(key),
                    base::File::FLAG_OPEN | base::File::FLAG_READ);
    if (!file.IsValid() || file.GetLength() != it->second.body_size) {
      // The body went or was cut short: the entry is of no use.
      EraseLocked(key);
      return std::nullopt;
    }
    entry.stored_body =
        base::MakeRefCounted<Body>(std::move(file), it->second.body_size);
  } else {
    // An empty body has no file, yet callers still get a non-null `Body`, of size 0.
    entry.stored_body = base::MakeRefCounted<Body>(nullptr);
  }
  it->second.last_used = ++use_counter_;
  if (db_) {
    Statement touch(db_, "UPDATE entries SET last_used = ? WHERE key = ?");
    touch.Number(1, it->second.last_used);
    touch.Blob(2, key);
    touch.Run();
  }
  return entry;
}

void HttpCache::Put(const std::string& key, Entry entry) {
  base::AutoLock hold(lock_);
  if (!EnsureOpen()) {
    return;
  }
  // The old response goes first, even if the new one is then refused. The `emplace` below relies
  // on this, since it would leave an existing record in place.
  EraseLocked(key);
  Record record;
  record.head = std::move(entry.head);
  record.vary = std::move(entry.vary);
  record.request_time = entry.request_time;
  record.response_time = entry.response_time;
  record.body_size = static_cast<int64_t>(entry.body.size());
  record.last_used = ++use_counter_;
  // With the default limit of 80 MiB, a response may take up to 10 MiB, its key and head included.
  if (SizeOf(key, record) > max_size_ / 8) {
    return;
  }
  if (on_disk()) {
    // No file for an empty body.
    if (!entry.body.empty() && !base::WriteFile(BodyPath(key), entry.body)) {
      base::DeleteFile(BodyPath(key));
      return;
    }
  } else {
    record.body = std::make_shared<const std::string>(std::move(entry.body));
  }
  WriteRecord(key, record);
  total_size_ += SizeOf(key, record);
  records_.emplace(key, std::move(record));
  EvictLocked();
}

void HttpCache::WriteRecord(const std::string& key, const Record& record) {
  if (!db_) {
    return;
  }
  Statement insert(db_,
                   "INSERT OR REPLACE INTO entries (key, head, vary, "
                   "request_time, response_time, body_size, last_used) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)");
  insert.Blob(1, key);
  insert.Blob(2, record.head);
  insert.Blob(3, WriteVary(record.vary));
  insert.Number(4, Micros(record.request_time));
  insert.Number(5, Micros(record.response_time));
  insert.Number(6, record.body_size);
  insert.Number(7, record.last_used);
  insert.Run();
}

void HttpCache::UpdateHead(const std::string& key,
                           const std::string& head,
                           base::Time request_time,
                           base::Time response_time) {
  base::AutoLock hold(lock_);
  if (!EnsureOpen()) {
    return;
  }
  auto it = records_.find(key);
  if (it == records_.end()) {
    return;
  }
  // Taken off while the record still has its old head; the new size is added once the head is
  // replaced.
  total_size_ -= SizeOf(key, it->second);
  it->second.head = head;
  it->second.request_time = request_time;
  it->second.response_time = response_time;
  it->second.last_used = ++use_counter_;
  total_size_ += SizeOf(key, it->second);
  // The row already exists here, which is why the statement is INSERT OR REPLACE.
  WriteRecord(key, it->second);
  EvictLocked();
}

void HttpCache::Remove(const std::string& key) {
  base::AutoLock hold(lock_);
  if (EnsureOpen()) {
    EraseLocked(key);
  }
}

// Expects `lock_` held. `key` must not refer to the map's own key, because it is used again for
// the DELETE after the record is gone.
void HttpCache::EraseLocked(const std::string& key) {
  auto it = records_.find(key);
  if (it == records_.end()) {
    return;
  }
  total_size_ -= SizeOf(key, it->second);
  if (on_disk() && it->second.body_size > 0) {
    base::DeleteFile(BodyPath(key));
  }
  records_.erase(it);
  if (db_) {
    Statement erase(db_, "DELETE FROM entries WHERE key = ?");
    erase.Blob(1, key);
    erase.Run();
  }
}

// Scans the whole map for each removal and stops as soon as the total fits: at a limit of 800 and
// a total of 850, dropping an oldest response of 100 leaves 750. A response just put has the
// highest counter, so older ones go before it.
void HttpCache::EvictLocked() {
  while (total_size_ > max_size_ && !records_.empty()) {
    auto oldest = records_.begin();
    for (auto it = records_.begin(); it != records_.end(); ++it) {
      if (it->second.last_used < oldest->second.last_used) {
        oldest = it;
      }
    }
    EraseLocked(std::string(oldest->first));
  }
}

int64_t HttpCache::ComputeSize() {
  base::AutoLock hold(lock_);
  // The result can be ignored: when opening fails nothing is ever counted, and the total is 0.
  EnsureOpen();
  return total_size_;
}

void HttpCache::Clear() {
  base::AutoLock hold(lock_);
  if (!EnsureOpen()) {
    return;
  }
  while (!records_.empty()) {
    // Copies the key, as `EraseLocked` destroys the one in the map before it is done with it.
    EraseLocked(std::string(records_.begin()->first));
  }
}

}  // namespace net

namespace net {

// `matches` runs with `lock_` held, so it must not call back into this cache.
void HttpCache::ClearMatching(const UrlMatcher& matches) {
  base::AutoLock hold(lock_);
  if (!EnsureOpen()) {
    return;
  }
  // Keys are gathered first because erasing inside the loop would invalidate its iterator.
  std::vector<std::string> keys;
  for (const auto& [key, record] : records_) {
    if (matches.Run(GURL(key))) {
      keys.push_back(key);
    }
  }
  for (const std::string& key : keys) {
    EraseLocked(key);
  }
}

}  // namespace net
