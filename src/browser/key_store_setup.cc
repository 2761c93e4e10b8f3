/*
 * Makes sure the key store has a key at start-up. If the store is neither ready nor giving up, a
 * random 32-byte key is generated, saved and wiped from memory, and local state then records the
 * success.
 */
#include "src/browser/key_store_setup.h"

#include <openssl/rand.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/base/logging.h"
#include "platform/base/prefs/pref_registry_simple.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/os_crypt/os_crypt.h"

namespace vireo {
namespace {

static_assert(std::string_view(kKeyStoreKeySavedPref).size() == 22);
constexpr size_t kKeySize = 32;

}  // namespace

void RegisterKeyStorePrefs(PrefRegistrySimple* registry) {
  registry->RegisterBooleanPref(kKeyStoreKeySavedPref, false);
}

void SetUpKeyStore(PrefService* local_state) {
  const int status = os_crypt::InitKeyStore();
  if (status == os_crypt::kKeyStoreReady ||
      status == os_crypt::kKeyStoreGiveUp) {
    return;
  }
  std::string key(kKeySize, '\0');
  // Any result but 1 means the buffer was not filled with usable random bytes, so nothing is
  // saved.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()),
                 static_cast<int>(key.size())) != 1) {
    LOG(ERROR) << "no random bytes for the safe-storage key";
    return;
  }
  const bool saved = os_crypt::SaveNewKey(key);
  // The key stays with the store alone.
  std::fill(key.begin(), key.end(), '\0');
  if (!saved) {
    LOG(ERROR) << "the safe-storage key could not be saved";
    return;
  }
  // Reached only after a successful save; without a local state the key is kept but not marked.
  if (local_state) {
    local_state->SetBoolean(kKeyStoreKeySavedPref, true);
  }
}

}  // namespace vireo
