#ifndef PLATFORM_NETWORK_NET_SHARED_DICTIONARY_SHARED_DICTIONARY_STORE_H_
#define PLATFORM_NETWORK_NET_SHARED_DICTIONARY_SHARED_DICTIONARY_STORE_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/time/time.h"
#include "platform/network/url/gurl.h"

namespace net {

// Whose dictionaries a request may use: the serialised origin of the frame
// that asks and the site of its top frame.
struct SharedDictionaryIsolationKey {
  std::string frame_origin;
  std::string top_frame_site;

  bool operator<(const SharedDictionaryIsolationKey& other) const {
    return std::tie(frame_origin, top_frame_site) <
           std::tie(other.frame_origin, other.top_frame_site);
  }
  bool operator==(const SharedDictionaryIsolationKey& other) const {
    return frame_origin == other.frame_origin &&
           top_frame_site == other.top_frame_site;
  }
};

// What a response's "Use-As-Dictionary" field asks for.
struct DictionaryRegistration {
  std::string match;
  // Request destinations by name; empty: every destination.
  std::vector<std::string> match_dest;
  std::string id;
};

// The field's members; none when it has no string "match", a type other
// than "raw", or is no dictionary of the structured-field form.
std::optional<DictionaryRegistration> ParseUseAsDictionary(
    std::string_view field);

// A match pattern read against the URL of the dictionary it came from:
// the pathname (and search, when it names one) of same-origin URLs, with
// "*" for any text and ":name" for one or more characters up to the next
// "/". Regular-expression groups are refused.
class DictionaryPattern {
 public:
  static std::optional<DictionaryPattern> Create(std::string_view match,
                                                 const GURL& base);
  DictionaryPattern(const DictionaryPattern&);
  DictionaryPattern& operator=(const DictionaryPattern&);
  ~DictionaryPattern();

  bool Matches(const GURL& url) const;

 private:
  struct Part {
    enum class Kind { kText, kAny, kSegment } kind;
    std::string text;
  };
  DictionaryPattern();
  static bool MatchParts(const std::vector<Part>& parts,
                         size_t index,
                         std::string_view input,
                         char delimiter);

  std::string origin_;
  std::vector<Part> path_;
  std::optional<std::vector<Part>> search_;
};

// The dictionary name of destination number `destination` (0 is the
// empty one); empty for numbers past the table.
std::string_view DestinationName(int32_t destination);

// The dictionaries of one network context by isolation key. Each is found
// by its match pattern and destinations until it expires. Kept in memory,
// or in a folder: a small index written whole through a temporary file,
// and each body in a file named by its hash, read back only when a request
// uses it and dropped when it no longer has that hash. Opens its folder on
// first use. Thread-safe; with a folder its calls block on the file system.
class SharedDictionaryStore
    : public base::RefCountedThreadSafe<SharedDictionaryStore> {
 public:
  // Bodies past this are not kept.
  static constexpr size_t kMaxDictionarySize = 100 * 1024 * 1024;
  // Past this in all, the dictionaries used longest ago go.
  static constexpr size_t kMaxTotalSize = 200 * 1024 * 1024;

  struct Info {
    Info();
    Info(const Info&);
    ~Info();

    std::string match;
    std::vector<std::string> match_dest;
    std::string id;
    GURL url;
    base::Time last_fetch_time;
    base::Time response_time;
    base::TimeDelta expiration;
    base::Time last_used_time;
    size_t size = 0;
    // SHA-256 of the body, in lower-case hexadecimal.
    std::string hash;
  };
  struct Usage {
    SharedDictionaryIsolationKey key;
    size_t total_size = 0;
  };
  // The dictionary a request offers.
  struct Match {
    std::string id;
    // The raw SHA-256 of `body`.
    std::string sha256;
    std::string body;
  };

  // The index's file name in the folder.
  static constexpr char kIndexFileName[] = "index.json";

  // In memory. `max_total_size`: the limit of all bodies together.
  explicit SharedDictionaryStore(size_t max_total_size = kMaxTotalSize);
  // In `directory`; an empty one: in memory.
  SharedDictionaryStore(const base::FilePath& directory,
                        size_t max_total_size = kMaxTotalSize);
  SharedDictionaryStore(const SharedDictionaryStore&) = delete;
  SharedDictionaryStore& operator=(const SharedDictionaryStore&) = delete;

  // Keeps `body` from `url` for `key`; one with the same URL and key is
  // replaced. False, nothing kept, for a pattern that does not read, a
  // lifetime that is not positive or a body past the limit.
  bool Register(const SharedDictionaryIsolationKey& key,
                const GURL& url,
                const DictionaryRegistration& registration,
                base::Time response_time,
                base::TimeDelta expiration,
                std::string body);
  // The live dictionary for a request to `url` of `destination` (a name),
  // the one with the longest pattern, the newest of equals; marked as used
  // `now`. Expired ones found on the way are dropped.
  std::optional<Match> FindMatch(const SharedDictionaryIsolationKey& key,
                                 const GURL& url,
                                 std::string_view destination,
                                 base::Time now);

  std::vector<Usage> GetUsageInfo() const;
  std::vector<Info> GetInfo(const SharedDictionaryIsolationKey& key) const;
  // Drops those whose response time falls in [begin, end) and, with a
  // filter, whose URL, frame origin or top-frame site it says yes to.
  using UrlMatcher = base::RepeatingCallback<bool(const GURL&)>;
  void Clear(base::Time begin, base::Time end, const UrlMatcher& filter);
  void ClearForIsolationKey(const SharedDictionaryIsolationKey& key);

 private:
  friend class base::RefCountedThreadSafe<SharedDictionaryStore>;
  ~SharedDictionaryStore();

  struct Record {
    Info info;
    DictionaryPattern pattern;
    std::string sha256;
    // In memory only.
    std::string body;
  };
  using RecordMap = std::map<std::string, Record>;

  bool on_disk() const { return !directory_.empty(); }
  // Reads the folder's index once.
  void EnsureLoadedLocked() const;
  // The best live match of `records`; expired ones are dropped into
  // `dropped`.
  Record* FindBestLocked(RecordMap& records,
                         const GURL& url,
                         std::string_view destination,
                         base::Time now,
                         std::vector<std::string>* dropped);
  // Drops the dictionaries used longest ago until the rest fit.
  void EvictLocked(std::vector<std::string>* dropped);
  // After a change: deletes the body files of `dropped` hashes no record
  // still has, then writes the index.
  void CommitLocked(const std::vector<std::string>& dropped);
  void WriteIndexLocked() const;

  const base::FilePath directory_;
  const size_t max_total_size_;
  mutable base::Lock lock_;
  // Guarded by `lock_`:
  mutable bool loaded_ = false;
  // By key, then by URL.
  mutable std::map<SharedDictionaryIsolationKey, RecordMap> records_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_SHARED_DICTIONARY_SHARED_DICTIONARY_STORE_H_
