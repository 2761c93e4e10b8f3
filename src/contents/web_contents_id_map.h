#ifndef SRC_CONTENTS_WEB_CONTENTS_ID_MAP_H_
#define SRC_CONTENTS_WEB_CONTENTS_ID_MAP_H_

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace base {
template <typename T>
class NoDestructor;
}

namespace vireo {

class WebContentsWrapper;

// The process-wide map from a web contents' id to its live wrapper. A
// removal while a walk runs only marks the id; the entry goes when the
// outermost walk ends, so wrappers destroyed during a walk are skipped, not
// freed under it. UI thread.
class WebContentsIdMap {
 public:
  static WebContentsIdMap& Get();

  WebContentsIdMap(const WebContentsIdMap&) = delete;
  WebContentsIdMap& operator=(const WebContentsIdMap&) = delete;

  // An id must not be live twice; re-adding one removed during a walk
  // revives it.
  void Add(int32_t id, WebContentsWrapper* wrapper);
  void Remove(int32_t id);
  // Null for an unknown id or one removed during a walk.
  WebContentsWrapper* Find(int32_t id) const;
  // Runs `visit` for each live entry in the map's own order; entries
  // removed meanwhile are skipped.
  void Walk(const std::function<void(int32_t, WebContentsWrapper*)>& visit);

 private:
  friend class base::NoDestructor<WebContentsIdMap>;

  WebContentsIdMap();
  ~WebContentsIdMap();

  bool IsRemovedDuringWalk(int32_t id) const;

  std::unordered_map<int32_t, WebContentsWrapper*> map_;
  int walk_depth_ = 0;
  // Sorted.
  std::vector<int32_t> removed_during_walk_;
};

}  // namespace vireo

#endif  // SRC_CONTENTS_WEB_CONTENTS_ID_MAP_H_
