#ifndef PLATFORM_NETWORK_SERVICES_EXTRA_TRUST_ROOTS_H_
#define PLATFORM_NETWORK_SERVICES_EXTRA_TRUST_ROOTS_H_

#include <vector>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/cert/x509_certificate.h"

namespace network {

// Roots trusted by every transfer of the process besides the host's own.
// Thread-safe.
class ExtraTrustRoots {
 public:
  static void Add(scoped_refptr<net::X509Certificate> root);
  static void Clear();
  static std::vector<scoped_refptr<net::X509Certificate>> Get();
};

}  // namespace network

#endif  // PLATFORM_NETWORK_SERVICES_EXTRA_TRUST_ROOTS_H_
