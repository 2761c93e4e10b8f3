/*
 * Encrypts and decrypts strings with AES-256-GCM under one key, kept in a file and cached in a
 * process-wide state behind a mutex. Both directions fetch the key through GetKey, whose first
 * call loads it and, where no file exists, creates one. InitKeyStore fills the same cache but
 * creates nothing, so a caller with a key of its own must hand it to SaveNewKey before GetKey
 * makes a random one. A failed load is cached too: the file is not tried again until SaveNewKey or
 * the test reset changes the cache.
 */
#include "platform/os_crypt/os_crypt.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_path.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"

namespace os_crypt {
namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr std::string_view kVersion10 = "v10";
constexpr std::string_view kVersion11 = "v11";
static_assert(kVersion10.size() == kVersion11.size());
constexpr size_t kPrefixSize = kVersion10.size();

using Key = std::array<uint8_t, kKeySize>;

// `lock` guards the other fields. `loaded` tells a load that failed (true, with no key) from one
// not yet tried (false).
struct KeyState {
  std::mutex lock;
  bool loaded = false;
  std::optional<Key> key;
  bool unavailable_for_testing = false;
  bool fail_next = false;
};

// The state is never destroyed, so a call made during static destruction still finds a live mutex.
KeyState& State() {
  static KeyState* state = new KeyState;
  return *state;
}

// Reads the key; nullopt unless the file is the user's own regular file,
// closed to group and others, and of exactly the key's size.
std::optional<Key> ReadKeyFile(const std::string& path) {
  // With O_NOFOLLOW a symbolic link in the file's place fails to open, which the callers see as no
  // key.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat info;
  std::optional<Key> key;
  // The checks go through the descriptor, not the path, so they describe the very file that is
  // read even if the name is relinked meanwhile. Mode 0600 & 077 is 0 and passes; 0640 leaves 040
  // and is refused.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_uid == geteuid() && (info.st_mode & 077) == 0 &&
      info.st_size == static_cast<off_t>(kKeySize)) {
    Key bytes;
    ssize_t got = read(fd, bytes.data(), bytes.size());
    if (got == static_cast<ssize_t>(bytes.size())) {
      key = bytes;
    }
  } else {
    LOG(WARNING) << "safe-storage key file refused: " << path;
  }
  close(fd);
  return key;
}

// Writes `key` as the key file: whole under a temporary name, then linked
// into place, so no reader sees part of a key and an existing key is never
// replaced (another process's key wins the race).
bool WriteKeyFile(const std::string& folder,
                  const std::string& path,
                  const Key& key) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return false;
  }
  // The process id keeps two processes from sharing a temporary file, and O_EXCL refuses a name
  // that already exists.
  std::string temp = path + ".tmp." + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  // The fsync comes before the link, so the final name is not given to a file whose bytes could
  // still be lost.
  bool written =
      write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
      fsync(fd) == 0;
  close(fd);
  // link() fails with EEXIST when the name is taken, where rename() would replace the file. Its
  // errno is saved because unlink() may overwrite it, and it counts only when `written` is true,
  // since otherwise link() never ran.
  bool linked = written && link(temp.c_str(), path.c_str()) == 0;
  int link_error = errno;
  unlink(temp.c_str());
  return linked || (written && link_error == EEXIST);
}

bool CreateKeyFile(const std::string& folder, const std::string& path) {
  Key key;
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
    return false;
  }
  return WriteKeyFile(folder, path, key);
}

// The key folder and file; false without a configuration folder.
bool KeyPaths(std::string* config, std::string* folder, std::string* path) {
  base::FilePath config_path;
  if (!base::PathService::Get(base::DIR_ROAMING_APP_DATA, &config_path)) {
    return false;
  }
  *config = config_path.value();
  *folder = config_path.Append(kKeyFolderName).value();
  *path = *folder + "/" + kKeyFileName;
  return true;
}

// Called with the state's lock held. lstat() does not follow links, so even a dangling link counts
// as present: no key is made, and ReadKeyFile refuses it.
std::optional<Key> LoadKey() {
  std::string config;
  std::string folder;
  std::string path;
  if (!KeyPaths(&config, &folder, &path)) {
    return std::nullopt;
  }
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      return std::nullopt;
    }
    mkdir(config.c_str(), 0700);
    if (!CreateKeyFile(folder, path)) {
      return std::nullopt;
    }
  }
  // A key just created is read back too, because the file may hold the key of another process that
  // linked its own first.
  return ReadKeyFile(path);
}

// The key, read on first use; nullopt when unavailable.
std::optional<Key> GetKey(bool* fail_this_call) {
  KeyState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!state.loaded) {
    state.key = LoadKey();
    state.loaded = true;
  }
  // Only encryption and decryption pass a pointer, so an availability check or a raw key request
  // does not use up the pending failure.
  if (fail_this_call) {
    *fail_this_call = state.fail_next;
    state.fail_next = false;
  }
  if (state.unavailable_for_testing) {
    return std::nullopt;
  }
  return state.key;
}

}  // namespace

