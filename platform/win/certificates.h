#ifndef PLATFORM_WIN_CERTIFICATES_H_
#define PLATFORM_WIN_CERTIFICATES_H_

#include <cstdint>
#include <vector>

#include "platform/win/windows_types.h"

// The system's certificate functions. Chains are built and checked with
// OpenSSL against two root stores: the system's (settable by tests) and the
// current user's, which lives in memory for the process's life. Every error
// of the check is kept, so statuses combine. Thread-safe.

using BYTE = uint8_t;
using HCERTSTORE = void*;
using HCERTCHAINENGINE = void*;

inline constexpr DWORD X509_ASN_ENCODING = 0x1;
inline constexpr DWORD PKCS_7_ASN_ENCODING = 0x10000;

inline constexpr DWORD CERT_TRUST_NO_ERROR = 0x0;
inline constexpr DWORD CERT_TRUST_IS_NOT_TIME_VALID = 0x1;
inline constexpr DWORD CERT_TRUST_IS_NOT_SIGNATURE_VALID = 0x8;
inline constexpr DWORD CERT_TRUST_IS_UNTRUSTED_ROOT = 0x20;
inline constexpr DWORD CERT_TRUST_IS_PARTIAL_CHAIN = 0x10000;

inline constexpr uintptr_t CERT_STORE_PROV_SYSTEM_W = 10;
inline constexpr DWORD CERT_SYSTEM_STORE_CURRENT_USER = 0x10000;
inline constexpr DWORD CERT_STORE_ADD_REPLACE_EXISTING = 3;
inline constexpr DWORD CERT_CLOSE_STORE_FORCE_FLAG = 1;

struct CERT_CONTEXT {
  DWORD dwCertEncodingType;
  BYTE* pbCertEncoded;
  DWORD cbCertEncoded;
  void* pCertInfo;
  // The certificates that came with it (its intermediates).
  HCERTSTORE hCertStore;
};
using PCCERT_CONTEXT = const CERT_CONTEXT*;

struct CERT_TRUST_STATUS {
  DWORD dwErrorStatus;
  DWORD dwInfoStatus;
};

struct CERT_CHAIN_CONTEXT {
  DWORD cbSize;
  CERT_TRUST_STATUS TrustStatus;
};
using PCCERT_CHAIN_CONTEXT = const CERT_CHAIN_CONTEXT*;

struct CERT_ENHKEY_USAGE {
  DWORD cUsageIdentifier;
  char** rgpszUsageIdentifier;
};
struct CERT_USAGE_MATCH {
  DWORD dwType;
  CERT_ENHKEY_USAGE Usage;
};
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
struct CERT_CHAIN_PARA {
  DWORD cbSize;
  CERT_USAGE_MATCH RequestedUsage;
  CERT_USAGE_MATCH RequestedIssuancePolicy;
  DWORD dwUrlRetrievalTimeout;
  BOOL fCheckRevocationFreshnessTime;
  DWORD dwRevocationFreshnessTime;
  FILETIME* pftCacheResync;
  void* pStrongSignPara;
  DWORD dwStrongSignFlags;
};
static_assert(sizeof(CERT_CHAIN_PARA) == 96);

// A new context owning a copy of `encoded`; null when it is no certificate.
PCCERT_CONTEXT CertCreateCertificateContext(DWORD encoding,
                                            const BYTE* encoded,
                                            DWORD size);
BOOL CertFreeCertificateContext(PCCERT_CONTEXT context);
// An in-memory store (no provider name is read).
HCERTSTORE CertOpenMemoryStore();
// Opens the store of `provider` (CERT_STORE_PROV_SYSTEM_W only) named by
// `parameter` ("Root" only) in `flags`'s location (the current user's only).
HCERTSTORE CertOpenStore(uintptr_t provider,
                         DWORD encoding,
                         void* crypt_provider,
                         DWORD flags,
                         const void* parameter);
BOOL CertAddCertificateContextToStore(HCERTSTORE store,
                                      PCCERT_CONTEXT context,
                                      DWORD disposition,
                                      PCCERT_CONTEXT* added);
BOOL CertCloseStore(HCERTSTORE store, DWORD flags);
// Builds and checks the chain of `context` at the present time; the
// context's own store gives intermediates. `engine`, `time` and
// `additional` must be null; `para` must have its size set.
BOOL CertGetCertificateChain(HCERTCHAINENGINE engine,
                             PCCERT_CONTEXT context,
                             FILETIME* time,
                             HCERTSTORE additional,
                             CERT_CHAIN_PARA* para,
                             DWORD flags,
                             void* reserved,
                             PCCERT_CHAIN_CONTEXT* chain);
void CertFreeCertificateChain(PCCERT_CHAIN_CONTEXT chain);

namespace win {

#if defined(VIREO_TESTING)
// DER certificates.
void SetSystemRootCertificatesForTesting(std::vector<std::vector<BYTE>> roots);
std::vector<std::vector<BYTE>> UserRootCertificatesForTesting();
// The next chain cannot be built; the next root store does not open; the
// next addition is refused.
void FailNextChainForTesting();
void FailNextStoreOpenForTesting();
void FailNextAddForTesting();
// Forgets the user's roots, the system's roots and the failures.
void ResetCertificatesForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_CERTIFICATES_H_
