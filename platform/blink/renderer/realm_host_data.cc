/*
 * Keeps one process-wide table from each data pointer to its realm and free function, under one
 * lock, so an entry leaves either singly by pointer or in bulk with its realm.
 */
#include "platform/blink/renderer/realm_host_data.h"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace blink {
namespace {

struct Kept {
  const DocumentRealm* realm;
  void (*free)(void*);
};

std::mutex& KeptLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<void*, Kept>& KeptData() {
  // Never deleted, so the table stays usable while other statics are destroyed at exit.
  static auto* kept = new std::unordered_map<void*, Kept>();
  return *kept;
}

}  // namespace

void KeepRealmHostData(const DocumentRealm* realm,
                       void* data,
                       void (*free)(void*)) {
  std::lock_guard<std::mutex> hold(KeptLock());
  KeptData()[data] = {realm, free};
}

void ForgetRealmHostData(void* data) {
  std::lock_guard<std::mutex> hold(KeptLock());
  KeptData().erase(data);
}

void FreeRealmHostData(const DocumentRealm* realm) {
  // Entries are moved out under the lock and freed after it is released: a `free` that called back
  // into this table would otherwise deadlock on the non-recursive mutex.
  std::vector<std::pair<void*, void (*)(void*)>> owned;
  {
    std::lock_guard<std::mutex> hold(KeptLock());
    auto& kept = KeptData();
    for (auto it = kept.begin(); it != kept.end();) {
      if (it->second.realm == realm) {
        owned.emplace_back(it->first, it->second.free);
        it = kept.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Freeing resets each function's handle, so its callback never runs.
  for (const auto& [data, free] : owned) {
    free(data);
  }
}

}  // namespace blink
