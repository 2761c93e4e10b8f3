/*
 * Keeps one application id for the whole process, behind a mutex. The setter replaces it, and the
 * getter fails until one has been stored. Callers receive their own copy and release it with
 * `CoTaskMemFree`, which pairs with the `malloc` used here.
 */
#include "platform/win/app_user_model_id.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/base/no_destructor.h"

namespace {

// The shell's limit on the id's length, in characters.
constexpr size_t kMaxIdLength = 128;

struct AppIdState {
  std::mutex lock;
  std::optional<std::u16string> id;  // Guarded by `lock`.
#if defined(VIREO_TESTING)
  win::AppUserModelIdJournal journal;  // Guarded by `lock`.
#endif
};

AppIdState& State() {
  static base::NoDestructor<AppIdState> state;
  return *state;
}

}  // namespace

HRESULT SetCurrentProcessExplicitAppUserModelID(LPCWSTR id) {
  if (!id) {
    return E_INVALIDARG;
  }
  std::u16string text(id);
  // The terminator is not counted: 128 characters pass, 129 do not. A refused id leaves the
  // earlier one in place.
  if (text.empty() || text.size() > kMaxIdLength) {
    return E_INVALIDARG;
  }
  AppIdState& state = State();
  std::lock_guard guard(state.lock);
#if defined(VIREO_TESTING)
  // Must copy before the move below, which gives up the contents of `text`.
  state.journal.stored.push_back(text);
#endif
  state.id = std::move(text);
  return S_OK;
}

HRESULT GetCurrentProcessExplicitAppUserModelID(LPWSTR* id) {
  if (!id) {
    return E_INVALIDARG;
  }
  *id = nullptr;
  AppIdState& state = State();
  std::lock_guard guard(state.lock);
#if defined(VIREO_TESTING)
  // Counted before the lookup, so a read that finds no id counts as well.
  ++state.journal.reads;
#endif
  if (!state.id) {
    return E_FAIL;
  }
  // One extra unit carries the terminator: a 5-character id takes 12 bytes.
  const size_t bytes = (state.id->size() + 1) * sizeof(WCHAR);
  auto* copy = static_cast<WCHAR*>(std::malloc(bytes));
  if (!copy) {
    return E_OUTOFMEMORY;
  }
  std::memcpy(copy, state.id->c_str(), bytes);
  *id = copy;
  return S_OK;
}

void* CoTaskMemAlloc(size_t bytes) {
  return std::malloc(bytes);
}

void CoTaskMemFree(void* memory) {
  std::free(memory);
}

namespace win {

#if defined(VIREO_TESTING)
const AppUserModelIdJournal& GetAppUserModelIdJournalForTesting() {
  return State().journal;
}

void ResetAppUserModelIdForTesting() {
  AppIdState& state = State();
  std::lock_guard guard(state.lock);
  state.id.reset();
  state.journal = {};
}
#endif

}  // namespace win
