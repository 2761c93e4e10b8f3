#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_INDEXED_DB_CONTEXT_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_INDEXED_DB_CONTEXT_H_

#include "platform/base/functional/callback.h"
#include "platform/network/url/origin.h"

namespace content {

// The IndexedDB databases of one storage partition, by origin (in the
// partition's directory, or in memory for a partition kept in memory).
// Owned by the partition. Lives on the UI thread.
class IndexedDBContext {
 public:
  virtual ~IndexedDBContext() = default;

  // Removes every database of `origin`; `done` runs once the removal is on
  // disk. Documents that hold a database open keep their view of it, and
  // their later commits to it are refused. An opaque origin has none.
  virtual void ClearForOrigin(const url::Origin& origin,
                              base::OnceClosure done) = 0;
  // `done` runs once every commit received so far is on disk.
  virtual void Flush(base::OnceClosure done) = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_INDEXED_DB_CONTEXT_H_
