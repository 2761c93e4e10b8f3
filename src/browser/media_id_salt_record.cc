/*
 * Keeps one random salt string in a preference store, with no copy of its own, so a reset shows at
 * the next read; the preference must be registered before a record is constructed.
 */
#include "src/browser/media_id_salt_record.h"

#include "platform/base/prefs/pref_registry_simple.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/unguessable_token.h"
#include "src/browser/browser_context_names.h"

namespace vireo {

MediaIdSaltRecord::MediaIdSaltRecord(PrefService* prefs) : prefs_(prefs) {
  if (GetValue().empty()) {
    Reset(prefs_);
  }
}

std::string MediaIdSaltRecord::GetValue() const {
  return prefs_->GetString(browser_context_names::kMediaDeviceIdSalt);
}

// static
void MediaIdSaltRecord::RegisterPrefs(PrefRegistrySimple* registry) {
  registry->RegisterStringPref(browser_context_names::kMediaDeviceIdSalt, "");
}

// static
void MediaIdSaltRecord::Reset(PrefService* prefs) {
  // Overwrites unconditionally; the constructor's check is what keeps an existing salt.
  prefs->SetString(browser_context_names::kMediaDeviceIdSalt,
                   base::UnguessableToken::Create().ToString());
}

}  // namespace vireo
