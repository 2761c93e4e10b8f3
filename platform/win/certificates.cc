/*
 * Stands in for the Windows certificate calls on top of OpenSSL, with certificates held as DER
 * bytes and parsed afresh for each check. A context owns a copy of its bytes and a memory store of
 * its own, and what is added to that store serves as intermediates when its chain is checked. The
 * user's root store is only a marker handle: adding through it changes the state shared behind one
 * lock, so later chain checks see the new root. A chain check copies both root lists under that
 * lock, then verifies without holding it.
 */
#include "platform/win/certificates.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/no_destructor.h"

namespace {

using Der = std::vector<BYTE>;

// A store of DER certificates.
struct MemoryStore {
  // Holds no two equal entries, newest last, since adding first erases an equal one.
  std::vector<Der> certificates;
};

// The marker handle of the current user's root store while open.
struct UserRootStoreHandle {};

// Each `fail_` flag works once: the call that finds it set clears it and fails.
struct CertificateState {
  std::mutex lock;
  std::vector<Der> system_roots;  // Guarded by `lock`.
  std::vector<Der> user_roots;    // Guarded by `lock`.
  bool fail_chain = false;        // Guarded by `lock`.
  bool fail_open = false;         // Guarded by `lock`.
  bool fail_add = false;          // Guarded by `lock`.
};

CertificateState& State() {
  static base::NoDestructor<CertificateState> state;
  return *state;
}

// The object's address is all that counts: comparing a handle with it tells the root store from a
// heap-allocated `MemoryStore`, so it must never be deleted or cast to one.
UserRootStoreHandle* UserRootStore() {
  static UserRootStoreHandle handle;
  return &handle;
}

struct X509Deleter {
  void operator()(X509* x) const { X509_free(x); }
};
using UniqueX509 = std::unique_ptr<X509, X509Deleter>;

// `d2i_X509` moves the pointer it is given, hence the local copy. The result is null when the
// bytes do not parse.
UniqueX509 Parse(const Der& der) {
  const unsigned char* data = der.data();
  return UniqueX509(d2i_X509(nullptr, &data, static_cast<long>(der.size())));
}

// Folds OpenSSL's many errors into the few status bits callers test. Unlisted errors become a
// partial chain, so no new error code can pass as CERT_TRUST_NO_ERROR.
DWORD StatusOf(int error) {
  switch (error) {
    case X509_V_OK:
      return CERT_TRUST_NO_ERROR;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
      return CERT_TRUST_IS_UNTRUSTED_ROOT;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
      return CERT_TRUST_IS_NOT_SIGNATURE_VALID;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
      return CERT_TRUST_IS_NOT_TIME_VALID;
    default:
      return CERT_TRUST_IS_PARTIAL_CHAIN;
  }
}

// The slot of a check's context that holds its status.
int StatusIndex() {
  // Reserved once, because each call to OpenSSL takes a fresh slot, and `Verify` and `RecordError`
  // must use the same one.
  static const int index =
      X509_STORE_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// Records every error and goes on, so the statuses of one chain combine.
int RecordError(int ok, X509_STORE_CTX* context) {
  // OpenSSL also calls this with `ok` set for certificates that pass, and those add nothing.
  if (!ok) {
    auto* status =
        static_cast<DWORD*>(X509_STORE_CTX_get_ex_data(context, StatusIndex()));
    *status |= StatusOf(X509_STORE_CTX_get_error(context));
  }
  // A zero would end the check at the first error. Going on lets an expired, self-signed leaf that
  // is no known root give 0x20 | 0x1 = 0x21.
  return 1;
}

// The trust status of `leaf` with `intermediates` against `roots`.
DWORD Verify(const Der& leaf,
             const std::vector<Der>& intermediates,
             const std::vector<Der>& roots) {
  UniqueX509 certificate = Parse(leaf);
  if (!certificate) {
    return CERT_TRUST_IS_PARTIAL_CHAIN;
  }
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(
      X509_STORE_new(), &X509_STORE_free);
  for (const Der& root : roots) {
    // Roots that do not parse are skipped. The store takes its own reference, so `parsed` may go
    // at the end of the block.
    if (UniqueX509 parsed = Parse(root)) {
      X509_STORE_add_cert(store.get(), parsed.get());
    }
  }
  // OpenSSL does not check a root's signature on itself unless asked. The flag and the callback
  // must be set before `X509_STORE_CTX_init`, which copies them from the store.
  X509_STORE_set_flags(store.get(), X509_V_FLAG_CHECK_SS_SIGNATURE);
  X509_STORE_set_verify_cb(store.get(), &RecordError);
  STACK_OF(X509)* untrusted = sk_X509_new_null();
  for (const Der& intermediate : intermediates) {
    // The stack takes over the released pointer without adding a reference, so `sk_X509_pop_free`
    // has to run on both ways out below.
    if (X509* parsed = Parse(intermediate).release()) {
      sk_X509_push(untrusted, parsed);
    }
  }
  // Declared after `store` and `certificate`, so it is destroyed before the objects it points to.
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(
      X509_STORE_CTX_new(), &X509_STORE_CTX_free);
  DWORD status = CERT_TRUST_NO_ERROR;
  if (X509_STORE_CTX_init(context.get(), store.get(), certificate.get(),
                          untrusted) != 1) {
    sk_X509_pop_free(untrusted, X509_free);
    return CERT_TRUST_IS_PARTIAL_CHAIN;
  }
  // Must come before the check, as `RecordError` writes through this pointer.
  X509_STORE_CTX_set_ex_data(context.get(), StatusIndex(), &status);
  X509_verify_cert(context.get());
  sk_X509_pop_free(untrusted, X509_free);
  return status;
}

}  // namespace

PCCERT_CONTEXT CertCreateCertificateContext(DWORD encoding,
                                            const BYTE* encoded,
                                            DWORD size) {
  // Only the X.509 bit is required; others may be set with it, so 0x10001 is accepted too.
  if (!(encoding & X509_ASN_ENCODING) || !encoded || !size) {
    return nullptr;
  }
  Der der(encoded, encoded + size);
  if (!Parse(der)) {
    return nullptr;
  }
  auto* context = new CERT_CONTEXT{};
  context->dwCertEncodingType = encoding;
  context->pbCertEncoded = new BYTE[size];
  std::memcpy(context->pbCertEncoded, encoded, size);
  context->cbCertEncoded = size;
  // Starts empty; callers add intermediates through `hCertStore`, and the store is closed along
  // with the context.
  context->hCertStore = CertOpenMemoryStore();
  return context;
}

// Contexts are not reference-counted: the first call frees the bytes, the store and the context,
// so a pointer may be freed only once.
BOOL CertFreeCertificateContext(PCCERT_CONTEXT context) {
  if (!context) {
    return TRUE;
  }
  CertCloseStore(context->hCertStore, 0);
  delete[] context->pbCertEncoded;
  delete context;
  return TRUE;
}

HCERTSTORE CertOpenMemoryStore() {
  return new MemoryStore();
}

HCERTSTORE CertOpenStore(uintptr_t provider,
                         DWORD /*encoding*/,
                         void* /*crypt_provider*/,
                         DWORD flags,
                         const void* parameter) {
  CertificateState& state = State();
  std::lock_guard guard(state.lock);
  // Tested before the arguments, so a call that would be refused anyway also uses up the failure.
  if (state.fail_open) {
    state.fail_open = false;
    return nullptr;
  }
  const auto* name = static_cast<const WCHAR*>(parameter);
  if (provider != CERT_STORE_PROV_SYSTEM_W ||
      flags != CERT_SYSTEM_STORE_CURRENT_USER || !name ||
      std::u16string(name) != u"Root") {
    return nullptr;
  }
  return UserRootStore();
}

BOOL CertAddCertificateContextToStore(HCERTSTORE store,
                                      PCCERT_CONTEXT context,
                                      DWORD disposition,
                                      PCCERT_CONTEXT* added) {
  // Cleared on every path and never filled: no context for the stored copy is handed out.
  if (added) {
    *added = nullptr;
  }
  if (!store || !context || disposition != CERT_STORE_ADD_REPLACE_EXISTING) {
    return FALSE;
  }
  Der der(context->pbCertEncoded,
          context->pbCertEncoded + context->cbCertEncoded);
  // A handle other than the marker is taken to be a `MemoryStore`. Equal bytes count as the same
  // certificate, which moves to the end.
  if (store != UserRootStore()) {
    auto* memory = static_cast<MemoryStore*>(store);
    std::erase(memory->certificates, der);
    memory->certificates.push_back(std::move(der));
    return TRUE;
  }
  CertificateState& state = State();
  std::lock_guard guard(state.lock);
  if (state.fail_add) {
    state.fail_add = false;
    return FALSE;
  }
  std::erase(state.user_roots, der);
  state.user_roots.push_back(std::move(der));
  return TRUE;
}

// Closing the root store leaves its certificates in place, while a memory store is deleted with
// its contents whatever the flags say. A context's own store must not be closed here, since
// freeing the context does it.
BOOL CertCloseStore(HCERTSTORE store, DWORD /*flags*/) {
  if (store && store != UserRootStore()) {
    delete static_cast<MemoryStore*>(store);
  }
  return TRUE;
}

BOOL CertGetCertificateChain(HCERTCHAINENGINE engine,
                             PCCERT_CONTEXT context,
                             FILETIME* time,
                             HCERTSTORE additional,
                             CERT_CHAIN_PARA* para,
                             DWORD /*flags*/,
                             void* /*reserved*/,
                             PCCERT_CHAIN_CONTEXT* chain) {
  if (!chain) {
    return FALSE;
  }
  *chain = nullptr;
  // A wrong argument returns before the failure flag is read and so does not use it up.
  if (engine || time || additional || !context || !para ||
      para->cbSize != sizeof(CERT_CHAIN_PARA)) {
    return FALSE;
  }
  std::vector<Der> roots;
  {
    CertificateState& state = State();
    std::lock_guard guard(state.lock);
    if (state.fail_chain) {
      state.fail_chain = false;
      return FALSE;
    }
    roots = state.system_roots;
    roots.insert(roots.end(), state.user_roots.begin(), state.user_roots.end());
  }
  Der leaf(context->pbCertEncoded,
           context->pbCertEncoded + context->cbCertEncoded);
  std::vector<Der> intermediates;
  if (context->hCertStore) {
    intermediates =
        static_cast<MemoryStore*>(context->hCertStore)->certificates;
  }
  // TRUE only means that a result was made: an untrusted chain also succeeds, and callers must
  // read `dwErrorStatus`. They free the result with `CertFreeCertificateChain`.
  auto* result = new CERT_CHAIN_CONTEXT{};
  result->cbSize = sizeof(CERT_CHAIN_CONTEXT);
  result->TrustStatus.dwErrorStatus = Verify(leaf, intermediates, roots);
  *chain = result;
  return TRUE;
}

void CertFreeCertificateChain(PCCERT_CHAIN_CONTEXT chain) {
  delete chain;
}

namespace win {

#if defined(VIREO_TESTING)
// Replaces the whole list rather than adding to it.
void SetSystemRootCertificatesForTesting(std::vector<std::vector<BYTE>> roots) {
  CertificateState& state = State();
  std::lock_guard guard(state.lock);
  state.system_roots = std::move(roots);
}

std::vector<std::vector<BYTE>> UserRootCertificatesForTesting() {
  CertificateState& state = State();
  std::lock_guard guard(state.lock);
  return state.user_roots;
}

// Sets a flag, not a count: two calls in a row still fail only one chain.
void FailNextChainForTesting() {
  CertificateState& state = State();
  std::lock_guard guard(state.lock);
  state.fail_chain = true;
}

void FailNextStoreOpenForTesting() {
  CertificateState& state = State();
  std::lock_guard guard(state.lock);
  state.fail_open = true;
}

void FailNextAddForTesting() {
  CertificateState& state = State();
  std::lock_guard guard(state.lock);
  state.fail_add = true;
}

void ResetCertificatesForTesting() {
  CertificateState& state = State();
  std::lock_guard guard(state.lock);
  state.system_roots.clear();
  state.user_roots.clear();
  state.fail_chain = state.fail_open = state.fail_add = false;
}
#endif

}  // namespace win
