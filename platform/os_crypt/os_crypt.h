#ifndef PLATFORM_OS_CRYPT_OS_CRYPT_H_
#define PLATFORM_OS_CRYPT_OS_CRYPT_H_

#include <string>

namespace os_crypt {

// The engine's string encryption under one key per user, as an OS key
// store keeps it: 32 random bytes in a file of mode 0600 inside a folder of
// mode 0700 in the user's configuration directory, made once (atomically)
// and never replaced, read once per process. A key file that is not the
// user's own, is open to group or others, or is not 32 bytes makes
// encryption unavailable for the process.
//
// Output: "v10", a 12-byte nonce, the AES-256-GCM ciphertext and its 16-byte
// tag; "v11" data is read alike. Thread-safe.
bool IsEncryptionAvailable();
bool EncryptString(const std::string& plaintext, std::string* ciphertext);
bool DecryptString(const std::string& ciphertext, std::string* plaintext);
// The raw key, for a network service in its own process that encrypts
// cookies; false while encryption is unavailable.
bool GetRawEncryptionKey(std::string* key);

// The browser's start-up look at the key store, which makes no key:
// `kKeyStoreReady` when the user's key is there and usable (it is read now),
// `kKeyStoreNoKey` when there is none yet, `kKeyStoreGiveUp` when the store
// cannot be used (no configuration folder, a key file refused).
inline constexpr int kKeyStoreReady = 0;
inline constexpr int kKeyStoreNoKey = 1;
inline constexpr int kKeyStoreGiveUp = 2;
int InitKeyStore();
// Saves `key` (32 bytes) as the user's key; a key that is there already is
// never replaced. True when the store now holds a usable key (this one, or
// the one another process saved first), which it keeps for the process.
bool SaveNewKey(const std::string& key);

// The key file's name, in the folder `kKeyFolderName` of the user's
// configuration directory.
inline constexpr char kKeyFolderName[] = "vireo-keystore";
inline constexpr char kKeyFileName[] = "safe-storage.key";

#if defined(VIREO_TESTING)
// Availability answers false while set.
void SetEncryptionUnavailableForTesting(bool unavailable);
// The next encryption or decryption fails.
void FailNextCallForTesting();
// Forgets the key read and the controls, so the next call reads again.
void ResetForTesting();
#endif

}  // namespace os_crypt

#endif  // PLATFORM_OS_CRYPT_OS_CRYPT_H_
