#ifndef SRC_BROWSER_KEY_STORE_SETUP_H_
#define SRC_BROWSER_KEY_STORE_SETUP_H_

class PrefRegistrySimple;
class PrefService;

namespace vireo {

// Local state's mark that this installation saved its own safe-storage key.
inline constexpr char kKeyStoreKeySavedPref[] = "safe_storage.key_saved";

void RegisterKeyStorePrefs(PrefRegistrySimple* registry);

// The browser's start-up of the key store behind safe storage: when the
// store has no key yet, a fresh random one is made and saved, and
// `local_state` marks it. A store that gives up is left as it is (safe
// storage then reports encryption as unavailable).
void SetUpKeyStore(PrefService* local_state);

}  // namespace vireo

#endif  // SRC_BROWSER_KEY_STORE_SETUP_H_
