// The session's certificate verification procedure: a script function the
// default partition's network context asks about each server certificate,
// told the network service's own verdict.

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-microtask-queue.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/mojom/cert_verifier_client.h"
#include "platform/network/public/mojom/network_context.h"
#include "src/bridge/converters/network_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/bridge/shared_js_function.h"
#include "src/browser/app_browser_context.h"
#include "src/session/session_names.h"
#include "src/session/session_wrapper.h"
#include "src/session/single_use_answer_record.h"

namespace vireo {

namespace names = session_names;

namespace {

// One verification as the procedure sees it.
struct CertVerifyRequest {
  std::string hostname;
  // The text form of default_error, filled from the same code in Verify, so the two always agree.
  std::string default_result;
  // The network service's own verdict as a net error code, where 0 means the certificate was
  // accepted. It is also the answer when no script function is left to ask.
  int32_t default_error = 0;
  scoped_refptr<net::X509Certificate> certificate;
  scoped_refptr<net::X509Certificate> verified_certificate;
  bool is_issued_by_known_root = false;
};

using ResultCallback = base::OnceCallback<void(int32_t)>;
using Procedure =
    base::RepeatingCallback<void(const CertVerifyRequest&, ResultCallback)>;

// Reads the verdict from the arguments script passes when it answers; RunCertVerifyProcedure hands
// this reader to the answer record. A missing argument or a non-number throws to the script, so
// the string "0" is refused and not coerced. The out value counts only when this returns true.
bool ReadVerifyResultArgument(gin::Arguments* args, int32_t* out) {
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value) || !value->IsNumber() ||
      !gin::ConvertFromV8(args->isolate(), value, out)) {
    ThrowErrorForNextArgument(args);
    return false;
  }
  return true;
}

// Builds the object that script receives as its first argument. It uses the isolate's current
// context, so the caller must have entered one before.
v8::Local<v8::Object> RequestToV8(v8::Isolate* isolate,
                                  const CertVerifyRequest& request) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  const auto set = [&](std::string_view key, v8::Local<v8::Value> value) {
    // The object is new and plain, with no setters or frozen keys that could refuse a write, so a
    // failed write is treated as a broken invariant and ends the process.
    CHECK(object->Set(context, gin::StringToV8(isolate, key), value)
              .FromMaybe(false));
  };
  set(names::kCertHostnameKey, gin::StringToV8(isolate, request.hostname));
  set(names::kCertCertificateKey,
      ConvertCertificateToV8(isolate, request.certificate));
  set(names::kCertValidatedCertificateKey,
      ConvertCertificateToV8(isolate, request.verified_certificate));
  set(names::kCertKnownRootKey,
      v8::Boolean::New(isolate, request.is_issued_by_known_root));
  set(names::kCertVerificationResultKey,
      gin::StringToV8(isolate, request.default_result));
  set(names::kCertErrorCodeKey,
      v8::Integer::New(isolate, request.default_error));
  return object;
}

// Calls the script function with the request and an answer object, and returns without waiting for
// the verdict. Script may answer during the call or later, since the result callback moves into
// the answer object.
void RunCertVerifyProcedure(v8::Isolate* isolate,
                            const SharedJsFunction& function,
                            const CertVerifyRequest& request,
                            ResultCallback result) {
  // The locker and the handle scope come before any use of V8, as this runs from a native callback
  // with no script on the stack to provide them.
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  // Without this early answer the verification would get no verdict from script at all.
  if (!function.HasFunction()) {
    std::move(result).Run(request.default_error);
    return;
  }
  v8::Local<v8::Function> local = function.LocalFunction(isolate);
  // The function runs in the context it was created in, whatever context happens to be current.
  v8::Local<v8::Context> context = local->GetCreationContextChecked();
  // Pending microtasks run when this scope closes, so promise continuations queued by the function
  // don't wait for some later script call.
  v8::MicrotasksScope microtasks(isolate, context->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kRunMicrotasks);
  v8::Context::Scope context_scope(context);
  // Both objects are made after the context is entered. The result callback is gone from this
  // function once it is wrapped, so nothing below may run it.
  v8::Local<v8::Value> argv[] = {
      RequestToV8(isolate, request),
      SingleUseAnswerRecord<int32_t>::Wrap(isolate, std::move(result),
                                           request.default_error,
                                           &ReadVerifyResultArgument)};
  // Catches what the function throws, so no exception stays pending on the isolate after this
  // native call.
  v8::TryCatch try_catch(isolate);
  // The return value is ignored: a verdict returned from the function has no effect, only one
  // given through the answer object.
  local->Call(context, local, 2, argv).IsEmpty();
}

