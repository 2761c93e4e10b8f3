/*
 * Answers the questions a network load raises: certificate errors, client certificates and logins.
 * Each goes to the embedder's browser client, and its answer returns to the load through a
 * callback or a responder pipe. Certificate questions are held by small objects that answer with a
 * refusal when destroyed unanswered, so early returns need no reply of their own. Logins are kept
 * in pending_logins_ by id until they are answered or the load goes away. The frame kind given to
 * Bind stays with its pipe and tells later calls what sort of load is asking.
 */
#include "platform/content/browser/load_network_observer.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/platform_journal.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/public/browser/client_certificate_delegate.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/ssl/client_cert_store.h"

namespace content {
namespace {

// Null when no content client is set or it has no browser part, so callers check it and fall back
// to refusing.
ContentBrowserClient* BrowserClient() {
  return GetContentClient() ? GetContentClient()->browser() : nullptr;
}

// The load's answer to a certificate error: OK goes on, else the error. An
// answer never given (the embedder dropped the callback) refuses.
class CertificateErrorAnswer {
 public:
  // Holds the reply until Decide or the destructor uses it. Being owned by the callback given to
  // the embedder, it is destroyed with that callback.
  CertificateErrorAnswer(std::string host,
                         int net_error,
                         network::mojom::URLLoaderNetworkServiceObserver::
                             OnSSLCertificateErrorCallback response)
      : host_(std::move(host)),
        net_error_(net_error),
        response_(std::move(response)) {}
  CertificateErrorAnswer(const CertificateErrorAnswer&) = delete;
  CertificateErrorAnswer& operator=(const CertificateErrorAnswer&) = delete;
  ~CertificateErrorAnswer() {
    // Running the reply empties response_, so this is true only if Decide never ran, and the load
    // gets one answer either way.
    if (response_) {
      Answer("dropped", net_error_);
    }
  }

  // Takes ownership, so the object is destroyed on return. Only CONTINUE turns the error into
  // net::OK; any other result gives the load its original error.
  static void Decide(std::unique_ptr<CertificateErrorAnswer> answer,
                     CertificateRequestResultType result) {
    const bool go_on = result == CertificateRequestResultType::CONTINUE;
    answer->Answer(go_on ? "continue" : "refused",
                   go_on ? net::OK : answer->net_error_);
  }

 private:
  void Answer(const char* decision, int net_error) {
    // The journal gets the original error even when the load goes on, so a "continue" entry still
    // shows what was overridden.
    base::PlatformJournal::Record("certificate-error: " + host_ + " " +
                                  net::ErrorToShortString(net_error_) + " " +
                                  decision);
    std::move(response_).Run(net_error);
  }

  const std::string host_;
  const int net_error_;
  network::mojom::URLLoaderNetworkServiceObserver::OnSSLCertificateErrorCallback
      response_;
};

// Carries the embedder's client-certificate answer to the load; unanswered,
// it cancels the request, which fails the load.
class ResponderCertificateDelegate : public ClientCertificateDelegate {
 public:
  ResponderCertificateDelegate(
      std::string host_and_port,
      mojo::PendingRemote<network::mojom::ClientCertificateResponder> responder)
      : host_and_port_(std::move(host_and_port)),
        responder_(std::move(responder)) {}
  ~ResponderCertificateDelegate() override {
    // Still bound means no answer was sent, as ContinueWithCertificate resets the responder once
    // it has replied.
    if (responder_.is_bound()) {
      Record("cancelled");
      responder_->CancelRequest();
    }
  }

  void ContinueWithCertificate(scoped_refptr<net::X509Certificate> certificate,
                               scoped_refptr<net::SSLPrivateKey> key) override {
    // A second answer finds the responder reset and is ignored.
    if (!responder_.is_bound()) {
      return;
    }
    // A certificate without its key cannot prove an identity, so it is treated like no
    // certificate. The load then continues without one, unlike a cancelled request.
    if (certificate && key) {
      Record("identity " + certificate->subject().GetDisplayName());
      responder_->ContinueWithCertificate(
          std::move(certificate), key->GetProviderName(),
          key->GetAlgorithmPreferences(), key->pkcs8_der());
    } else {
      Record("none");
      responder_->ContinueWithoutCertificate();
    }
    // Unbinds the pipe so that the destructor does not also cancel a request already answered.
    responder_.reset();
  }

