/*
 * Seals a file handle's kind, name and path into a Base64 token and opens it again, with
 * AES-256-GCM and the origin as associated data. Each browser context holds one instance as user
 * data, made on first request with a key that is loaded, newly stored or, failing both, generated
 * for this run. Seal and Open must agree byte for byte on the layout and the associated data.
 * Failures to seal or open come back as an empty string or nullopt.
 */
#include "src/browser/file_access_handle_tokens.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/base/base64.h"
#include "platform/base/check.h"
#include "platform/base/files/file_util.h"
#include "platform/base/supports_user_data.h"
#include "platform/os_crypt/os_crypt.h"
#include "src/browser/app_browser_context.h"

namespace vireo {
namespace {

// Token: version, nonce, sealed (kind, name length, name, path), tag.
constexpr uint8_t kVersion = 1;
// The default GCM nonce length in OpenSSL, so no call sets it.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// Longer tokens are no token of ours (a path is at most PATH_MAX).
constexpr size_t kMaxTokenSize = 16384;
// The encrypted key is ~60 bytes; anything much larger is not ours.
constexpr off_t kMaxKeyFileSize = 1024;
// Bound into the tag beside the origin: a token opens as nothing else.
constexpr char kPurpose[] = "vireo file handle";

// Only the address serves as the user-data key; the value is not read.
const char kTokensKey = 0;

struct TokensData : base::SupportsUserData::Data {
  explicit TokensData(const FileAccessHandleTokens::Key& key) : tokens(key) {}
  FileAccessHandleTokens tokens;
};

// sizeof counts the terminating NUL, so 18 bytes of purpose come before the origin and the NUL
// marks where it starts. Changing either part makes tokens already sealed fail to open.
std::string AssociatedData(const url::Origin& origin) {
  std::string data(kPurpose, sizeof(kPurpose));
  data += origin.Serialize();
  return data;
}

// Reads exactly size bytes, going on after short reads and EINTR; an end of file before that is a
// failure.
bool ReadAll(int fd, uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, data, size);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    data += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

FileAccessHandleTokens::FileAccessHandleTokens(const Key& key) : key_(key) {}

FileAccessHandleTokens::~FileAccessHandleTokens() = default;

// static
FileAccessHandleTokens* FileAccessHandleTokens::GetForBrowserContext(
    AppBrowserContext* context) {
  auto* data = static_cast<TokensData*>(context->GetUserData(&kTokensKey));
  if (!data) {
    std::optional<Key> key;
    if (!context->IsOffTheRecord() && !context->GetPath().empty()) {
      key = LoadOrCreateKey(context->GetPath());
    }
    auto made = std::make_unique<TokensData>(key ? *key : NewKey());
    data = made.get();
    context->SetUserData(&kTokensKey, std::move(made));
  }
  return &data->tokens;
}

// static
FileAccessHandleTokens::Key FileAccessHandleTokens::NewKey() {
  Key key{};
  // The array starts zeroed, so carrying on after a failure could leave a predictable key.
  CHECK(RAND_bytes(key.data(), static_cast<int>(key.size())) == 1);
  return key;
}

// static
std::optional<FileAccessHandleTokens::Key>
FileAccessHandleTokens::LoadOrCreateKey(const base::FilePath& folder) {
  // Returning before the file is touched keeps an existing key file intact while the key store is
  // unavailable.
  if (!os_crypt::IsEncryptionAvailable()) {
    return std::nullopt;
  }
  const base::FilePath file = folder.Append(kKeyFileName);
  Key key{};
  const int fd =
      ::open(file.value().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    struct stat status;
    std::string sealed;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size > 0 && status.st_size <= kMaxKeyFileSize) {
      sealed.resize(static_cast<size_t>(status.st_size));
      if (!ReadAll(fd, reinterpret_cast<uint8_t*>(sealed.data()),
                   sealed.size())) {
        sealed.clear();
      }
    }
    ::close(fd);
    std::string plain;
    if (!sealed.empty() && os_crypt::DecryptString(sealed, &plain) &&
        plain.size() == key.size()) {
      std::copy(plain.begin(), plain.end(), key.begin());
      std::fill(plain.begin(), plain.end(), '\0');
      return key;
    }
  }
  // None yet, or not one of ours: a new key (handles stored under an
  // unreadable one are lost, never opened by a guess).
  if (!base::CreateDirectory(folder)) {
    return std::nullopt;
  }
  key = NewKey();
  std::string sealed;
  if (!os_crypt::EncryptString(
          std::string(reinterpret_cast<const char*>(key.data()), key.size()),
          &sealed)) {
    return std::nullopt;
  }
  const base::FilePath temporary =
      folder.Append(std::string(kKeyFileName) + ".new");
  ::unlink(temporary.value().c_str());
  // O_EXCL after the unlink means this call creates the file itself, so mode 0600 applies and no
  // leftover is reused.
  const int out =
      ::open(temporary.value().c_str(),
             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) {
    return std::nullopt;
  }
  // A short write counts as failure. fsync comes before the rename so that the final name does not
  // come to stand for data not yet on disk.
  bool written = ::write(out, sealed.data(), sealed.size()) ==
                     static_cast<ssize_t>(sealed.size()) &&
                 ::fsync(out) == 0;
  // close comes first in the expression so that it runs even when the write failed.
  written = ::close(out) == 0 && written;
  if (!written ||
      ::rename(temporary.value().c_str(), file.value().c_str()) != 0) {
    ::unlink(temporary.value().c_str());
    return std::nullopt;
  }
  return key;
}

std::string FileAccessHandleTokens::Seal(const url::Origin& origin,
                                         const Binding& binding) const {
  if (origin.opaque()) {
    return std::string();
  }
  std::string plain(1, static_cast<char>(binding.kind));
  // The length goes in as four bytes, lowest first: 300 is stored as 2c 01 00 00. It marks where
  // the name ends and the path begins, so neither needs a separator or escaping.
  const uint32_t name_size = static_cast<uint32_t>(binding.name.size());
  for (int shift = 0; shift < 32; shift += 8) {
    plain.push_back(static_cast<char>((name_size >> shift) & 0xff));
  }
  plain += binding.name;
  plain += binding.path.value();

  // For the name a.txt and the path /home/u/a.txt, plain is 1 + 4 + 5 + 13 = 23 bytes and the
  // token 1 + 12 + 23 + 16 = 52 before Base64.
  std::string token(1 + kNonceSize + plain.size() + kTagSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(token.data());
  out[0] = kVersion;
  uint8_t* nonce = out + 1;
  uint8_t* sealed = nonce + kNonceSize;
  // GCM loses its guarantees if a nonce repeats under one key, so each token draws a new one.
  if (RAND_bytes(nonce, kNonceSize) != 1) {
    return std::string();
  }
  const std::string associated = AssociatedData(origin);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int length = 0;
  int final_length = 0;
  // The null output buffer feeds the origin in as associated data, authenticated but not
  // encrypted. The tag can be fetched only after the final step.
  const bool ok =
      ctx &&
      EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key_.data(), nonce) ==
          1 &&
      EVP_EncryptUpdate(ctx, nullptr, &length,
                        reinterpret_cast<const uint8_t*>(associated.data()),
                        static_cast<int>(associated.size())) == 1 &&
      EVP_EncryptUpdate(ctx, sealed, &length,
                        reinterpret_cast<const uint8_t*>(plain.data()),
                        static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx, sealed + length, &final_length) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize,
                          sealed + plain.size()) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok ? base::Base64Encode(token) : std::string();
}