// The verifier client of one installed procedure: lives in its self-owned
// receiver while the network context keeps the other end.
class CertVerifyProcClient : public network::mojom::CertVerifierClient {
 public:
  explicit CertVerifyProcClient(Procedure procedure)
      : procedure_(std::move(procedure)) {}
  CertVerifyProcClient(const CertVerifyProcClient&) = delete;
  CertVerifyProcClient& operator=(const CertVerifyProcClient&) = delete;
  ~CertVerifyProcClient() override = default;

  // Packs one verification into a request and passes it on with a callback that adds the full
  // default result to script's bare code. If script answers 0 for a certificate that failed, the
  // network side gets 0 together with the original verification details.
  void Verify(int32_t default_error,
              const net::CertVerifyResult& default_result,
              const scoped_refptr<net::X509Certificate>& certificate,
              const std::string& hostname,
              VerifyCallback callback) override {
    // Lives on the stack and goes to the procedure by reference, which works because the procedure
    // converts it for script before it returns. Code that needs it later must copy it.
    CertVerifyRequest request;
    request.hostname = hostname;
    request.default_result = net::ErrorToString(default_error);
    request.default_error = default_error;
    request.certificate = certificate;
    request.verified_certificate = default_result.verified_cert;
    request.is_issued_by_known_root = default_result.is_issued_by_known_root;
    // Answers (code, the default result) once; dropped unrun, the network
    // side answers the default itself.
    procedure_.Run(
        request,
        base::BindOnce(
            [](VerifyCallback callback, net::CertVerifyResult default_result,
               int32_t code) { std::move(callback).Run(code, default_result); },
            std::move(callback), default_result));
  }

 private:
  // Run once for each certificate, hence a repeating callback. It holds the script function for as
  // long as this client lives.
  const Procedure procedure_;
};

}  // namespace

// Installs the given function, or removes the current one when the value is null. Anything else,
// undefined included, throws a TypeError and leaves the installed procedure as it was.
void SessionWrapper::InstallCertVerifyProcedure(v8::Local<v8::Value> value,
                                                gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  if (!value->IsNull() && !value->IsFunction()) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kHookArgumentError);
    return;
  }
  // Stays unbound for null; passing an unbound remote on is what takes the procedure away.
  mojo::PendingRemote<network::mojom::CertVerifierClient> remote;
  if (value->IsFunction()) {
    Procedure procedure = base::BindRepeating(
        &RunCertVerifyProcedure, isolate,
        SharedJsFunction::Create(isolate, value.As<v8::Function>()));
    // The receiver owns the client and destroys both when the pipe closes. That happens when the
    // network context drops its end, so nothing here has to track or delete the client.
    mojo::MakeSelfOwnedReceiver(
        std::make_unique<CertVerifyProcClient>(std::move(procedure)),
        remote.InitWithNewPipeAndPassReceiver());
  }
  CHECK(browser_context_);
  network::mojom::NetworkContext* network_context =
      browser_context_->GetDefaultStoragePartition()->GetNetworkContext();
  // With no network context the remote is dropped on return, which closes the pipe and frees the
  // client just made.
  if (network_context) {
    network_context->SetCertVerifierClient(std::move(remote));
  }
}

}  // namespace vireo
