/*
 * Keeps preference values in one in-memory dictionary addressed by dotted path, and defines the
 * constructors and destructors of the abstract store classes.
 */
#include "platform/base/prefs/value_map_pref_store.h"

#include <utility>

PrefStore::PrefStore() = default;
PrefStore::~PrefStore() = default;
WriteablePrefStore::~WriteablePrefStore() = default;
PersistentPrefStore::~PersistentPrefStore() = default;

ValueMapPrefStore::ValueMapPrefStore() = default;
ValueMapPrefStore::~ValueMapPrefStore() = default;

const base::Value* ValueMapPrefStore::GetValue(std::string_view key) const {
  // The pointer leads into the dictionary itself, so a later set or removal can invalidate it.
  return values_.FindByDottedPath(key);
}

void ValueMapPrefStore::SetValue(std::string_view key, base::Value value) {
  values_.SetByDottedPath(key, std::move(value));
}

void ValueMapPrefStore::SetValueSilently(std::string_view key,
                                         base::Value value) {
  // Nothing here is persisted, so a silent change is like any other.
  values_.SetByDottedPath(key, std::move(value));
}

// Silent and ordinary values share one dictionary, so this removes either kind.
void ValueMapPrefStore::RemoveValue(std::string_view key) {
  values_.RemoveByDottedPath(key);
}