int InitKeyStore() {
  std::string config;
  std::string folder;
  std::string path;
  if (!KeyPaths(&config, &folder, &path)) {
    return kKeyStoreGiveUp;
  }
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    // With no file yet, `loaded` stays false, so a later SaveNewKey or GetKey can still supply the
    // key.
    return errno == ENOENT ? kKeyStoreNoKey : kKeyStoreGiveUp;
  }
  KeyState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!state.loaded) {
    state.key = ReadKeyFile(path);
    state.loaded = true;
  }
  return state.key ? kKeyStoreReady : kKeyStoreGiveUp;
}

bool SaveNewKey(const std::string& key) {
  std::string config;
  std::string folder;
  std::string path;
  // The size is checked before the copy below, which would otherwise overrun or only partly fill
  // the fixed array.
  if (key.size() != kKeySize || !KeyPaths(&config, &folder, &path)) {
    return false;
  }
  Key bytes;
  std::copy(key.begin(), key.end(), reinterpret_cast<char*>(bytes.data()));
  mkdir(config.c_str(), 0700);
  if (!WriteKeyFile(folder, path, bytes)) {
    return false;
  }
  KeyState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  // The cache takes what the file holds, not `bytes`, as the two differ when a key was there
  // already. This also replaces a failure cached earlier.
  state.key = ReadKeyFile(path);
  state.loaded = true;
  return state.key.has_value();
}

bool IsEncryptionAvailable() {
  return GetKey(nullptr).has_value();
}

bool GetRawEncryptionKey(std::string* key) {
  std::optional<Key> loaded = GetKey(nullptr);
  if (!loaded) {
    return false;
  }
  key->assign(reinterpret_cast<const char*>(loaded->data()), loaded->size());
  return true;
}

bool EncryptString(const std::string& plaintext, std::string* ciphertext) {
  bool fail = false;
  std::optional<Key> key = GetKey(&fail);
  if (!key || fail) {
    return false;
  }
  // GCM ciphertext is as long as its plaintext, so the size is known up front. For 5 bytes of
  // text: prefix at 0, nonce at 3, body at 15, tag at 20, 36 bytes in all.
  std::string out(kPrefixSize + kNonceSize + plaintext.size() + kTagSize, 0);
  out.replace(0, kPrefixSize, kVersion10);
  auto* nonce = reinterpret_cast<uint8_t*>(out.data() + kPrefixSize);
  auto* body = nonce + kNonceSize;
  if (RAND_bytes(nonce, kNonceSize) != 1) {
    return false;
  }
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int length = 0;
  int final_length = 0;
  // Each step runs only if the one before succeeded. The tag exists only after the final step, so
  // it is fetched last.
  bool ok =
      ctx &&
      EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key->data(), nonce) ==
          1 &&
      EVP_EncryptUpdate(ctx, body, &length,
                        reinterpret_cast<const uint8_t*>(plaintext.data()),
                        static_cast<int>(plaintext.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx, body + length, &final_length) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize,
                          body + plaintext.size()) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) {
    return false;
  }
  *ciphertext = std::move(out);
  return true;
}

bool DecryptString(const std::string& ciphertext, std::string* plaintext) {
  bool fail = false;
  std::optional<Key> key = GetKey(&fail);
  if (!key || fail) {
    return false;
  }
  std::string_view data(ciphertext);
  // The shortest input accepted is 3 + 12 + 16 = 31 bytes, an empty plaintext. The check also
  // keeps the `body_size` subtraction from wrapping round.
  if (data.size() < kPrefixSize + kNonceSize + kTagSize ||
      (!data.starts_with(kVersion10) && !data.starts_with(kVersion11))) {
    return false;
  }
  const auto* nonce =
      reinterpret_cast<const uint8_t*>(data.data()) + kPrefixSize;
  const uint8_t* body = nonce + kNonceSize;
  const size_t body_size = data.size() - kPrefixSize - kNonceSize - kTagSize;
  std::string out(body_size, 0);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int length = 0;
  int final_length = 0;
  // The expected tag has to be set before EVP_DecryptFinal_ex, which compares it and fails on a
  // wrong key or altered data.
  bool ok =
      ctx &&
      EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key->data(), nonce) ==
          1 &&
      EVP_DecryptUpdate(ctx, reinterpret_cast<uint8_t*>(out.data()), &length,
                        body, static_cast<int>(body_size)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize,
                          const_cast<uint8_t*>(body + body_size)) == 1 &&
      EVP_DecryptFinal_ex(ctx, reinterpret_cast<uint8_t*>(out.data()) + length,
                          &final_length) == 1;
  EVP_CIPHER_CTX_free(ctx);
  // Bytes decrypted before the tag was checked stay in `out`; the caller's string is left
  // untouched on failure.
  if (!ok) {
    return false;
  }
  *plaintext = std::move(out);
  return true;
}

#if defined(VIREO_TESTING)
void SetEncryptionUnavailableForTesting(bool unavailable) {
  KeyState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.unavailable_for_testing = unavailable;
}

void FailNextCallForTesting() {
  KeyState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.fail_next = true;
}

// The key file stays on disk, so the next load finds the same key unless the file was changed.
void ResetForTesting() {
  KeyState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.loaded = false;
  state.key.reset();
  state.unavailable_for_testing = false;
  state.fail_next = false;
}
#endif

}  // namespace os_crypt
