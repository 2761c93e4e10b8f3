#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_DOM_STORAGE_CONTEXT_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_DOM_STORAGE_CONTEXT_H_

#include "platform/base/functional/callback.h"
#include "platform/network/url/origin.h"

namespace content {

// The Web Storage of one storage partition: each origin's lasting items
// (in the partition's directory, or in memory for a partition kept in
// memory) and the items of each window's session. Owned by the partition.
// Lives on the UI thread.
class DOMStorageContext {
 public:
  virtual ~DOMStorageContext() = default;

  // Removes the items of `origin`, lasting and of every window's session;
  // the origin's open documents hear a clearing. `done` runs once the
  // removal is on disk. An opaque origin has nothing to remove.
  virtual void ClearForOrigin(const url::Origin& origin,
                              base::OnceClosure done) = 0;
  // Writes every change made so far; `done` runs once they are on disk.
  virtual void Flush(base::OnceClosure done) = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_DOM_STORAGE_CONTEXT_H_
