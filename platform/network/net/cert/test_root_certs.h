#ifndef PLATFORM_NETWORK_NET_CERT_TEST_ROOT_CERTS_H_
#define PLATFORM_NETWORK_NET_CERT_TEST_ROOT_CERTS_H_

#include <openssl/ossl_typ.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/no_destructor.h"
#include "platform/network/net/cert/x509_certificate.h"

namespace net {

// Roots that TLS verification trusts besides the host's, so that tests can
// serve https on loopback. Only test controls add to it: a release build's
// set stays empty. Verification reads it on the network thread while a
// control may add on the UI thread; `lock_` guards the list.
class TestRootCerts {
 public:
  static TestRootCerts* GetInstance();

  TestRootCerts(const TestRootCerts&) = delete;
  TestRootCerts& operator=(const TestRootCerts&) = delete;

  bool IsEmpty() const;
  // Grows by one on every change, so a holder of a TLS context built from
  // an earlier set knows to build a new one.
  uint64_t generation() const;
  // PEM of each root, in the order added.
  std::vector<std::string> GetPemList() const;
  // Adds each root to `store` (a TLS context's trust store); a root the store
  // already has counts as added. Returns how many were added.
  size_t AddToStore(X509_STORE* store) const;

#if defined(VIREO_TESTING)
  // False for a null certificate or one already trusted.
  bool Add(const scoped_refptr<X509Certificate>& certificate);
  // Adds every certificate of the PEM text; the number added.
  size_t AddFromPem(std::string_view pem);
  void Clear();
#endif

 private:
  friend class base::NoDestructor<TestRootCerts>;
  TestRootCerts() = default;
  ~TestRootCerts() = default;

  mutable std::mutex lock_;
  X509Certificate::CertificateList roots_;  // Guarded by `lock_`.
  uint64_t generation_ = 0;                 // Guarded by `lock_`.
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_CERT_TEST_ROOT_CERTS_H_
