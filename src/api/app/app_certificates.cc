#include "src/api/app/app_certificates.h"

#include <v8.h>

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "src/api/app/app_names.h"
#include "src/api/app/app_wrapper.h"
#include "src/bridge/converters/converter_names.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/contents/contents_names.h"
#include "src/contents/web_contents_wrapper.h"

namespace vireo {
namespace {

using content::CertificateRequestResultType;

void RunCertificateErrorDecision(
    const scoped_refptr<CertificateErrorDecision>& decision,
    gin::Arguments* args) {
  bool allowed = false;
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
  if (args->Length() == 2) {
    request->ContinueWithoutCertificate();
    return;
  }
  v8::Local<v8::Value> value = args->PeekNext();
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
  if (parsed.empty()) {
    return;
  }
  const net::ClientCertIdentityList& identities = request->identities();
  for (size_t i = 0; i < identities.size(); ++i) {
    if (identities[i]->certificate()->EqualsExcludingChain(
            parsed.front().get())) {
      request->ContinueWithIdentity(i);
      return;
    }
  }
}

}  // namespace

v8::Local<v8::Value> ContentsObjectOrNull(v8::Isolate* isolate,
                                          content::WebContents* web_contents) {
  v8::Local<v8::Object> object =
      web_contents
          ? WebContentsWrapper::GetOrCreateFor(isolate, web_contents).first
          : v8::Local<v8::Object>();
  if (object.IsEmpty()) {
    return v8::Null(isolate);
  }
  return object;
}

CertificateErrorDecision::CertificateErrorDecision(
    content::CertificateErrorCallback callback)
    : callback_(std::move(callback)) {}

CertificateErrorDecision::~CertificateErrorDecision() = default;

void CertificateErrorDecision::Decide(CertificateRequestResultType result) {
  if (callback_) {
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
    std::unique_ptr<content::ClientCertificateDelegate> delegate =
        std::move(delegate_);
    delegate->ContinueWithCertificate(nullptr, nullptr);
  }
}

void ClientCertificateRequest::ContinueWithIdentity(size_t index) {
  if (!delegate_ || index >= identities_.size()) {
    return;
  }
  net::ClientCertIdentity* identity = identities_[index].get();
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

// The application object's one forwarded frame request sits with its other
// browser-client questions.
bool AppWrapper::ForwardFrameRequest(content::RenderFrameHost* frame,
                                     const GURL& url,
                                     const std::string& frame_name,
                                     int32_t disposition,
                                     const std::string& features,
                                     const GURL& referrer) {
  content::WebContents* web_contents =
      content::WebContents::FromRenderFrameHost(frame);
  WebContentsWrapper* wrapper =
      web_contents ? WebContentsWrapper::FindFor(web_contents) : nullptr;
  if (!wrapper) {
    return false;
  }
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  const v8::Local<v8::Value> values[] = {
      gin::StringToV8(isolate, url.spec()),
      gin::StringToV8(isolate, frame_name),
      gin::ConvertToV8(isolate, disposition),
      gin::StringToV8(isolate, features),
      gin::StringToV8(isolate, referrer.spec()),
  };
  wrapper->EmitWithArgs(contents_names::kOpenWindowEvent, values);
  return false;
}

}  // namespace vireo
