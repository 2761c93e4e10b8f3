/*
 * Turns a listener's answer in script into the one answer a load waits for, for certificate errors
 * and for client-certificate requests. Each script function is a repeating callback bound to a
 * reference-counted decision object, so script may call it again and the object lives as long as
 * the callback. The object owns the engine's callback or delegate and gives it up on the first
 * decision, which makes later calls do nothing.
 */
#include "src/api/app/app_certificates.h"

#include <v8.h>

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/gin/arguments.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "src/api/app/app_names.h"
#include "src/bridge/converters/converter_names.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/script_dictionary.h"

namespace vireo {
namespace {

using content::CertificateRequestResultType;

void RunCertificateErrorDecision(
    const scoped_refptr<CertificateErrorDecision>& decision,
    gin::Arguments* args) {
  bool allowed = false;
  // A failed read throws before the decision is touched, so script can still answer with a proper
  // boolean afterwards.
  if (!args->GetNext(&allowed)) {
    args->ThrowError();
    return;
  }
  decision->Decide(allowed ? CertificateRequestResultType::CONTINUE
                           : CertificateRequestResultType::DENY);
}

// Without a key the handshake cannot finish: the delegate goes unanswered
// and the load fails.
void ContinueWithKey(
    std::unique_ptr<content::ClientCertificateDelegate> delegate,
    scoped_refptr<net::X509Certificate> certificate,
    scoped_refptr<net::SSLPrivateKey> key) {
  if (key) {
    delegate->ContinueWithCertificate(std::move(certificate), std::move(key));
  }
}

void RunCertificateSelection(
    const scoped_refptr<ClientCertificateRequest>& request,
    gin::Arguments* args) {
  // The count is tested before any value is read, so two arguments mean no certificate even when
  // the first is a matching certificate object.
  if (args->Length() == 2) {
    request->ContinueWithoutCertificate();
    return;
  }
  v8::Local<v8::Value> value = args->PeekNext();
  // With no argument the handle is empty and must not be dereferenced, so emptiness is tested
  // first; that call then falls through to the error below.
  if (!value.IsEmpty() && value->IsNull()) {
    request->ContinueWithoutCertificate();
    return;
  }
  if (value.IsEmpty() || !value->IsObject()) {
    JsErrorRaiser(args->isolate())
        .RaiseError(app_names::kCertificateNotObjectError);
    return;
  }
  ScriptDictionary certificate(args->isolate(), value.As<v8::Object>());
  std::string pem;
  if (!certificate.Get(converter_names::kData, &pem)) {
    return;
  }
  net::X509Certificate::CertificateList parsed =
      net::X509Certificate::CreateCertificateListFromBytes(
          pem, net::X509Certificate::FORMAT_AUTO);
  // The text may hold several certificates; only the first one is compared below.
  if (parsed.empty()) {
    return;
  }
  const net::ClientCertIdentityList& identities = request->identities();
  for (size_t i = 0; i < identities.size(); ++i) {
    // The chain is left out of the comparison, so a PEM with the leaf alone still matches an
    // identity that carries intermediates. The first match wins.
    if (identities[i]->certificate()->EqualsExcludingChain(
            parsed.front().get())) {
      request->ContinueWithIdentity(i);
      return;
    }
  }
}

}  // namespace

CertificateErrorDecision::CertificateErrorDecision(
    content::CertificateErrorCallback callback)
    : callback_(std::move(callback)) {}

CertificateErrorDecision::~CertificateErrorDecision() = default;

void CertificateErrorDecision::Decide(CertificateRequestResultType result) {
  if (callback_) {
    // Running the callback as an rvalue uses it up, so a second decision finds it null.
    std::move(callback_).Run(result);
  }
}

v8::Local<v8::Function> CreateCertificateErrorFunction(
    v8::Isolate* isolate,
    scoped_refptr<CertificateErrorDecision> decision) {
  return CreateFunctionFromNativeCallback(
      isolate,
      base::BindRepeating(&RunCertificateErrorDecision, std::move(decision)));
}

ClientCertificateRequest::ClientCertificateRequest(
    std::unique_ptr<content::ClientCertificateDelegate> delegate,
    net::ClientCertIdentityList identities)
    : delegate_(std::move(delegate)), identities_(std::move(identities)) {}

ClientCertificateRequest::~ClientCertificateRequest() = default;

void ClientCertificateRequest::ContinueWithoutCertificate() {
  if (delegate_) {
    // The delegate moves to a local first: a call that comes back in here finds the member null,
    // and the delegate is destroyed on return.
    std::unique_ptr<content::ClientCertificateDelegate> delegate =
        std::move(delegate_);
    delegate->ContinueWithCertificate(nullptr, nullptr);
  }
}

void ClientCertificateRequest::ContinueWithIdentity(size_t index) {
  // An index past the end leaves the delegate in place, so the request can still be decided: with
  // two identities, index 2 does nothing.
  if (!delegate_ || index >= identities_.size()) {
    return;
  }
  net::ClientCertIdentity* identity = identities_[index].get();
  // The delegate moves into the key callback, which closes the request to other decisions at once.
  // The certificate gets a reference of its own, so it does not depend on the identity list.
  identity->AcquirePrivateKey(base::BindOnce(
      &ContinueWithKey, std::move(delegate_),
      scoped_refptr<net::X509Certificate>(identity->certificate())));
}

v8::Local<v8::Function> CreateCertificateSelectionFunction(
    v8::Isolate* isolate,
    scoped_refptr<ClientCertificateRequest> request) {
  return CreateFunctionFromNativeCallback(
      isolate,
      base::BindRepeating(&RunCertificateSelection, std::move(request)));
}

}  // namespace vireo
