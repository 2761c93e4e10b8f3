/*
 * Collects preference defaults by path. The typed methods wrap their argument in a `base::Value`
 * and pass it to `Register`, which checks the path and stores the value for `GetDefaultValue` to
 * find.
 */
#include "platform/base/prefs/pref_registry_simple.h"

#include <string>
#include <utility>

#include "platform/base/check.h"

PrefRegistrySimple::PrefRegistrySimple() = default;
PrefRegistrySimple::~PrefRegistrySimple() = default;

void PrefRegistrySimple::RegisterBooleanPref(std::string_view path,
                                             bool default_value) {
  Register(path, base::Value(default_value));
}

void PrefRegistrySimple::RegisterIntegerPref(std::string_view path,
                                             int default_value) {
  Register(path, base::Value(default_value));
}

void PrefRegistrySimple::RegisterDoublePref(std::string_view path,
                                            double default_value) {
  Register(path, base::Value(default_value));
}

void PrefRegistrySimple::RegisterStringPref(std::string_view path,
                                            std::string_view default_value) {
  Register(path, base::Value(default_value));
}

void PrefRegistrySimple::RegisterFilePathPref(
    std::string_view path,
    const base::FilePath& default_value) {
  // Stored as a UTF-8 string, so the default has the same type as one from `RegisterStringPref`.
  Register(path, base::Value(default_value.AsUTF8Unsafe()));
}

void PrefRegistrySimple::RegisterListPref(std::string_view path,
                                          base::Value::List default_value) {
  Register(path, base::Value(std::move(default_value)));
}

void PrefRegistrySimple::RegisterDictionaryPref(
    std::string_view path,
    base::Value::Dict default_value) {
  Register(path, base::Value(std::move(default_value)));
}

const base::Value* PrefRegistrySimple::GetDefaultValue(
    std::string_view path) const {
  // `Find` takes "a.b" as one key, matching the `Set` in `Register`; a dotted-path lookup would
  // search for "b" inside "a".
  return defaults_.Find(path);
}

void PrefRegistrySimple::Register(std::string_view path,
                                  base::Value default_value) {
  CHECK(!path.empty());
  // Catches a repeat even when the type differs. "a" and "a.b" do not clash, since the keys are
  // flat.
  CHECK(!defaults_.contains(path))
      << "preference registered twice: " << std::string(path);
  defaults_.Set(path, std::move(default_value));
}
