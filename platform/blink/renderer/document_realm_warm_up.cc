#include <v8-isolate.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/blink/renderer/document_realm.h"

namespace blink {
namespace {

std::mutex& WarmLock() {
  static std::mutex* const lock = new std::mutex();
  return *lock;
}

// Never destroyed: a realm no document took ends with its isolate.
std::map<v8::Isolate*, std::shared_ptr<DocumentRealm>>& WarmRealms() {
  static auto* const realms =
      new std::map<v8::Isolate*, std::shared_ptr<DocumentRealm>>();
  return *realms;
}

}  // namespace

// static
bool DocumentRealm::Warm(v8::Isolate* isolate, std::string* error) {
  std::shared_ptr<DocumentRealm> realm = ForIsolate(isolate, error);
  if (!realm) {
    return false;
  }
  std::lock_guard<std::mutex> hold(WarmLock());
  WarmRealms()[isolate] = std::move(realm);
  return true;
}

// static
std::shared_ptr<DocumentRealm> DocumentRealm::TakeWarm(v8::Isolate* isolate) {
  std::lock_guard<std::mutex> hold(WarmLock());
  auto found = WarmRealms().find(isolate);
  if (found == WarmRealms().end()) {
    return nullptr;
  }
  std::shared_ptr<DocumentRealm> realm = std::move(found->second);
  WarmRealms().erase(found);
  return realm;
}

}  // namespace blink
