/*
 * Accepts batches of synthesised input and keeps the key code and flags of the keyboard ones in
 * order.
 */
#include "platform/win/input.h"

#include <mutex>
#include <utility>

#include "platform/base/no_destructor.h"

namespace {

struct InputState {
  std::mutex lock;
  std::vector<std::pair<WORD, DWORD>> keys;  // Guarded by `lock`.
};

InputState& State() {
  static base::NoDestructor<InputState> state;
  return *state;
}

}  // namespace

UINT SendInput(UINT count, const INPUT* inputs, int size) {
  // With another record size, indexing `inputs` would read from the wrong offsets.
  if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
    return 0;
  }
  InputState& state = State();
  // Held for the whole batch, so batches from two threads do not interleave.
  std::lock_guard guard(state.lock);
  for (UINT i = 0; i < count; ++i) {
    // `type` says which union member is valid; other inputs are skipped yet still counted.
    if (inputs[i].type == INPUT_KEYBOARD) {
      state.keys.emplace_back(inputs[i].ki.wVk, inputs[i].ki.dwFlags);
    }
  }
  return count;
}

namespace win {

#if defined(VIREO_TESTING)
std::vector<std::pair<WORD, DWORD>> SentKeyInputsForTesting() {
  InputState& state = State();
  std::lock_guard guard(state.lock);
  return state.keys;
}

void ResetSentInputsForTesting() {
  InputState& state = State();
  std::lock_guard guard(state.lock);
  state.keys.clear();
}
#endif

}  // namespace win
