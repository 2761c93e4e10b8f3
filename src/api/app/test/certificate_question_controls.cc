/*
 * Puts certificate questions to the browser client and frame requests to the application object on
 * behalf of script, and reports how they were answered. Both certificate controls return a promise
 * at once and move its resolver into an `AnswerRecorder`, which travels inside the callback or
 * delegate that the browser client receives. Either an answer or the destruction of that recorder
 * settles the promise, from a posted task, so a sequenced task runner must be current at that
 * moment. The frame request is synchronous and returns its answer directly.
 */
#include "src/api/app/test/certificate_question_controls.h"

#include <v8.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/ssl/client_cert_store.h"
#include "src/api/app/app_wrapper.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/browser/app_browser_client.h"
#include "src/contents/web_contents_wrapper.h"

namespace vireo {
namespace {

// Null for an unknown id as well as for a wrapper without contents. The callers pass that null on,
// so the question is still asked without a page.
content::WebContents* ContentsForId(int32_t id) {
  WebContentsWrapper* wrapper = WebContentsWrapper::FromId(id);
  return wrapper ? wrapper->web_contents() : nullptr;
}

// Settles a control's promise once, with the answer or, when the question
// was dropped unanswered, with the dropped value. Settling waits for a
// later task: a drop may come while the isolate collects garbage.
class AnswerRecorder {
 public:
  AnswerRecorder(PendingPromise promise, std::string dropped)
      : promise_(std::move(promise)), dropped_(std::move(dropped)) {}
  // One recorder stands for one open question; a copy would report a drop of its own when
  // destroyed.
  AnswerRecorder(const AnswerRecorder&) = delete;
  AnswerRecorder& operator=(const AnswerRecorder&) = delete;
  // An empty `promise_` means Answer() has run, so the dropped value is posted just for a question
  // left open.
  ~AnswerRecorder() {
    if (promise_) {
      Post(std::move(dropped_));
    }
  }

  // Call at most once: Post() dereferences `promise_` unchecked, and the first call empties it.
  void Answer(std::string answer) { Post(std::move(answer)); }

 private:
  void Post(std::string answer) {
    // The task owns the promise and the text, so the recorder may be gone before it runs.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce([](PendingPromise promise,
                          std::string answer) { promise.ResolveWith(answer); },
                       std::move(*promise_), std::move(answer)));
    // Moving the value out leaves the optional engaged. Without this reset the destructor would
    // post again, using a moved-from promise.
    promise_.reset();
  }

  std::optional<PendingPromise> promise_;
  std::string dropped_;
};

// Owning the recorder ties it to the callback: run, it answers with the enumerator's number, so
// value 1 resolves "1"; destroyed unrun, it takes the recorder along, whose destructor posts the
// dropped value.
void RecordDecision(std::unique_ptr<AnswerRecorder> recorder,
                    content::CertificateRequestResultType result) {
  recorder->Answer(std::to_string(static_cast<int>(result)));
}

// askCertificateError(contentsId, url, certificatePem, mainFrame, error?):
// resolves "0", "1" or "2" with the decision, "dropped" when the callback
// went unrun.
v8::Local<v8::Promise> AskCertificateError(v8::Isolate* isolate,
                                           int32_t contents_id,
                                           const std::string& url,
                                           const std::string& pem,
                                           bool main_frame,
                                           gin::Arguments* args) {
  // Stands when script leaves out the last argument.
  int32_t error = net::ERR_CERT_AUTHORITY_INVALID;
  args->GetNext(&error);
  PendingPromise promise(isolate);
  // Taken before `promise` is moved into the recorder further down.
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  net::SSLInfo ssl_info;
  net::X509Certificate::CertificateList list =
      net::X509Certificate::CreateCertificateListFromBytes(
          pem, net::X509Certificate::FORMAT_AUTO);
  // Bytes that yield no certificate leave `cert` null and the question is asked all the same. Of
  // several certificates, the first is used.
  if (!list.empty()) {
    ssl_info.cert = list.front();
  }
  AppBrowserClient::Get()->AllowCertificateError(
      ContentsForId(contents_id), error, ssl_info, GURL(url), main_frame, false,
      base::BindOnce(&RecordDecision, std::make_unique<AnswerRecorder>(
                                          std::move(promise), "dropped")));
  return handle;
}

