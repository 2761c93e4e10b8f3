#ifndef PLATFORM_NETWORK_NET_CERT_CERT_VERIFY_RESULT_H_
#define PLATFORM_NETWORK_NET_CERT_CERT_VERIFY_RESULT_H_

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/cert/x509_certificate.h"

namespace net {

// What a certificate verification found: the chain it built (null when it
// built none) and whether that chain ends at a root of the host's own.
struct CertVerifyResult {
  CertVerifyResult();
  CertVerifyResult(const CertVerifyResult&);
  CertVerifyResult& operator=(const CertVerifyResult&);
  ~CertVerifyResult();

  scoped_refptr<X509Certificate> verified_cert;
  bool is_issued_by_known_root = false;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_CERT_CERT_VERIFY_RESULT_H_
