#ifndef PLATFORM_NETWORK_NET_CERT_OPENSSL_VERIFY_H_
#define PLATFORM_NETWORK_NET_CERT_OPENSSL_VERIFY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/network/net/ssl/ssl_info.h"

namespace net {

// The network error, and its status bit, of an OpenSSL verification
// error (`X509_V_ERR_...`).
int NetErrorFromOpenSSLVerifyError(int verify_error, CertStatus* status);

// The lower-case hexadecimal SHA-256 of a certificate's DER: the key under
// which a context keeps the certificates it lets through.
std::string CertificateFingerprintHex(const std::vector<uint8_t>& der);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_CERT_OPENSSL_VERIFY_H_
