/*
 * Pairs ids with wrappers in a hash map and keeps removals from disturbing a running walk. Outside
 * a walk Remove erases at once; during one it lists the id, and Find and Walk treat a listed id as
 * gone.
 */
#include "src/contents/web_contents_id_map.h"

#include <algorithm>
#include <limits>

#include "platform/base/check.h"
#include "platform/base/no_destructor.h"

namespace vireo {

// static
WebContentsIdMap& WebContentsIdMap::Get() {
  static base::NoDestructor<WebContentsIdMap> map;
  return *map;
}

WebContentsIdMap::WebContentsIdMap() {
  map_.max_load_factor(1.0f);
}

WebContentsIdMap::~WebContentsIdMap() = default;

void WebContentsIdMap::Add(int32_t id, WebContentsWrapper* wrapper) {
  auto removed = std::lower_bound(removed_during_walk_.begin(),
                                  removed_during_walk_.end(), id);
  if (removed != removed_during_walk_.end() && *removed == id) {
    removed_during_walk_.erase(removed);
    // The old entry is still in the map, so it is overwritten; the emplace below would fail its
    // CHECK.
    map_[id] = wrapper;
    return;
  }
  CHECK(map_.emplace(id, wrapper).second);
}

void WebContentsIdMap::Remove(int32_t id) {
  if (walk_depth_ == 0) {
    map_.erase(id);
    return;
  }
  auto removed = std::lower_bound(removed_during_walk_.begin(),
                                  removed_during_walk_.end(), id);
  if (removed == removed_during_walk_.end() || *removed != id) {
    // Inserting at the lower bound keeps the list sorted for the binary searches.
    removed_during_walk_.insert(removed, id);
  }
}

WebContentsWrapper* WebContentsIdMap::Find(int32_t id) const {
  auto entry = map_.find(id);
  if (entry == map_.end() || IsRemovedDuringWalk(id)) {
    return nullptr;
  }
  return entry->second;
}

void WebContentsIdMap::Walk(
    const std::function<void(int32_t, WebContentsWrapper*)>& visit) {
  CHECK(walk_depth_ < std::numeric_limits<int>::max());
  ++walk_depth_;
  for (const auto& [id, wrapper] : map_) {
    if (!IsRemovedDuringWalk(id)) {
      visit(id, wrapper);
    }
  }
  // Walks may nest: an inner one ending takes the depth from 2 to 1 and erases nothing, since the
  // outer loop still holds an iterator.
  if (--walk_depth_ == 0) {
    for (int32_t id : removed_during_walk_) {
      map_.erase(id);
    }
    removed_during_walk_.clear();
  }
}

bool WebContentsIdMap::IsRemovedDuringWalk(int32_t id) const {
  return std::binary_search(removed_during_walk_.begin(),
                            removed_during_walk_.end(), id);
}

}  // namespace vireo
