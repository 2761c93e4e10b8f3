#ifndef PLATFORM_BASE_PREFS_PREF_SERVICE_H_
#define PLATFORM_BASE_PREFS_PREF_SERVICE_H_

#include <string>
#include <string_view>

#include "platform/base/callback_list.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/prefs/pref_registry_simple.h"
#include "platform/base/prefs/pref_store.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/base/values.h"

// Registered preferences read through layers: the command-line layer, then
// the user layer (which takes the writes), then the registered default. A
// value of the wrong type in a layer is skipped, so a hand-edited file
// cannot change a preference's type. Made by `PrefServiceFactory`. Lives
// on the thread that made it.
class PrefService {
 public:
  // `command_line_prefs` may be null; `user_prefs` may not.
  PrefService(scoped_refptr<PrefRegistrySimple> registry,
              scoped_refptr<PrefStore> command_line_prefs,
              scoped_refptr<PersistentPrefStore> user_prefs);
  PrefService(const PrefService&) = delete;
  PrefService& operator=(const PrefService&) = delete;
  ~PrefService();

  // Reading or writing a path never registered is a fatal check.
  const base::Value& GetValue(std::string_view path) const;
  bool GetBoolean(std::string_view path) const;
  int GetInteger(std::string_view path) const;
  double GetDouble(std::string_view path) const;
  std::string GetString(std::string_view path) const;
  base::FilePath GetFilePath(std::string_view path) const;
  const base::Value::Dict& GetDict(std::string_view path) const;
  const base::Value::List& GetList(std::string_view path) const;

  // A value of another type than the default's is a fatal check.
  void Set(std::string_view path, base::Value value);
  void SetBoolean(std::string_view path, bool value);
  void SetInteger(std::string_view path, int value);
  void SetString(std::string_view path, std::string_view value);
  void SetFilePath(std::string_view path, const base::FilePath& value);
  void SetDict(std::string_view path, base::Value::Dict value);
  // Drops the user layer's value, so lower layers show again.
  void ClearPref(std::string_view path);

  // `observer` hears the path of each write or clear made through this
  // service, after it is made, for as long as the subscription lives.
  [[nodiscard]] base::CallbackListSubscription AddChangeObserver(
      base::RepeatingCallback<void(const std::string&)> observer);

  // True when a layer above the default sets `path` (with a value of its
  // registered type); false for a path never registered.
  bool HasPrefPath(std::string_view path) const;
  // True when the command-line layer sets `path`.
  bool IsSetFromCommandLine(std::string_view path) const;

  // Writes pending changes of the user layer; `reply`, if set, runs on
  // this thread once they are on disk.
  void CommitPendingWrite(base::OnceClosure reply = {});

 private:
  const base::Value& GetDefault(std::string_view path) const;

  THREAD_CHECKER(thread_checker_);
  const scoped_refptr<PrefRegistrySimple> registry_;
  const scoped_refptr<PrefStore> command_line_prefs_;
  const scoped_refptr<PersistentPrefStore> user_prefs_;
  base::RepeatingCallbackList<void(const std::string&)> change_observers_;
};

#endif  // PLATFORM_BASE_PREFS_PREF_SERVICE_H_
