#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_GENERATED_CODE_CACHE_CONTEXT_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_GENERATED_CODE_CACHE_CONTEXT_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/network/url/gurl.h"

namespace content {

class CodeCacheStore;

// The V8 code caches of the pages' scripts of one storage partition: one
// file per (script URL, the origin of the document that ran it) in a
// directory of the partition, or in memory for a partition kept in memory,
// each holding the hash of the script's text and the V8 tag it was made
// under. The files are read and written on a sequence of their own. Owned
// by its partition. Lives on the UI thread.
class GeneratedCodeCacheContext {
 public:
  // The directory's name under a partition's path.
  static constexpr char kDirectoryName[] = "Code Cache";
  // The size the entries are kept under when none is given.
  static constexpr int64_t kDefaultMaxBytes = 64 * 1024 * 1024;

  // An empty `directory` keeps the entries in memory.
  explicit GeneratedCodeCacheContext(const base::FilePath& directory);
  GeneratedCodeCacheContext(const GeneratedCodeCacheContext&) = delete;
  GeneratedCodeCacheContext& operator=(const GeneratedCodeCacheContext&) =
      delete;
  ~GeneratedCodeCacheContext();

  // Keeps the entries from now on in `directory` (an absolute path; made
  // when missing), under `max_bytes` (0: the default). The entries kept so
  // far stay where they are.
  void Initialize(const base::FilePath& directory, int64_t max_bytes);
  const base::FilePath& directory() const { return directory_; }

  // The data kept for `url` run by a document of `origin` (its serialized
  // form), when it was made for a text of `source_hash` under `v8_tag`;
  // empty otherwise. A corrupt entry is removed and answers empty.
  using FetchCallback = base::OnceCallback<void(std::string data)>;
  void Fetch(const GURL& url,
             const std::string& origin,
             const std::string& source_hash,
             uint32_t v8_tag,
             FetchCallback callback);
  // Keeps `data`, replacing what `url` and `origin` had.
  void Write(const GURL& url,
             const std::string& origin,
             const std::string& source_hash,
             uint32_t v8_tag,
             std::string data);
  // Removes the entries whose URL `matches` (every entry for a null one);
  // `done` runs once they are gone.
  using UrlMatcher = base::RepeatingCallback<bool(const GURL&)>;
  void Clear(UrlMatcher matches, base::OnceClosure done);

  // Whether pages' scripts of `url` keep code caches at all: file URLs
  // (archives' included), http(s) and the code-cache schemes.
  static bool IsSchemeCacheable(const GURL& url);

 private:
  THREAD_CHECKER(thread_checker_);
  base::FilePath directory_;
  scoped_refptr<base::SequencedTaskRunner> runner_;
  // Used and deleted on `runner_`.
  std::unique_ptr<CodeCacheStore> store_;
  base::WeakPtrFactory<GeneratedCodeCacheContext> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_GENERATED_CODE_CACHE_CONTEXT_H_
