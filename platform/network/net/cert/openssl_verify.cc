#include "platform/network/net/cert/openssl_verify.h"

#include <openssl/evp.h>
#include <openssl/x509_vfy.h>

#include "platform/network/net/base/net_errors.h"

namespace net {

int NetErrorFromOpenSSLVerifyError(int verify_error, CertStatus* status) {
  switch (verify_error) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      *status = CERT_STATUS_COMMON_NAME_INVALID;
      return ERR_CERT_COMMON_NAME_INVALID;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CRL_HAS_EXPIRED:
      *status = CERT_STATUS_DATE_INVALID;
      return ERR_CERT_DATE_INVALID;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
      *status = CERT_STATUS_AUTHORITY_INVALID;
      return ERR_CERT_AUTHORITY_INVALID;
    case X509_V_ERR_CERT_REVOKED:
      *status = CERT_STATUS_REVOKED;
      return ERR_CERT_REVOKED;
    default:
      *status = CERT_STATUS_INVALID;
      return ERR_CERT_INVALID;
  }
}

std::string CertificateFingerprintHex(const std::vector<uint8_t>& der) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(der.data(), der.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace net
