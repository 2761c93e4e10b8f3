/*
 * Answers key queries from a set of the keys that are down.
 */
#include "platform/win/key_state.h"

#include <set>

namespace {

std::set<int>& DownKeys() {
  static std::set<int>* keys = new std::set<int>;
  return *keys;
}

}  // namespace

SHORT GetKeyState(int virtual_key) {
  // The cast turns 0x8000 into -32768, so a negative result also means down.
  return DownKeys().count(virtual_key) ? static_cast<SHORT>(0x8000) : 0;
}

namespace win {

#if defined(VIREO_TESTING)
void SetKeyDownForTesting(int virtual_key, bool down) {
  if (down) {
    DownKeys().insert(virtual_key);
  } else {
    DownKeys().erase(virtual_key);
  }
}
#endif

}  // namespace win
