/*
 * Decides whether Windows trusts a certificate and, when an unknown root is the sole objection,
 * adds the certificate to the current user's root store. The chain check runs first and its status
 * picks the outcome: already trusted, worth adding, or refused. The promise form does the same
 * work synchronously, so its promise is settled before the caller receives it.
 */
#include "src/win/certificate_trust.h"

#include <optional>
#include <tuple>

#include "platform/network/net/cert/cert_database.h"
#include "platform/network/net/cert/x509_util_win.h"
#include "platform/win/certificates.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/pending_promise.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

// The chain's error status; none when no chain could be built.
std::optional<DWORD> ChainStatus(PCCERT_CONTEXT context) {
  // The null engine, time and store arguments select the default chain engine, the current time
  // and no extra store. The status is copied out before the chain is freed, because it lives
  // inside the chain context.
  CERT_CHAIN_PARA para = {};
  para.cbSize = sizeof(para);
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!CertGetCertificateChain(nullptr, context, nullptr, nullptr, &para, 0,
                               nullptr, &chain)) {
    return std::nullopt;
  }
  const DWORD status = chain->TrustStatus.dwErrorStatus;
  CertFreeCertificateChain(chain);
  return status;
}

bool AddToUserRoots(PCCERT_CONTEXT context) {
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, nullptr,
                                   CERT_SYSTEM_STORE_CURRENT_USER, u"Root");
  if (!store) {
    return false;
  }
  // An existing copy of the certificate is replaced, so adding it again is not an error. No stored
  // context is asked for, so there is none to free here.
  const bool added = CertAddCertificateContextToStore(
      store, context, CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  // Observers are told only after a successful add, so that they can drop results based on the old
  // trust settings.
  if (added) {
    net::CertDatabase::GetInstance()->NotifyObserversTrustStoreChanged();
  }
  CertCloseStore(store, CERT_CLOSE_STORE_FORCE_FLAG);
  return added;
}

}  // namespace

bool TrustCertificateForCurrentUser(const net::X509Certificate* certificate) {
  PCCERT_CONTEXT context =
      net::x509_util::CreateCertContextWithChain(certificate);
  if (!context) {
    return false;
  }
  const std::optional<DWORD> status = ChainStatus(context);
  bool trusted = false;
  // The status is a set of bits and is compared whole. An expired certificate with an unknown root
  // has 0x1 | 0x20 = 0x21, which matches neither case and is refused. A missing status matches
  // neither as well.
  if (status == CERT_TRUST_NO_ERROR) {
    trusted = true;
  } else if (status == CERT_TRUST_IS_UNTRUSTED_ROOT) {
    // Only an unknown root is fixed here; a bad signature never is.
    trusted = AddToUserRoots(context);
  }
  CertFreeCertificateContext(context);
  return trusted;
}

v8::Local<v8::Promise> AddCertificateToUserRootStore(
    const scoped_refptr<net::X509Certificate>& certificate) {
  PendingPromise promise(GetMainIsolate());
  // The handle is taken before the promise is settled, so it can be returned whichever branch
  // runs.
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  if (TrustCertificateForCurrentUser(certificate.get())) {
    std::ignore = promise.ResolveWith(true);
  } else {
    std::ignore =
        promise.RejectWithErrorText(win_names::kCertificateNotTrusted);
  }
  return handle;
}

}  // namespace vireo