// Answers with the chosen certificate's PEM (with "+key" when a key came
// with it), "none" for no certificate; "failed" when dropped.
class RecordingCertificateDelegate : public content::ClientCertificateDelegate {
 public:
  explicit RecordingCertificateDelegate(
      std::unique_ptr<AnswerRecorder> recorder)
      : recorder_(std::move(recorder)) {}

  void ContinueWithCertificate(scoped_refptr<net::X509Certificate> certificate,
                               scoped_refptr<net::SSLPrivateKey> key) override {
    std::string pem;
    // A missing certificate and one that cannot be encoded give the same answer.
    if (!certificate || !certificate->GetPEMEncoded(&pem)) {
      recorder_->Answer("none");
      return;
    }
    recorder_->Answer(key ? pem + "+key" : pem);
  }

 private:
  // Dies with the delegate, so a delegate destroyed without ContinueWithCertificate() settles the
  // promise with the dropped value.
  std::unique_ptr<AnswerRecorder> recorder_;
};

// Second half of `AskClientCertificate`, run when the store delivers its identities. The contents
// are looked up by id here, not bound as a pointer, because the page may have gone in the
// meantime; browser context and contents are then both null.
void SelectFromStore(int32_t contents_id,
                     std::string host_and_port,
                     std::unique_ptr<AnswerRecorder> recorder,
                     net::ClientCertIdentityList identities) {
  net::SSLCertRequestInfo info;
  info.host_and_port = std::move(host_and_port);
  content::WebContents* contents = ContentsForId(contents_id);
  AppBrowserClient::Get()->SelectClientCertificate(
      contents ? contents->GetBrowserContext() : nullptr, 0, contents, &info,
      std::move(identities),
      std::make_unique<RecordingCertificateDelegate>(std::move(recorder)));
}

// askClientCertificate(contentsId, "host:port"): asks with the store's
// identities; see `RecordingCertificateDelegate` for the answer.
v8::Local<v8::Promise> AskClientCertificate(v8::Isolate* isolate,
                                            int32_t contents_id,
                                            const std::string& host_and_port) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  // The recorder is already bound into the store's callback, so the promise also resolves "failed"
  // if the store discards that callback without running it.
  net::ClientCertStore::GetInstance()->GetClientCerts(
      {}, base::BindOnce(
              &SelectFromStore, contents_id, host_and_port,
              std::make_unique<AnswerRecorder>(std::move(promise), "failed")));
  return handle;
}

// forwardFrameRequest(contentsId, url, frameName, disposition, features,
// referrer): the application object's answer.
bool ForwardFrameRequest(int32_t contents_id,
                         const std::string& url,
                         const std::string& frame_name,
                         int32_t disposition,
                         const std::string& features,
                         const std::string& referrer) {
  // Without contents the frame is null, and the request is forwarded nevertheless.
  content::WebContents* contents = ContentsForId(contents_id);
  return AppWrapper::Get()->ForwardFrameRequest(
      contents ? contents->GetPrimaryMainFrame() : nullptr, GURL(url),
      frame_name, disposition, features, GURL(referrer));
}

}  // namespace

void AddCertificateQuestionControls(v8::Isolate* isolate,
                                    v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "askCertificateError",
                  &AskCertificateError);
  SetExportMethod(isolate, exports, "askClientCertificate",
                  &AskClientCertificate);
  SetExportMethod(isolate, exports, "forwardFrameRequest",
                  &ForwardFrameRequest);
}

}  // namespace vireo
