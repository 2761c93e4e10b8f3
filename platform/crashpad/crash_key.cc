/*
 * Keeps a process-wide table of named strings behind one mutex. The free functions here each lock
 * the store for their whole body and hand results back by value, so no caller holds a reference
 * into the map. The initialized flag is only recorded and reported: setting, clearing and reading
 * keys work without it.
 */
#include "platform/crashpad/crash_key.h"

#include <mutex>

namespace crash_reporter {
namespace {

struct Store {
  std::mutex lock;  // Guards the fields below.
  bool initialized = false;
  // The transparent comparator lets find take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> keys;
};

Store& GetStore() {
  // Allocated once and not destroyed, so keys stay usable while other statics are torn down at
  // exit.
  static Store* store = new Store;
  return *store;
}

}  // namespace

void InitializeCrashKeys() {
  Store& store = GetStore();
  std::lock_guard<std::mutex> guard(store.lock);
  store.initialized = true;
}

bool CrashKeysInitialized() {
  Store& store = GetStore();
  std::lock_guard<std::mutex> guard(store.lock);
  return store.initialized;
}

void SetCrashKeyValue(std::string_view name,
                      std::string_view value,
                      size_t max_length) {
  Store& store = GetStore();
  std::lock_guard<std::mutex> guard(store.lock);
  // Replaces an earlier value of the same name. With a max_length of 4, "abcdef" is stored as
  // "abcd"; shorter values are kept whole, and 0 stores an empty value under a key that still
  // exists.
  store.keys[std::string(name)] = std::string(value.substr(0, max_length));
}

void ClearCrashKey(std::string_view name) {
  Store& store = GetStore();
  std::lock_guard<std::mutex> guard(store.lock);
  auto it = store.keys.find(name);
  if (it != store.keys.end()) {
    store.keys.erase(it);
  }
}

std::optional<std::string> GetCrashKeyValue(std::string_view name) {
  Store& store = GetStore();
  std::lock_guard<std::mutex> guard(store.lock);
  auto it = store.keys.find(name);
  if (it == store.keys.end()) {
    return std::nullopt;
  }
  return it->second;
}

std::map<std::string, std::string> GetCrashKeys() {
  Store& store = GetStore();
  std::lock_guard<std::mutex> guard(store.lock);
  return {store.keys.begin(), store.keys.end()};
}

}  // namespace crash_reporter
