/*
 * Keeps the text properties of windows in one process-wide map. A store object collects values in
 * SetValue and copies them into that map in Commit, so a store released before Commit leaves
 * nothing behind. The testing functions read the map, clear it, or arm a failure for the next
 * store request.
 */
#include "platform/win/property_store.h"

#include "platform/base/no_destructor.h"

namespace {

struct Stores {
  std::map<HWND, std::map<DWORD, std::u16string>> committed;
  bool fail_next = false;
};

Stores& GetStores() {
  static base::NoDestructor<Stores> stores;
  return *stores;
}

class WindowPropertyStore final : public IPropertyStore {
 public:
  explicit WindowPropertyStore(HWND hwnd) : hwnd_(hwnd) {}

  HRESULT SetValue(const PROPERTYKEY& key, LPCWSTR value) override {
    if (key.fmtid != kAppUserModelFormat) {
      return E_INVALIDARG;
    }
    pending_[key.pid] = value ? value : u"";
    return S_OK;
  }
  HRESULT Commit() override {
    if (!IsWindow(hwnd_)) {
      return E_FAIL;
    }
    // Merges into what earlier stores committed for the window: a pid that is not pending here
    // keeps its old value.
    for (const auto& [pid, value] : pending_) {
      GetStores().committed[hwnd_][pid] = value;
    }
    pending_.clear();
    return S_OK;
  }
  ULONG Release() override {
    // There is no reference count, so the first Release ends the object, uncommitted values
    // included.
    delete this;
    return 0;
  }

 private:
  ~WindowPropertyStore() override = default;

  const HWND hwnd_;
  std::map<DWORD, std::u16string> pending_;
};

}  // namespace

HRESULT SHGetPropertyStoreForWindow(HWND hwnd, IPropertyStore** out) {
  if (!out) {
    return E_INVALIDARG;
  }
  *out = nullptr;
  // Used up before the window is checked, so an armed failure also hits a request with a bad
  // handle.
  if (GetStores().fail_next) {
    GetStores().fail_next = false;
    return E_FAIL;
  }
  if (!IsWindow(hwnd)) {
    return E_INVALIDARG;
  }
  *out = new WindowPropertyStore(hwnd);
  return S_OK;
}

namespace win {

#if defined(VIREO_TESTING)
std::map<DWORD, std::u16string> GetWindowPropertiesForTesting(HWND hwnd) {
  auto it = GetStores().committed.find(hwnd);
  return it == GetStores().committed.end() ? std::map<DWORD, std::u16string>()
                                           : it->second;
}

void FailNextPropertyStoreForTesting() {
  GetStores().fail_next = true;
}

void ResetPropertyStoresForTesting() {
  GetStores().committed.clear();
  GetStores().fail_next = false;
}
#endif

}  // namespace win
