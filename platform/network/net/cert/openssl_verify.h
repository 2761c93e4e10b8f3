#ifndef PLATFORM_NETWORK_NET_CERT_OPENSSL_VERIFY_H_
#define PLATFORM_NETWORK_NET_CERT_OPENSSL_VERIFY_H_

#include <openssl/x509_vfy.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/cert/cert_verify_result.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "platform/network/net/ssl/ssl_info.h"

namespace net {

// The network error, and its status bit, of an OpenSSL verification
// error (`X509_V_ERR_...`).
int NetErrorFromOpenSSLVerifyError(int verify_error, CertStatus* status);

// The lower-case hexadecimal SHA-256 of a certificate's DER: the key under
// which a context keeps the certificates it lets through.
std::string CertificateFingerprintHex(const std::vector<uint8_t>& der);

// OpenSSL's own verdict on the chain a handshake presents in `store`: the
// store's roots (the host's and the test roots), the host name and the
// validity its parameters give. Made during the handshake, on its thread.
struct ChainVerdict {
  ChainVerdict();
  ChainVerdict(const ChainVerdict&);
  ~ChainVerdict();
  int error = 0;
  CertStatus status = 0;
  // The chain the server sent, leaf first; null when it sent none.
  scoped_refptr<X509Certificate> presented;
  // The chain OpenSSL built, and whether it ends at a host root.
  CertVerifyResult result;
  // Of the leaf, as `CertificateFingerprintHex` gives it.
  std::string fingerprint;
};
ChainVerdict VerifyPresentedChain(X509_STORE_CTX* store);

// The error a certificate verifier's answer gives a connection: 0 goes
// on, a named network error stands, anything else is an invalid
// certificate.
int NetErrorFromVerifierAnswer(int32_t answer);
// Whether `error` is a certificate error, which a page may be asked to
// accept.
bool IsCertificateError(int error);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_CERT_OPENSSL_VERIFY_H_