 private:
  void Record(const std::string& answer) {
    base::PlatformJournal::Record("client-certificate: " + host_and_port_ +
                                  " " + answer);
  }

  const std::string host_and_port_;
  mojo::Remote<network::mojom::ClientCertificateResponder> responder_;
};

}  // namespace

LoadNetworkObserver::LoadNetworkObserver(WebContents* web_contents)
    : web_contents_(web_contents) {}

LoadNetworkObserver::~LoadNetworkObserver() = default;

mojo::PendingRemote<network::mojom::URLLoaderNetworkServiceObserver>
LoadNetworkObserver::Bind(FrameKind kind) {
  mojo::PendingRemote<network::mojom::URLLoaderNetworkServiceObserver> remote;
  // The kind is stored as this receiver's context, and current_context() gives it back while a
  // call from that pipe is being handled.
  receivers_.Add(this, remote.InitWithNewPipeAndPassReceiver(), kind);
  return remote;
}

void LoadNetworkObserver::OnSSLCertificateError(
    const GURL& url,
    int net_error,
    const net::SSLInfo& ssl_info,
    bool /*fatal*/,
    OnSSLCertificateErrorCallback response) {
  auto answer = std::make_unique<CertificateErrorAnswer>(url.host(), net_error,
                                                         std::move(response));
  ContentBrowserClient* client = BrowserClient();
  // Returning destroys the answer, which refuses the load with net_error and journals it as
  // "dropped".
  if (!client) {
    return;
  }
  // No HSTS store: no host is strict.
  client->AllowCertificateError(
      web_contents_, net_error, ssl_info, url,
      receivers_.current_context() == FrameKind::kMainFrame,
      /*strict_enforcement=*/false,
      base::BindOnce(&CertificateErrorAnswer::Decide, std::move(answer)));
}

void LoadNetworkObserver::OnCertificateRequested(
    const std::optional<base::UnguessableToken>& /*window_id*/,
    const net::SSLCertRequestInfo& cert_info,
    mojo::PendingRemote<network::mojom::ClientCertificateResponder>
        cert_responder) {
  // The lookup answers through a weak pointer. If the observer is gone by then, the call is
  // skipped and the responder bound in it is closed.
  net::ClientCertStore::GetInstance()->GetClientCerts(
      cert_info.cert_authorities,
      base::BindOnce(&LoadNetworkObserver::SelectClientCertificate,
                     weak_factory_.GetWeakPtr(), cert_info,
                     std::move(cert_responder)));
}

void LoadNetworkObserver::OnAuthRequired(
    const std::optional<base::UnguessableToken>& /*window_id*/,
    int32_t /*request_id*/,
    const GURL& url,
    bool first_auth_attempt,
    const net::AuthChallengeInfo& auth_info,
    const scoped_refptr<net::HttpResponseHeaders>& head_headers,
    mojo::PendingRemote<network::mojom::AuthChallengeResponder>
        auth_challenge_responder) {
  // The id, and not a pointer, goes into the callbacks, so an answer or disconnect that comes
  // after the login was removed simply finds nothing.
  const int id = ++next_login_id_;
  auto pending = std::make_unique<PendingLogin>();
  pending->responder.Bind(std::move(auth_challenge_responder));
  // A load that went meanwhile wants no answer.
  pending->responder.set_disconnect_handler(
      base::BindOnce(&LoadNetworkObserver::OnLoginResponderGone,
                     weak_factory_.GetWeakPtr(), id));
  PendingLogin* login = pending.get();
  // The login must be in the map before the delegate is created, because the delegate may answer
  // during its creation and OnLoginAnswered looks the id up.
  pending_logins_[id] = std::move(pending);
  ContentBrowserClient* client = BrowserClient();
  RenderFrameHost* frame = web_contents_->GetPrimaryMainFrame();
  const FrameKind kind = receivers_.current_context();
  std::unique_ptr<LoginDelegate> delegate;
  if (client) {
    // The two flags come from the kind: a main frame gives true and true, a subresource false and
    // false, and any other kind false and true. The process id is 0 when there is no main frame or
    // process.
    delegate = client->CreateLoginDelegate(
        auth_info, web_contents_, web_contents_->GetBrowserContext(),
        frame && frame->GetProcess() ? frame->GetProcess()->GetID() : 0,
        kind == FrameKind::kMainFrame, kind != FrameKind::kSubresource, url,
        head_headers, first_auth_attempt,
        base::BindOnce(&LoadNetworkObserver::OnLoginAnswered,
                       weak_factory_.GetWeakPtr(), id));
  }
  // The delegate may have answered already.
  auto it = pending_logins_.find(id);
  // The login pointer is valid only while its entry is in the map, so this check has to come
  // before any further use of it. A delegate that has already answered is destroyed on return.
  if (it == pending_logins_.end()) {
    return;
  }
  if (!delegate) {
    // No one asks: the challenge's response is the load's.
    login->responder->OnAuthCredentials(std::nullopt);
    pending_logins_.erase(it);
    return;
  }
  // From here the pending login owns the delegate, so removing the login also destroys the
  // delegate.
  login->delegate = std::move(delegate);
}

void LoadNetworkObserver::OnLoginAnswered(
    int id,
    const std::optional<net::AuthCredentials>& credentials) {
  auto it = pending_logins_.find(id);
  if (it == pending_logins_.end()) {
    return;
  }
  // The delegate may be the caller: it goes after this task.
  std::unique_ptr<PendingLogin> login = std::move(it->second);
  // Erased before the credentials are sent, so a repeated answer for this id is ignored.
  pending_logins_.erase(it);
  login->responder->OnAuthCredentials(credentials);
  // Closing the pipe here also drops its disconnect handler, which has nothing left to clean up.
  login->responder.reset();
  base::SequencedTaskRunner::GetCurrentDefault()->DeleteSoon(FROM_HERE,
                                                             std::move(login));
}

// Destroys the login with its delegate, so the embedder's prompt loses its owner when the load no
// longer waits.
void LoadNetworkObserver::OnLoginResponderGone(int id) {
  pending_logins_.erase(id);
}

LoadNetworkObserver::PendingLogin::PendingLogin() = default;
LoadNetworkObserver::PendingLogin::~PendingLogin() = default;

void LoadNetworkObserver::Clone(
    mojo::PendingReceiver<URLLoaderNetworkServiceObserver> listener) {
  // The copy inherits the kind of the pipe that asked for it, so loads using the clone are
  // reported as the same sort.
  receivers_.Add(this, std::move(listener), receivers_.current_context());
}

// Runs once the certificate store has answered. The list may be empty and is still passed on,
// leaving the choice to the embedder.
void LoadNetworkObserver::SelectClientCertificate(
    net::SSLCertRequestInfo cert_info,
    mojo::PendingRemote<network::mojom::ClientCertificateResponder>
        cert_responder,
    net::ClientCertIdentityList identities) {
  // Made before the client is checked, so that without a client its destructor cancels the request
  // instead of leaving the load waiting.
  auto delegate = std::make_unique<ResponderCertificateDelegate>(
      cert_info.host_and_port, std::move(cert_responder));
  ContentBrowserClient* client = BrowserClient();
  if (!client) {
    return;
  }
  RenderFrameHost* frame = web_contents_->GetPrimaryMainFrame();
  // The certificate request is passed by address and belongs to this call, so the pointer is good
  // only until this method returns. The delegate is handed over for good and may answer later.
  client->SelectClientCertificate(
      web_contents_->GetBrowserContext(),
      frame && frame->GetProcess() ? frame->GetProcess()->GetID() : 0,
      web_contents_, &cert_info, std::move(identities), std::move(delegate));
}

}  // namespace content
