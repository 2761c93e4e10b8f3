#ifndef PLATFORM_BASE_PREFS_PREF_STORE_H_
#define PLATFORM_BASE_PREFS_PREF_STORE_H_

#include <string_view>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/values.h"

// One layer of preference values, keyed by dotted paths ("a.b" is key "b"
// of dictionary "a"). Shared by reference; used on the sequence that made
// it.
class PrefStore : public base::RefCountedThreadSafe<PrefStore> {
 public:
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // Null when the store has no value for `key`. The value stays valid
  // until the store changes.
  virtual const base::Value* GetValue(std::string_view key) const = 0;

 protected:
  friend class base::RefCountedThreadSafe<PrefStore>;
  PrefStore();
  virtual ~PrefStore();
};

// A store whose values can be changed.
class WriteablePrefStore : public PrefStore {
 public:
  // Stores `value` and counts it as a change to persist.
  virtual void SetValue(std::string_view key, base::Value value) = 0;
  // Stores `value` without counting it as a change: it is not persisted
  // on its own account.
  virtual void SetValueSilently(std::string_view key, base::Value value) = 0;
  virtual void RemoveValue(std::string_view key) = 0;

 protected:
  ~WriteablePrefStore() override;
};

// A store kept in a file.
class PersistentPrefStore : public WriteablePrefStore {
 public:
  enum PrefReadError {
    PREF_READ_ERROR_NONE = 0,
    // The file holds no JSON dictionary; the store starts empty.
    PREF_READ_ERROR_JSON_PARSE = 1,
    // The file exists but cannot be read; the store starts empty.
    PREF_READ_ERROR_ACCESS_DENIED = 2,
    // There is no file yet; the store starts empty.
    PREF_READ_ERROR_NO_FILE = 3,
  };

  // Reads the file at once, blocking the calling thread.
  virtual PrefReadError ReadPrefs() = 0;
  // Writes the current values if any change is pending. `reply`, if set,
  // runs on the calling sequence once the write has finished.
  virtual void CommitPendingWrite(base::OnceClosure reply) = 0;

 protected:
  ~PersistentPrefStore() override;
};

#endif  // PLATFORM_BASE_PREFS_PREF_STORE_H_
