#ifndef PLATFORM_NETWORK_NET_SSL_CLIENT_CERT_STORE_H_
#define PLATFORM_NETWORK_NET_SSL_CLIENT_CERT_STORE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/no_destructor.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "platform/network/net/ssl/client_cert_identity.h"
#include "platform/network/net/ssl/ssl_private_key.h"

namespace net {

// The user's client identities (certificate and private key) that a server's
// certificate request may be answered with: those the user installed in the
// user folder, then any test controls added (tests may also hold keys back
// until released). Lives on the UI thread.
class ClientCertStore {
 public:
  static ClientCertStore* GetInstance();

  ClientCertStore(const ClientCertStore&) = delete;
  ClientCertStore& operator=(const ClientCertStore&) = delete;

  // The folder of the identities the user installed: files named "*.p12",
  // each a PKCS #12 without a password, of mode 0600 and the user's own, read
  // in name order. With `keys_encrypted`, each file is instead that PKCS #12
  // (DER or base64 text) encrypted with the user's safe-storage key, and a
  // file in the clear is refused. Read at each request, so an identity
  // installed while the application runs is offered at once. Empty: none.
  void SetUserFolder(const base::FilePath& folder, bool keys_encrypted);

  using ClientCertListCallback =
      base::OnceCallback<void(ClientCertIdentityList)>;
  // Answers later on the calling sequence with the identities, in the order
  // added, whose issuer is one of `cert_authorities` (DER names); an empty
  // list accepts any issuer.
  void GetClientCerts(const std::vector<std::string>& cert_authorities,
                      ClientCertListCallback callback);

#if defined(VIREO_TESTING)
  // False when either PEM does not parse or the key is not the
  // certificate's.
  bool AddIdentityForTesting(std::string_view certificate_pem,
                             std::string_view key_pem);
  void ClearForTesting();
  // While held, key acquisitions wait for `ReleaseHeldKeysForTesting`.
  void SetHoldKeysForTesting(bool hold);
  // Answers every waiting acquisition (later, in order); how many waited.
  size_t ReleaseHeldKeysForTesting();
  size_t key_acquisitions_for_testing() const {
    return key_acquisitions_;
  }
#endif

 private:
  friend class base::NoDestructor<ClientCertStore>;
  class StoredIdentity;
  struct Entry {
    scoped_refptr<X509Certificate> certificate;
    scoped_refptr<SSLPrivateKey> key;
  };
  struct HeldKey {
    scoped_refptr<SSLPrivateKey> key;
    ClientCertIdentity::PrivateKeyCallback callback;
  };

  ClientCertStore();
  ~ClientCertStore();

  std::vector<Entry> ReadUserFolder() const;
  void AcquireKey(scoped_refptr<SSLPrivateKey> key,
                  ClientCertIdentity::PrivateKeyCallback callback);

  base::FilePath user_folder_;
  bool user_keys_encrypted_ = false;
  std::vector<Entry> entries_;
  bool hold_keys_ = false;
  std::vector<HeldKey> held_keys_;
  size_t key_acquisitions_ = 0;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_SSL_CLIENT_CERT_STORE_H_
