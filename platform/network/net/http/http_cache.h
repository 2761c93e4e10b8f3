#ifndef PLATFORM_NETWORK_NET_HTTP_HTTP_CACHE_H_
#define PLATFORM_NETWORK_NET_HTTP_HTTP_CACHE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/time/time.h"
#include "platform/network/net/http/http_cache_policy.h"
#include "platform/network/url/gurl.h"

struct sqlite3;

namespace net {

// The stored responses of one network context, by URL: an SQLite index
// with one body file per response in the context's cache folder, or all in
// memory for a context kept in memory. Keeps under its size limit by
// dropping the responses used longest ago. Opens its folder on first use;
// an index that will not open is moved aside and a new one begun.
// Thread-safe; its calls block on the file system.
class HttpCache : public base::RefCountedThreadSafe<HttpCache> {
 public:
  // The limit when the context names none.
  static constexpr int64_t kDefaultMaxSize = 80 * 1024 * 1024;
  // The index's file name in the folder.
  static constexpr char kIndexFileName[] = "index";

  // A kept body as `Find` found it: its file, opened then (a later
  // removal leaves what was found readable), or its bytes in memory,
  // shared. Read in pieces, so that a large body is never held twice.
  class Body : public base::RefCountedThreadSafe<Body> {
   public:
    Body(base::File file, int64_t size);
    explicit Body(std::shared_ptr<const std::string> bytes);
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    int64_t size() const { return size_; }
    // Copies `size` bytes from `offset` into `buffer`; false when the
    // file would not give them all.
    bool Read(int64_t offset, char* buffer, int size);
    // Sets `out` to `size` bytes from `offset`: bytes kept in memory are
    // copied once, with no zero fill first.
    bool ReadInto(int64_t offset, size_t size, std::vector<uint8_t>* out);

   private:
    friend class base::RefCountedThreadSafe<Body>;
    ~Body();

    base::File file_;
    std::shared_ptr<const std::string> bytes_;
    const int64_t size_;
  };

  struct Entry {
    Entry();
    Entry(const Entry&);
    Entry(Entry&&);
    Entry& operator=(Entry&&);
    ~Entry();

    // As `http_cache_policy::StoredHead` writes it.
    std::string head;
    http_cache_policy::VaryValues vary;
    base::Time request_time;
    base::Time response_time;
    // What `Put` keeps.
    std::string body;
    // What `Find` found; never null in an entry it gives.
    scoped_refptr<Body> stored_body;
  };

  // An empty `directory`: in memory. A `max_size` of 0 or less: the
  // default.
  HttpCache(const base::FilePath& directory, int64_t max_size);
  HttpCache(const HttpCache&) = delete;
  HttpCache& operator=(const HttpCache&) = delete;

  // The response kept for `key`, marked as used now; none when there is
  // none or its body has gone.
  std::optional<Entry> Find(const std::string& key);
  // Keeps `entry` for `key`, replacing what was there; one larger than an
  // eighth of the limit is not kept.
  void Put(const std::string& key, Entry entry);
  // A validated response: its new head and times, the body as it was.
  void UpdateHead(const std::string& key,
                  const std::string& head,
                  base::Time request_time,
                  base::Time response_time);
  void Remove(const std::string& key);
  // Bytes of heads and bodies kept.
  int64_t ComputeSize();
  void Clear();
  // Drops the responses whose URL `matches` says yes to.
  using UrlMatcher = base::RepeatingCallback<bool(const GURL&)>;
  void ClearMatching(const UrlMatcher& matches);

  int64_t max_size() const { return max_size_; }

 private:
  friend class base::RefCountedThreadSafe<HttpCache>;
  ~HttpCache();

  struct Record {
    std::string head;
    http_cache_policy::VaryValues vary;
    base::Time request_time;
    base::Time response_time;
    int64_t body_size = 0;
    int64_t last_used = 0;
    // In memory only.
    std::shared_ptr<const std::string> body;
  };

  bool on_disk() const { return !directory_.empty(); }
  // Opens the folder and reads the index once; false when it cannot.
  bool EnsureOpen();
  base::FilePath BodyPath(const std::string& key) const;
  void WriteRecord(const std::string& key, const Record& record);
  void EraseLocked(const std::string& key);
  void EvictLocked();
  int64_t SizeOf(const std::string& key, const Record& record) const;

  const base::FilePath directory_;
  const int64_t max_size_;

  base::Lock lock_;
  // Guarded by `lock_`:
  bool opened_ = false;
  sqlite3* db_ = nullptr;
  std::map<std::string, Record> records_;
  int64_t total_size_ = 0;
  int64_t use_counter_ = 0;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_HTTP_HTTP_CACHE_H_
