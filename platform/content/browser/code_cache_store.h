#ifndef PLATFORM_CONTENT_BROWSER_CODE_CACHE_STORE_H_
#define PLATFORM_CONTENT_BROWSER_CODE_CACHE_STORE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/network/url/gurl.h"

namespace content {

// The entries of a partition's code caches: one file each in `directory`
// (in memory when it is empty), named by hashes of the script's URL and
// the running document's origin, holding that URL and origin, the hash of
// the script's text, the V8 tag and a checksum of the data. Past the size
// limit the least recently used entries go; one over an eighth of it is
// not kept. Blocking; used on one sequence.
class CodeCacheStore {
 public:
  CodeCacheStore(const base::FilePath& directory, int64_t max_bytes);
  CodeCacheStore(const CodeCacheStore&) = delete;
  CodeCacheStore& operator=(const CodeCacheStore&) = delete;
  ~CodeCacheStore();

  // The data, when the entry is whole and was made for `source_hash` under
  // `v8_tag`; a corrupt entry is removed.
  std::optional<std::string> Fetch(const GURL& url,
                                   const std::string& origin,
                                   const std::string& source_hash,
                                   uint32_t v8_tag);
  void Write(const GURL& url,
             const std::string& origin,
             const std::string& source_hash,
             uint32_t v8_tag,
             const std::string& data);
  // Every entry when `matches` is null; else those whose URL, or that URL
  // without its fragment, it says yes to.
  void Clear(const base::RepeatingCallback<bool(const GURL&)>& matches);

  int64_t total_bytes() const { return total_bytes_; }
  size_t entry_count() const { return index_.size(); }

  // An entry's file name.
  static std::string NameOf(const GURL& url, const std::string& origin);

 private:
  struct IndexEntry {
    int64_t size = 0;
    uint64_t last_use = 0;
  };

  void EnsureIndex();
  std::optional<std::string> ReadEntry(const std::string& name);
  bool WriteEntry(const std::string& name, const std::string& bytes);
  void RemoveEntry(const std::string& name);
  void EvictPast(int64_t limit);

  const base::FilePath directory_;
  const int64_t max_bytes_;
  bool indexed_ = false;
  std::map<std::string, IndexEntry> index_;
  std::map<std::string, std::string> memory_;  // When in memory.
  int64_t total_bytes_ = 0;
  uint64_t uses_ = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_CODE_CACHE_STORE_H_