std::optional<FileAccessHandleTokens::Binding> FileAccessHandleTokens::Open(
    const std::string& token,
    const url::Origin& origin) const {
  if (origin.opaque() || token.size() > kMaxTokenSize) {
    return std::nullopt;
  }
  std::optional<std::string> bytes = base::Base64Decode(token);
  // The least possible size is 1 + 12 + 5 + 16 = 34 bytes, with an empty name and path. This also
  // keeps the size subtraction below and the reads of plain[0] to plain[4] in bounds.
  if (!bytes || bytes->size() < 1 + kNonceSize + 5 + kTagSize ||
      static_cast<uint8_t>((*bytes)[0]) != kVersion) {
    return std::nullopt;
  }
  const auto* in = reinterpret_cast<const uint8_t*>(bytes->data());
  const uint8_t* nonce = in + 1;
  const uint8_t* sealed = nonce + kNonceSize;
  const size_t sealed_size = bytes->size() - 1 - kNonceSize - kTagSize;
  std::string plain(sealed_size, '\0');
  uint8_t tag[kTagSize];
  std::memcpy(tag, sealed + sealed_size, kTagSize);
  const std::string associated = AssociatedData(origin);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int length = 0;
  int final_length = 0;
  // The tag has to be set before the final call, which is where it is checked. Until that
  // succeeds, plain holds unauthenticated bytes and must not be used.
  const bool ok =
      ctx &&
      EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key_.data(), nonce) ==
          1 &&
      EVP_DecryptUpdate(ctx, nullptr, &length,
                        reinterpret_cast<const uint8_t*>(associated.data()),
                        static_cast<int>(associated.size())) == 1 &&
      EVP_DecryptUpdate(ctx, reinterpret_cast<uint8_t*>(plain.data()), &length,
                        sealed, static_cast<int>(sealed_size)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
      EVP_DecryptFinal_ex(ctx,
                          reinterpret_cast<uint8_t*>(plain.data()) + length,
                          &final_length) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) {
    return std::nullopt;
  }
  // Sealed by this key: well formed unless the key was misused.
  const uint8_t kind = static_cast<uint8_t>(plain[0]);
  uint32_t name_size = 0;
  for (int i = 0; i < 4; ++i) {
    name_size |= static_cast<uint32_t>(static_cast<uint8_t>(plain[1 + i]))
                 << (8 * i);
  }
  // plain has at least five bytes, so the subtraction cannot wrap; comparing this way also avoids
  // a 32-bit overflow in 5 + name_size.
  if (kind > 1 || name_size > plain.size() - 5) {
    return std::nullopt;
  }
  Binding binding;
  binding.kind = static_cast<HandleKind>(kind);
  binding.name = plain.substr(5, name_size);
  binding.path = base::FilePath(plain.substr(5 + name_size));
  if (!binding.path.IsAbsolute()) {
    return std::nullopt;
  }
  return binding;
}

}  // namespace vireo
