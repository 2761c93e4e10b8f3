/*
 * Turns a private key, given as PEM or as an OpenSSL key, into an immutable PKCS #8 copy paired
 * with the signature schemes it offers. The PEM path only parses and then goes through
 * `CreateFromKey`, so both share one encoding step and one null result on failure.
 */
#include "platform/network/net/ssl/ssl_private_key.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <utility>

namespace net {
namespace {

// TLS signature scheme numbers.
constexpr uint16_t kEcdsaSecp256r1Sha256 = 0x0403;
constexpr uint16_t kEcdsaSecp384r1Sha384 = 0x0503;
constexpr uint16_t kRsaPssRsaeSha256 = 0x0804;
constexpr uint16_t kRsaPssRsaeSha384 = 0x0805;
constexpr uint16_t kRsaPkcs1Sha256 = 0x0401;
constexpr uint16_t kRsaPkcs1Sha384 = 0x0501;

std::vector<uint16_t> PreferencesFor(const EVP_PKEY* key) {
  if (EVP_PKEY_base_id(key) == EVP_PKEY_EC) {
    return {kEcdsaSecp256r1Sha256, kEcdsaSecp384r1Sha384};
  }
  // PSS comes first because TLS 1.3 does not allow PKCS #1 v1.5 in handshake signatures; those
  // entries serve TLS 1.2.
  return {kRsaPssRsaeSha256, kRsaPssRsaeSha384, kRsaPkcs1Sha256,
          kRsaPkcs1Sha384};
}

}  // namespace

// static
scoped_refptr<SSLPrivateKey> SSLPrivateKey::CreateFromPem(
    std::string_view pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  EVP_PKEY* key =
      bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  if (!key) {
    return nullptr;
  }
  // `made` holds its own encoding, so the parsed key can be freed right after.
  scoped_refptr<SSLPrivateKey> made = CreateFromKey(key);
  EVP_PKEY_free(key);
  return made;
}

// static
scoped_refptr<SSLPrivateKey> SSLPrivateKey::CreateFromKey(const EVP_PKEY* key) {
  std::vector<uint8_t> der;
  PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
  unsigned char* bytes = nullptr;
  const int length = info ? i2d_PKCS8_PRIV_KEY_INFO(info, &bytes) : -1;
  if (length > 0) {
    der.assign(bytes, bytes + length);
    // The encoding is the key in the clear, so OpenSSL's buffer is wiped as it is freed.
    OPENSSL_clear_free(bytes, length);
  }
  PKCS8_PRIV_KEY_INFO_free(info);
  if (der.empty()) {
    return nullptr;
  }
  return scoped_refptr<SSLPrivateKey>(
      new SSLPrivateKey(std::move(der), PreferencesFor(key)));
}

SSLPrivateKey::SSLPrivateKey(std::vector<uint8_t> pkcs8_der,
                             std::vector<uint16_t> algorithm_preferences)
    : pkcs8_der_(std::move(pkcs8_der)),
      algorithm_preferences_(std::move(algorithm_preferences)) {}

SSLPrivateKey::~SSLPrivateKey() = default;

}  // namespace net
