/*
 * Answers requests for client identities from an in-memory list, and hands out their private keys.
 * GetClientCerts filters the entries by issuer and wraps each hit in a StoredIdentity, whose
 * AcquirePrivateKey comes back to the store's AcquireKey. There the key is either posted to the
 * caller at once or queued in held_keys_ until the test controls release it. Callbacks are posted
 * as tasks rather than run inside the call, so callers need a current default task runner. The
 * members have no lock, so calls must stay on one thread.
 */
#include "platform/network/net/ssl/client_cert_store.h"

#include <openssl/x509.h>

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/platform_journal.h"
#include "platform/base/task/sequenced_task_runner.h"

namespace net {
namespace {

void PostKey(ClientCertIdentity::PrivateKeyCallback callback,
             scoped_refptr<SSLPrivateKey> key) {
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), std::move(key)));
}

// Compares the DER bytes of the certificate's direct issuer with each authority, so the same name
// encoded differently does not match, nor does an authority further up the chain. A certificate
// that does not parse matches only the empty list, which is checked first.
bool IssuedByOneOf(const X509Certificate& certificate,
                   const std::vector<std::string>& authorities) {
  if (authorities.empty()) {
    return true;
  }
  const X509Certificate::Bytes& der = certificate.cert_buffer();
  // d2i_X509 advances the pointer it is given, so it gets a copy.
  const unsigned char* cursor = der.data();
  X509* cert = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
  if (!cert) {
    return false;
  }
  const unsigned char* name = nullptr;
  size_t length = 0;
  bool found = false;
  if (X509_NAME_get0_der(X509_get_issuer_name(cert), &name, &length) == 1) {
    // The name's bytes belong to cert, so they are copied and compared before X509_free.
    const std::string issuer(reinterpret_cast<const char*>(name), length);
    for (const std::string& authority : authorities) {
      found = found || authority == issuer;
    }
  }
  X509_free(cert);
  return found;
}

}  // namespace

// One answer's copy of a stored identity; its key acquisition goes through
// the store, so held keys stay held.
class ClientCertStore::StoredIdentity : public ClientCertIdentity {
 public:
  StoredIdentity(scoped_refptr<X509Certificate> certificate,
                 scoped_refptr<SSLPrivateKey> key)
      : ClientCertIdentity(std::move(certificate)), key_(std::move(key)) {}

  void AcquirePrivateKey(PrivateKeyCallback callback) override {
    ClientCertStore::GetInstance()->AcquireKey(key_, std::move(callback));
  }

 private:
  // Its own reference, so the key outlives the store's entry if the list is cleared.
  const scoped_refptr<SSLPrivateKey> key_;
};

// static
ClientCertStore* ClientCertStore::GetInstance() {
  static base::NoDestructor<ClientCertStore> instance;
  return instance.get();
}

ClientCertStore::ClientCertStore() = default;
ClientCertStore::~ClientCertStore() = default;

void ClientCertStore::GetClientCerts(
    const std::vector<std::string>& cert_authorities,
    ClientCertListCallback callback) {
  ClientCertIdentityList identities;
  for (const Entry& entry : entries_) {
    if (IssuedByOneOf(*entry.certificate, cert_authorities)) {
      identities.push_back(
          std::make_unique<StoredIdentity>(entry.certificate, entry.key));
    }
  }
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), std::move(identities)));
}

void ClientCertStore::AcquireKey(
    scoped_refptr<SSLPrivateKey> key,
    ClientCertIdentity::PrivateKeyCallback callback) {
  // Counted before the hold check, so waiting acquisitions are included.
  ++key_acquisitions_;
  base::PlatformJournal::Record("client-cert: key acquired");
  if (hold_keys_) {
    held_keys_.push_back({std::move(key), std::move(callback)});
    return;
  }
  PostKey(std::move(callback), std::move(key));
}

#if defined(VIREO_TESTING)
bool ClientCertStore::AddIdentityForTesting(std::string_view certificate_pem,
                                            std::string_view key_pem) {
  X509Certificate::CertificateList list =
      X509Certificate::CreateCertificateListFromBytes(
          certificate_pem, X509Certificate::FORMAT_PEM_CERT_SEQUENCE);
  scoped_refptr<SSLPrivateKey> key = SSLPrivateKey::CreateFromPem(key_pem);
  if (list.empty() || !key) {
    return false;
  }
  // The leaf's key must be the one given: a mismatched pair could never
  // finish a handshake.
  const X509Certificate::Bytes& der = list.front()->cert_buffer();
  const unsigned char* cursor = der.data();
  X509* cert = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
  const unsigned char* key_cursor = key->pkcs8_der().data();
  EVP_PKEY* pkey = d2i_AutoPrivateKey(
      nullptr, &key_cursor, static_cast<long>(key->pkcs8_der().size()));
  // Both parses may have failed, so the pointers are tested before the pair is compared; the two
  // free calls below accept null.
  const bool matches = cert && pkey && X509_check_private_key(cert, pkey) == 1;
  X509_free(cert);
  EVP_PKEY_free(pkey);
  if (!matches) {
    return false;
  }
  std::vector<X509Certificate::Bytes> intermediates;
  // Starts at 1 because the leaf is at 0: a PEM with three certificates gives two intermediates.
  for (size_t i = 1; i < list.size(); ++i) {
    intermediates.push_back(list[i]->cert_buffer());
  }
  entries_.push_back(
      {X509Certificate::CreateFromBuffer(der, std::move(intermediates)),
       std::move(key)});
  return true;
}

void ClientCertStore::ClearForTesting() {
  entries_.clear();
  hold_keys_ = false;
  // Callbacks still waiting are destroyed without being run.
  held_keys_.clear();
  key_acquisitions_ = 0;
}

void ClientCertStore::SetHoldKeysForTesting(bool hold) {
  hold_keys_ = hold;
}

size_t ClientCertStore::ReleaseHeldKeysForTesting() {
  // Takes the whole queue first; the clear then makes the moved-from vector definitely empty.
  // hold_keys_ is left as it was, so acquisitions made after a release wait again if holding is
  // still on.
  std::vector<HeldKey> held = std::move(held_keys_);
  held_keys_.clear();
  for (HeldKey& entry : held) {
    PostKey(std::move(entry.callback), std::move(entry.key));
  }
  // The loop moved out the entries' contents, not the entries, so the size is still the number
  // that waited.
  return held.size();
}
#endif

}  // namespace net
