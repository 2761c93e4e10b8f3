/*
 * Hands out numbered icon handles and remembers the size of each live one. The counter and the map
 * change together under one lock.
 */
#include "platform/win/icon_handles.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "platform/base/no_destructor.h"

namespace {

struct IconState {
  std::mutex lock;
  uintptr_t next = 0x1C000000;                 // Guarded by `lock`.
  std::map<HICON, std::pair<int, int>> icons;  // Guarded by `lock`.
};

IconState& State() {
  static base::NoDestructor<IconState> state;
  return *state;
}

}  // namespace

HICON CreateIconHandle(int width, int height) {
  if (width <= 0 || height <= 0) {
    return nullptr;
  }
  IconState& state = State();
  std::lock_guard guard(state.lock);
  HICON icon = reinterpret_cast<HICON>(state.next);
  // Numbers are not reused, so a destroyed handle stays unknown: 0x1C000000 is followed by
  // 0x1C000004.
  state.next += 4;
  state.icons[icon] = {width, height};
  return icon;
}

BOOL DestroyIcon(HICON icon) {
  IconState& state = State();
  std::lock_guard guard(state.lock);
  // A second destroy finds no entry and gives FALSE.
  return state.icons.erase(icon) ? TRUE : FALSE;
}

namespace win {

#if defined(VIREO_TESTING)
size_t LiveIconCountForTesting() {
  IconState& state = State();
  std::lock_guard guard(state.lock);
  return state.icons.size();
}
#endif

}  // namespace win
