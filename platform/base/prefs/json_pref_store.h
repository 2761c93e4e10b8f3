#ifndef PLATFORM_BASE_PREFS_JSON_PREF_STORE_H_
#define PLATFORM_BASE_PREFS_JSON_PREF_STORE_H_

#include <string_view>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/prefs/pref_store.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/values.h"

// A store kept in a JSON file: read at once by `ReadPrefs`, written through
// `file_task_runner` after each change. A write replaces the file as a
// whole (a new file renamed over the old), so a crash leaves the old
// values or the new ones, never a mix. Used on the sequence that made it.
class JsonPrefStore : public PersistentPrefStore {
 public:
  JsonPrefStore(const base::FilePath& path,
                scoped_refptr<base::SequencedTaskRunner> file_task_runner);

  // PrefStore:
  const base::Value* GetValue(std::string_view key) const override;
  // WriteablePrefStore:
  void SetValue(std::string_view key, base::Value value) override;
  void SetValueSilently(std::string_view key, base::Value value) override;
  void RemoveValue(std::string_view key) override;
  // PersistentPrefStore:
  PrefReadError ReadPrefs() override;
  void CommitPendingWrite(base::OnceClosure reply) override;

  const base::FilePath& path() const { return path_; }

 private:
  ~JsonPrefStore() override;

  // Posts a write of the current values and clears the pending mark.
  void ScheduleWrite();

  const base::FilePath path_;
  const scoped_refptr<base::SequencedTaskRunner> file_task_runner_;
  base::Value::Dict values_;
  bool write_pending_ = false;
};

#endif  // PLATFORM_BASE_PREFS_JSON_PREF_STORE_H_
