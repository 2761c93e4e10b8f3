#ifndef PLATFORM_NETWORK_NET_SSL_CLIENT_CERT_IDENTITY_H_
#define PLATFORM_NETWORK_NET_SSL_CLIENT_CERT_IDENTITY_H_

#include <memory>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "platform/network/net/ssl/ssl_private_key.h"

namespace net {

// A certificate the user may present to a server that asks, with access to
// its private key. Lives on the thread that got it from the store.
class ClientCertIdentity {
 public:
  explicit ClientCertIdentity(scoped_refptr<X509Certificate> certificate);
  ClientCertIdentity(const ClientCertIdentity&) = delete;
  ClientCertIdentity& operator=(const ClientCertIdentity&) = delete;
  virtual ~ClientCertIdentity();

  X509Certificate* certificate() const { return certificate_.get(); }

  using PrivateKeyCallback =
      base::OnceCallback<void(scoped_refptr<SSLPrivateKey>)>;
  // Answers later on the calling sequence, never inside the call; null when
  // the key cannot be had. The answer comes even if this identity is gone
  // by then.
  virtual void AcquirePrivateKey(PrivateKeyCallback callback) = 0;

 private:
  const scoped_refptr<X509Certificate> certificate_;
};

using ClientCertIdentityList = std::vector<std::unique_ptr<ClientCertIdentity>>;

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_SSL_CLIENT_CERT_IDENTITY_H_
