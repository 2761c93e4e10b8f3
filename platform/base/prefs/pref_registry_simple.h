#ifndef PLATFORM_BASE_PREFS_PREF_REGISTRY_SIMPLE_H_
#define PLATFORM_BASE_PREFS_PREF_REGISTRY_SIMPLE_H_

#include <string>
#include <string_view>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/values.h"

// The preferences a `PrefService` knows, each with its default value, which
// also fixes its type. Filled before the service is made; shared by
// reference with it.
class PrefRegistrySimple : public base::RefCounted<PrefRegistrySimple> {
 public:
  PrefRegistrySimple();
  PrefRegistrySimple(const PrefRegistrySimple&) = delete;
  PrefRegistrySimple& operator=(const PrefRegistrySimple&) = delete;

  // Registering a path twice is a fatal check.
  void RegisterBooleanPref(std::string_view path, bool default_value);
  void RegisterIntegerPref(std::string_view path, int default_value);
  void RegisterDoublePref(std::string_view path, double default_value);
  void RegisterStringPref(std::string_view path,
                          std::string_view default_value);
  void RegisterFilePathPref(std::string_view path,
                            const base::FilePath& default_value);
  void RegisterListPref(std::string_view path,
                        base::Value::List default_value = {});
  void RegisterDictionaryPref(std::string_view path,
                              base::Value::Dict default_value = {});

  // Null for a path never registered.
  const base::Value* GetDefaultValue(std::string_view path) const;

 private:
  friend class base::RefCounted<PrefRegistrySimple>;
  ~PrefRegistrySimple();

  void Register(std::string_view path, base::Value default_value);

  // Flat: keys are the registered paths, dots and all.
  base::Value::Dict defaults_;
};

#endif  // PLATFORM_BASE_PREFS_PREF_REGISTRY_SIMPLE_H_
