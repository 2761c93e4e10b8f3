/*
 * Runs OpenSSL's verification on the chain a handshake presents and puts the outcome in the
 * network layer's terms. The presented chain is captured and fingerprinted first, then OpenSSL
 * verifies, and last its error and the chain it built are read back from the same store context.
 * Two further helpers sort plain error numbers without looking at a chain.
 */
#include "platform/network/net/cert/openssl_verify.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <utility>
#include <vector>

#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/cert/test_root_certs.h"

namespace net {

// To be called only after a failed verification: X509_V_OK has no case of its own, so it too would
// come out as an invalid certificate. The status is overwritten, not combined with what it held.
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

namespace {

std::vector<uint8_t> DerOf(X509* certificate) {
  unsigned char* der = nullptr;
  // With a null output pointer OpenSSL allocates the buffer itself, which is why it is released
  // below with OPENSSL_free.
  const int length = i2d_X509(certificate, &der);
  if (length <= 0) {
    return {};
  }
  std::vector<uint8_t> bytes(der, der + length);
  OPENSSL_free(der);
  return bytes;
}

// `leaf` and the others of `stack` but the leaf, in order.
scoped_refptr<X509Certificate> CertificateOf(X509* leaf,
                                             STACK_OF(X509) * stack) {
  if (!leaf) {
    return nullptr;
  }
  std::vector<uint8_t> leaf_der = DerOf(leaf);
  std::vector<std::vector<uint8_t>> others;
  for (int i = 0; stack && i < sk_X509_num(stack); ++i) {
    std::vector<uint8_t> der = DerOf(sk_X509_value(stack, i));
    // The leaf is left out by its bytes, not its position, so repeats of it go too. A built chain
    // of leaf, intermediate and root gives intermediate and root.
    if (der != leaf_der) {
      others.push_back(std::move(der));
    }
  }
  return X509Certificate::CreateFromBuffer(std::move(leaf_der),
                                           std::move(others));
}

bool IsTestRoot(X509* root) {
  X509_STORE* test_roots = X509_STORE_new();
  if (!test_roots) {
    return false;
  }
  TestRootCerts::GetInstance()->AddToStore(test_roots);
  bool found = false;
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(test_roots);
  for (int i = 0; !found && i < sk_X509_OBJECT_num(objects); ++i) {
    // A store can also hold revocation lists; for those the certificate is null and the entry is
    // passed over.
    X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
    found = certificate && X509_cmp(certificate, root) == 0;
  }
  X509_STORE_free(test_roots);
  return found;
}

}  // namespace

ChainVerdict::ChainVerdict() = default;
ChainVerdict::ChainVerdict(const ChainVerdict&) = default;
ChainVerdict::~ChainVerdict() = default;

ChainVerdict VerifyPresentedChain(X509_STORE_CTX* store) {
  ChainVerdict verdict;
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  verdict.presented = CertificateOf(leaf, X509_STORE_CTX_get0_untrusted(store));
  if (verdict.presented) {
    verdict.fingerprint =
        CertificateFingerprintHex(verdict.presented->cert_buffer());
  }
  // OpenSSL's checks alone, stopping at the first error.
  X509_STORE_CTX_set_verify_cb(
      store, [](int ok, X509_STORE_CTX* /*store*/) { return ok; });
  // Only 1 means verified: the call can also return a negative number when it could not finish,
  // which counts as a failure here.
  const bool verified = X509_verify_cert(store) == 1;
  if (!verified) {
    verdict.error = NetErrorFromOpenSSLVerifyError(
        X509_STORE_CTX_get_error(store), &verdict.status);
    if (verdict.error == OK) {
      verdict.error = ERR_CERT_INVALID;
    }
  }
  STACK_OF(X509)* built = X509_STORE_CTX_get0_chain(store);
  if (built && sk_X509_num(built) > 0) {
    verdict.result.verified_cert =
        CertificateOf(sk_X509_value(built, 0), built);
    // A failed verification can leave a partial chain whose last certificate is no root, so the
    // root question is put only for a verified one. There the last certificate is the trust
    // anchor, and one of the test roots does not count as the host's.
    verdict.result.is_issued_by_known_root =
        verified && !IsTestRoot(sk_X509_value(built, sk_X509_num(built) - 1));
  }
  return verdict;
}

int NetErrorFromVerifierAnswer(int32_t answer) {
  if (answer == OK) {
    return OK;
  }
  // Only a negative number whose text starts with the network error prefix is passed on. A
  // positive answer such as 5 ends as an invalid certificate.
  if (answer < 0 && ErrorToString(answer).rfind("net::ERR_", 0) == 0) {
    return answer;
  }
  return ERR_CERT_INVALID;
}

bool IsCertificateError(int error) {
  // The range runs from -200 down to -299: both of these are in, -199 and -300 are out.
  return error <= -200 && error > -300;
}

}  // namespace net
