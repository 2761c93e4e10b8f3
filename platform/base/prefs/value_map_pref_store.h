#ifndef PLATFORM_BASE_PREFS_VALUE_MAP_PREF_STORE_H_
#define PLATFORM_BASE_PREFS_VALUE_MAP_PREF_STORE_H_

#include <string_view>

#include "platform/base/prefs/pref_store.h"
#include "platform/base/values.h"

// A store held only in memory, such as the layer of values taken from the
// command line.
class ValueMapPrefStore : public WriteablePrefStore {
 public:
  ValueMapPrefStore();

  // PrefStore:
  const base::Value* GetValue(std::string_view key) const override;
  // WriteablePrefStore:
  void SetValue(std::string_view key, base::Value value) override;
  void SetValueSilently(std::string_view key, base::Value value) override;
  void RemoveValue(std::string_view key) override;

 protected:
  ~ValueMapPrefStore() override;

 private:
  base::Value::Dict values_;
};

#endif  // PLATFORM_BASE_PREFS_VALUE_MAP_PREF_STORE_H_
