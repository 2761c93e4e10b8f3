#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_DROPPED_ENTRIES_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_DROPPED_ENTRIES_H_

#include <optional>
#include <string>
#include <utility>

#include "platform/base/files/file_path.h"
#include "platform/network/url/origin.h"

namespace content {

// What the user dropped on a frame, for the page to ask handles of: each
// entry is known by an unguessable token given to that frame's document
// only, so a page names no path and no other frame's drop. Keeps the
// newest entries of each frame. UI thread.
class DroppedEntries {
 public:
  struct Entry {
    base::FilePath path;
    bool directory = false;
  };

  // The token of `path` dropped on `frame` showing `origin`.
  static std::string Add(std::pair<int, int> frame,
                         const url::Origin& origin,
                         const base::FilePath& path,
                         bool directory);
  // The entry of `token`, when `frame` showing `origin` was given it.
  static std::optional<Entry> Find(std::pair<int, int> frame,
                                   const url::Origin& origin,
                                   const std::string& token);
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_DROPPED_ENTRIES_H_
