#ifndef PLATFORM_NETWORK_NET_SSL_SSL_PRIVATE_KEY_H_
#define PLATFORM_NETWORK_NET_SSL_SSL_PRIVATE_KEY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace net {

// The private key of a client identity, as the TLS handshake that signs with
// it takes it over to the network side: PKCS #8 DER. Immutable; any thread.
class SSLPrivateKey : public base::RefCountedThreadSafe<SSLPrivateKey> {
 public:
  // Null when `pem` holds no private key OpenSSL reads.
  static scoped_refptr<SSLPrivateKey> CreateFromPem(std::string_view pem);
  // Null when `key` has no PKCS #8 form. Does not take `key`.
  static scoped_refptr<SSLPrivateKey> CreateFromKey(const EVP_PKEY* key);

  const std::vector<uint8_t>& pkcs8_der() const { return pkcs8_der_; }
  // Who holds the key; the stand-in's keys are all in memory.
  std::string GetProviderName() const { return "in-memory"; }
  // The TLS signature schemes the key signs with, preferred first.
  const std::vector<uint16_t>& GetAlgorithmPreferences() const {
    return algorithm_preferences_;
  }

 private:
  friend class base::RefCountedThreadSafe<SSLPrivateKey>;
  SSLPrivateKey(std::vector<uint8_t> pkcs8_der,
                std::vector<uint16_t> algorithm_preferences);
  ~SSLPrivateKey();

  const std::vector<uint8_t> pkcs8_der_;
  const std::vector<uint16_t> algorithm_preferences_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_SSL_SSL_PRIVATE_KEY_H_
