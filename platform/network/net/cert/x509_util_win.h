#ifndef PLATFORM_NETWORK_NET_CERT_X509_UTIL_WIN_H_
#define PLATFORM_NETWORK_NET_CERT_X509_UTIL_WIN_H_

#include "platform/network/net/cert/x509_certificate.h"
#include "platform/win/certificates.h"

namespace net::x509_util {

// A system certificate context of `certificate` whose own store holds its
// intermediates; free it with `CertFreeCertificateContext`. Null when the
// system refuses one of them.
PCCERT_CONTEXT CreateCertContextWithChain(const X509Certificate* certificate);

}  // namespace net::x509_util

#endif  // PLATFORM_NETWORK_NET_CERT_X509_UTIL_WIN_H_
