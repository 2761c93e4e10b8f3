#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_CLIENT_CERTIFICATE_DELEGATE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_CLIENT_CERTIFICATE_DELEGATE_H_

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "platform/network/net/ssl/ssl_private_key.h"

namespace content {

// Carries the embedder's answer to a server's client-certificate request
// back to the load. Destroyed unanswered, it fails the load with
// `net::ERR_SSL_CLIENT_AUTH_CERT_NEEDED`. Lives on the UI thread.
class ClientCertificateDelegate {
 public:
  virtual ~ClientCertificateDelegate() = default;

  // Retries the handshake with `certificate` signed for by `key`, or, with
  // both null, without a certificate; the answer is kept for the server's
  // host and port. Call at most once.
  virtual void ContinueWithCertificate(
      scoped_refptr<net::X509Certificate> certificate,
      scoped_refptr<net::SSLPrivateKey> key) = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_CLIENT_CERTIFICATE_DELEGATE_H_
