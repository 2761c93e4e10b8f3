#ifndef SRC_API_APP_APP_CERTIFICATES_H_
#define SRC_API_APP_APP_CERTIFICATES_H_

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>

#include <cstddef>
#include <memory>

#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/content/public/browser/certificate_request_result_type.h"
#include "platform/content/public/browser/client_certificate_delegate.h"
#include "platform/network/net/ssl/client_cert_identity.h"

// The decisions behind the application object's certificate events: the
// script functions that carry a listener's answer back to the load. UI
// thread only.

namespace vireo {

// The one decision of a certificate error; later ones are ignored. A
// decision never made drops the engine's callback, which denies.
class CertificateErrorDecision
    : public base::RefCounted<CertificateErrorDecision> {
 public:
  explicit CertificateErrorDecision(content::CertificateErrorCallback callback);

  void Decide(content::CertificateRequestResultType result);

 private:
  friend class base::RefCounted<CertificateErrorDecision>;
  ~CertificateErrorDecision();

  content::CertificateErrorCallback callback_;
};

// decide(allowed): true goes on, false fails the load; a missing or
// non-boolean argument throws a TypeError and decides nothing.
v8::Local<v8::Function> CreateCertificateErrorFunction(
    v8::Isolate* isolate,
    scoped_refptr<CertificateErrorDecision> decision);

// A server's pending client-certificate request, shared by the selection
// function and the default path. The first decision takes the delegate;
// once nothing holds the request undecided, the load fails.
class ClientCertificateRequest
    : public base::RefCounted<ClientCertificateRequest> {
 public:
  ClientCertificateRequest(
      std::unique_ptr<content::ClientCertificateDelegate> delegate,
      net::ClientCertIdentityList identities);

  const net::ClientCertIdentityList& identities() const { return identities_; }

  void ContinueWithoutCertificate();
  // Goes on once the identity's key arrives; a decision meanwhile does
  // nothing.
  void ContinueWithIdentity(size_t index);

 private:
  friend class base::RefCounted<ClientCertificateRequest>;
  ~ClientCertificateRequest();

  std::unique_ptr<content::ClientCertificateDelegate> delegate_;
  const net::ClientCertIdentityList identities_;
};

// select(certificate): null, or any two arguments, goes on without a
// certificate; an object whose PEM matches an identity's certificate goes
// on with that identity; an object without a readable or matching PEM
// decides nothing; any other value throws an Error.
v8::Local<v8::Function> CreateCertificateSelectionFunction(
    v8::Isolate* isolate,
    scoped_refptr<ClientCertificateRequest> request);

}  // namespace vireo

#endif  // SRC_API_APP_APP_CERTIFICATES_H_
