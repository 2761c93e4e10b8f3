/*
 * Answers what the network side asks about loads, over pipes held in one receiver set. An
 * authentication challenge goes to a relay that owns itself and keeps the responder's pipe and a
 * login handler until credentials come or the pipe closes. The other questions handled here have
 * their callbacks run before the method returns. The relay gets only a copy of the process id, so
 * neither object depends on the other's lifetime.
 */
#include "src/browser/url_loader_network_observer.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "src/browser/app_login_handler.h"

namespace vireo {

AuthChallengeRelay::AuthChallengeRelay() = default;
AuthChallengeRelay::~AuthChallengeRelay() = default;

// static
void AuthChallengeRelay::Start(
    const net::AuthChallengeInfo& auth_info,
    int32_t process_id,
    const GURL& url,
    const scoped_refptr<net::HttpResponseHeaders>& response_headers,
    bool first_auth_attempt,
    mojo::PendingRemote<network::mojom::AuthChallengeResponder> responder) {
  auto* relay = new AuthChallengeRelay();  // Owns itself.
  relay->responder_.Bind(std::move(responder));
  // Unretained holds because the relay owns `responder_`, and a destroyed remote no longer runs
  // its disconnect handler.
  relay->responder_.set_disconnect_handler(base::BindOnce(
      &AuthChallengeRelay::OnResponderDisconnected, base::Unretained(relay)));
  // The answer is bound to a weak pointer: one that arrives after the pipe closed and the relay
  // was deleted is dropped instead of reaching freed memory.
  relay->login_handler_ = std::make_unique<AppLoginHandler>(
      auth_info, /*web_contents=*/nullptr, /*is_request_for_main_frame=*/false,
      /*is_request_for_navigation=*/false, process_id, url, response_headers,
      first_auth_attempt,
      base::BindOnce(&AuthChallengeRelay::OnCredentials,
                     relay->weak_factory_.GetWeakPtr()));
}

void AuthChallengeRelay::OnCredentials(
    const std::optional<net::AuthCredentials>& credentials) {
  // None goes on without credentials, the challenge's response then being
  // the load's.
  responder_->OnAuthCredentials(credentials);
  // Must stay last: it frees the responder and the login handler along with the relay, so no
  // member may be touched afterwards.
  delete this;
}

void AuthChallengeRelay::OnResponderDisconnected() {
  delete this;
}

UrlLoaderNetworkObserver::UrlLoaderNetworkObserver() = default;

UrlLoaderNetworkObserver::~UrlLoaderNetworkObserver() {
  receivers_.Clear();
}

mojo::PendingRemote<network::mojom::URLLoaderNetworkServiceObserver>
UrlLoaderNetworkObserver::Bind() {
  mojo::PendingRemote<network::mojom::URLLoaderNetworkServiceObserver> remote;
  // Each call adds one more pipe to the set, so several factories can share this observer and its
  // process id.
  receivers_.Add(this, remote.InitWithNewPipeAndPassReceiver());
  return remote;
}

void UrlLoaderNetworkObserver::OnSSLCertificateError(
    const GURL& /*url*/,
    int net_error,
    const net::SSLInfo& /*ssl_info*/,
    bool /*fatal*/,
    OnSSLCertificateErrorCallback response) {
  // A null callback ends the process here. The error goes back unchanged, so -202 in gives -202
  // out.
  CHECK(response);
  // Never overridden here: the load fails with its error.
  std::move(response).Run(net_error);
}

void UrlLoaderNetworkObserver::OnAuthRequired(
    const std::optional<base::UnguessableToken>& /*window_id*/,
    int32_t /*request_id*/,
    const GURL& url,
    bool first_auth_attempt,
    const net::AuthChallengeInfo& auth_info,
    const scoped_refptr<net::HttpResponseHeaders>& head_headers,
    mojo::PendingRemote<network::mojom::AuthChallengeResponder>
        auth_challenge_responder) {
  // The process id is read per challenge, so a challenge that comes before `set_process_id`
  // carries 0.
  AuthChallengeRelay::Start(auth_info, process_id_, url, head_headers,
                            first_auth_attempt,
                            std::move(auth_challenge_responder));
}

void UrlLoaderNetworkObserver::OnClearSiteData(
    const GURL& /*url*/,
    const std::string& /*header_value*/,
    int32_t /*load_flags*/,
    OnClearSiteDataCallback callback) {
  CHECK(callback);
  // The callback has no result to carry; running it only tells the sender that the notice was
  // handled.
  std::move(callback).Run();
}

void UrlLoaderNetworkObserver::OnLoadingStateUpdate(
    const network::mojom::LoadInfo& /*info*/,
    OnLoadingStateUpdateCallback callback) {
  CHECK(callback);
  std::move(callback).Run();
}

void UrlLoaderNetworkObserver::OnSharedStorageHeaderReceived(
    const std::string& /*request_origin*/,
    const std::string& /*header_value*/,
    OnSharedStorageHeaderReceivedCallback callback) {
  CHECK(callback);
  std::move(callback).Run();
}

void UrlLoaderNetworkObserver::Clone(
    mojo::PendingReceiver<network::mojom::URLLoaderNetworkServiceObserver>
        listener) {
  receivers_.Add(this, std::move(listener));
}

}  // namespace vireo
