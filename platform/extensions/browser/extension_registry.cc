/*
 * Keeps one browser context's extensions in five id-keyed sets and passes notices about them to
 * observers. The two are separate: adding or removing an id sends nothing, so a caller such as
 * ExtensionRegistrar changes the set and then calls the matching Trigger method. Nor does adding
 * to one set take the id out of another; the caller does that. Lookups hand out pointers borrowed
 * from the sets, which a caller must wrap in a reference to keep past a removal.
 */
#include "platform/extensions/browser/extension_registry.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"

namespace extensions {

namespace {

// Serves through its address, which is unique in the process; the value is never read.
const char kRegistryKey = 0;

// emplace leaves an existing entry as it is, so a second extension with the same id is not stored
// and the answer is false.
bool AddTo(ExtensionSet& set, scoped_refptr<const Extension> extension) {
  CHECK(extension);
  std::string id = extension->id();
  return set.emplace(std::move(id), std::move(extension)).second;
}

bool RemoveFrom(ExtensionSet& set, std::string_view id) {
  auto it = set.find(std::string(id));
  if (it == set.end()) {
    return false;
  }
  // Drops the set's reference, which may destroy the extension.
  set.erase(it);
  return true;
}

}  // namespace

ExtensionRegistry::ExtensionRegistry(content::BrowserContext* context)
    : context_(context) {}

ExtensionRegistry::~ExtensionRegistry() = default;

// static
ExtensionRegistry* ExtensionRegistry::Get(content::BrowserContext* context) {
  // The factory is there for the first use, when the context has no service under this key yet.
  // The cast holds because the key is used with no other type.
  return static_cast<ExtensionRegistry*>(context->GetKeyedService(
      &kRegistryKey, base::BindOnce(
                         [](content::BrowserContext* context)
                             -> std::unique_ptr<content::KeyedService> {
                           return std::make_unique<ExtensionRegistry>(context);
                         },
                         context)));
}

ExtensionSet ExtensionRegistry::GenerateInstalledExtensionsSet() const {
  ExtensionSet all;
  for (const ExtensionSet* set :
       {&enabled_, &disabled_, &terminated_, &blocklisted_, &blocked_}) {
    // insert skips ids already present, so an id in two sets keeps the entry of the earlier one,
    // enabled first.
    all.insert(set->begin(), set->end());
  }
  return all;
}

const Extension* ExtensionRegistry::GetExtensionById(std::string_view id,
                                                     int include_mask) const {
  const std::pair<int, const ExtensionSet*> sets[] = {
      {kEnabled, &enabled_},       {kDisabled, &disabled_},
      {kTerminated, &terminated_}, {kBlocklisted, &blocklisted_},
      {kBlocked, &blocked_},
  };
  std::string key(id);
  // Searches in the order listed, and the first hit wins. A mask of kEnabled | kDisabled is 1 | 2
  // = 3 and tries two sets; kEverything is 32 - 1 = 31 and can try all five; kNone gives null.
  for (const auto& [flag, set] : sets) {
    if (!(include_mask & flag)) {
      continue;
    }
    auto it = set->find(key);
    if (it != set->end()) {
      return it->second.get();
    }
  }
  return nullptr;
}

void ExtensionRegistry::AddObserver(ExtensionRegistryObserver* observer) {
  observers_.AddObserver(observer);
}

void ExtensionRegistry::RemoveObserver(ExtensionRegistryObserver* observer) {
  observers_.RemoveObserver(observer);
}

bool ExtensionRegistry::AddEnabled(scoped_refptr<const Extension> extension) {
  return AddTo(enabled_, std::move(extension));
}
bool ExtensionRegistry::RemoveEnabled(std::string_view id) {
  return RemoveFrom(enabled_, id);
}
bool ExtensionRegistry::AddDisabled(scoped_refptr<const Extension> extension) {
  return AddTo(disabled_, std::move(extension));
}
bool ExtensionRegistry::RemoveDisabled(std::string_view id) {
  return RemoveFrom(disabled_, id);
}
bool ExtensionRegistry::AddTerminated(
    scoped_refptr<const Extension> extension) {
  return AddTo(terminated_, std::move(extension));
}
bool ExtensionRegistry::RemoveTerminated(std::string_view id) {
  return RemoveFrom(terminated_, id);
}
bool ExtensionRegistry::AddBlocklisted(
    scoped_refptr<const Extension> extension) {
  return AddTo(blocklisted_, std::move(extension));
}
bool ExtensionRegistry::RemoveBlocklisted(std::string_view id) {
  return RemoveFrom(blocklisted_, id);
}
bool ExtensionRegistry::AddBlocked(scoped_refptr<const Extension> extension) {
  return AddTo(blocked_, std::move(extension));
}
bool ExtensionRegistry::RemoveBlocked(std::string_view id) {
  return RemoveFrom(blocked_, id);
}

void ExtensionRegistry::TriggerOnLoaded(const Extension* extension) {
  CHECK(extension);
  for (ExtensionRegistryObserver& observer : observers_) {
    observer.OnExtensionLoaded(context_, extension);
  }
}

void ExtensionRegistry::TriggerOnReady(const Extension* extension) {
  CHECK(extension);
  for (ExtensionRegistryObserver& observer : observers_) {
    observer.OnExtensionReady(context_, extension);
  }
}

// ExtensionRegistrar calls this after the extension has left its set, so the caller has to hold a
// reference for the whole call.
void ExtensionRegistry::TriggerOnUnloaded(const Extension* extension,
                                          UnloadedExtensionReason reason) {
  CHECK(extension);
  for (ExtensionRegistryObserver& observer : observers_) {
    observer.OnExtensionUnloaded(context_, extension, reason);
  }
}

}  // namespace extensions
