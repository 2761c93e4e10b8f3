/*
 * Reads and writes per-extension settings inside one dictionary preference. Reads borrow from the
 * stored dictionary, and the typed getters fall back to a default when a setting is missing or of
 * another type. Writes all end in UpdateExtensionPref, which copies the whole dictionary, changes
 * one entry and stores it back.
 */
#include "platform/extensions/browser/extension_prefs.h"

#include <utility>

#include "platform/base/prefs/pref_service.h"

namespace extensions {

namespace {

constexpr char kDisableReasonsKey[] = "disable_reasons";
constexpr char kFileAccessKey[] = "newAllowFileAccess";

}  // namespace

ExtensionPrefs::ExtensionPrefs(PrefService* prefs, std::string path)
    : prefs_(prefs), path_(std::move(path)) {}

ExtensionPrefs::~ExtensionPrefs() = default;

const base::Value::Dict* ExtensionPrefs::GetExtensionPrefs(
    std::string_view id) const {
  return prefs_->GetDict(path_).FindDict(id);
}

void ExtensionPrefs::UpdateExtensionPref(std::string_view id,
                                         std::string_view key,
                                         base::Value value) {
  base::Value::Dict all = prefs_->GetDict(path_).Clone();
  base::Value::Dict* settings = all.FindDict(id);
  // FindDict also gives null for a value that is not a dictionary, which Set then replaces.
  if (!settings) {
    settings = all.Set(id, base::Value::Dict())->GetIfDict();
  }
  settings->Set(key, std::move(value));
  prefs_->SetDict(path_, std::move(all));
}

void ExtensionPrefs::UpdateExtensionDictPref(std::string_view id,
                                             std::string_view dict_key,
                                             std::string_view key,
                                             base::Value value) {
  // UpdateExtensionPref replaces the whole `dict_key` entry, so the existing dictionary is copied
  // first to keep its other keys.
  base::Value::Dict dict;
  if (const base::Value::Dict* settings = GetExtensionPrefs(id)) {
    if (const base::Value::Dict* existing = settings->FindDict(dict_key)) {
      dict = existing->Clone();
    }
  }
  dict.Set(key, std::move(value));
  UpdateExtensionPref(id, dict_key, base::Value(std::move(dict)));
}

int ExtensionPrefs::GetDisableReasons(std::string_view id) const {
  const base::Value::Dict* settings = GetExtensionPrefs(id);
  std::optional<int> reasons =
      settings ? settings->FindInt(kDisableReasonsKey) : std::nullopt;
  return reasons.value_or(kDisableNone);
}

// Bits accumulate: adding kDisableUnknownFromSync (4) to kDisableUserAction (1) stores 5. Only the
// preference changes; the registry's sets are not touched.
void ExtensionPrefs::AddDisableReason(std::string_view id, int reason) {
  UpdateExtensionPref(id, kDisableReasonsKey,
                      base::Value(GetDisableReasons(id) | reason));
}

void ExtensionPrefs::RemoveDisableReason(std::string_view id, int reason) {
  int reasons = GetDisableReasons(id);
  if (!(reasons & reason)) {
    return;
  }
  // Clears just the given bits: 5 without 1 stores 4, and 4 without 4 stores 0 rather than
  // dropping the key.
  UpdateExtensionPref(id, kDisableReasonsKey, base::Value(reasons & ~reason));
}

bool ExtensionPrefs::AllowFileAccess(std::string_view id) const {
  const base::Value::Dict* settings = GetExtensionPrefs(id);
  std::optional<bool> allow =
      settings ? settings->FindBool(kFileAccessKey) : std::nullopt;
  return allow.value_or(false);
}

void ExtensionPrefs::SetAllowFileAccess(std::string_view id, bool allow) {
  UpdateExtensionPref(id, kFileAccessKey, base::Value(allow));
}

}  // namespace extensions
