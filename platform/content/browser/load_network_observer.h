#ifndef PLATFORM_CONTENT_BROWSER_LOAD_NETWORK_OBSERVER_H_
#define PLATFORM_CONTENT_BROWSER_LOAD_NETWORK_OBSERVER_H_

#include <map>
#include <memory>
#include <optional>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/login_delegate.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/ssl/client_cert_identity.h"
#include "platform/network/public/mojom/url_loader_network_service_observer.h"

namespace content {

class WebContents;

// Answers the network service's questions about one page's loads through
// the embedder's browser client: a server certificate that did not verify,
// a server's request for a client certificate (asked with the store's
// identities that the server accepts) and an authentication challenge.
// Each pipe it hands out remembers whether its loads are the main frame's
// navigations, a subframe's, or a document's own. Owned by its page; lives
// on the UI thread. A question still open when it goes is answered as
// refused.
class LoadNetworkObserver
    : public network::mojom::URLLoaderNetworkServiceObserver {
 public:
  explicit LoadNetworkObserver(WebContents* web_contents);
  LoadNetworkObserver(const LoadNetworkObserver&) = delete;
  LoadNetworkObserver& operator=(const LoadNetworkObserver&) = delete;
  ~LoadNetworkObserver() override;

  enum class FrameKind { kMainFrame, kSubframe, kSubresource };
  // A pipe for a loader factory's parameters.
  mojo::PendingRemote<network::mojom::URLLoaderNetworkServiceObserver> Bind(
      FrameKind kind);

  // network::mojom::URLLoaderNetworkServiceObserver:
  void OnSSLCertificateError(const GURL& url,
                             int net_error,
                             const net::SSLInfo& ssl_info,
                             bool fatal,
                             OnSSLCertificateErrorCallback response) override;
  void OnCertificateRequested(
      const std::optional<base::UnguessableToken>& window_id,
      const net::SSLCertRequestInfo& cert_info,
      mojo::PendingRemote<network::mojom::ClientCertificateResponder>
          cert_responder) override;
  void OnAuthRequired(
      const std::optional<base::UnguessableToken>& window_id,
      int32_t request_id,
      const GURL& url,
      bool first_auth_attempt,
      const net::AuthChallengeInfo& auth_info,
      const scoped_refptr<net::HttpResponseHeaders>& head_headers,
      mojo::PendingRemote<network::mojom::AuthChallengeResponder>
          auth_challenge_responder) override;
  void Clone(
      mojo::PendingReceiver<URLLoaderNetworkServiceObserver> listener) override;

 private:
  // One challenge waiting for the embedder's answer.
  struct PendingLogin {
    PendingLogin();
    ~PendingLogin();
    mojo::Remote<network::mojom::AuthChallengeResponder> responder;
    std::unique_ptr<LoginDelegate> delegate;
  };

  void OnLoginAnswered(int id,
                       const std::optional<net::AuthCredentials>& credentials);
  void OnLoginResponderGone(int id);

  void SelectClientCertificate(
      net::SSLCertRequestInfo cert_info,
      mojo::PendingRemote<network::mojom::ClientCertificateResponder>
          cert_responder,
      net::ClientCertIdentityList identities);

  WebContents* const web_contents_;  // Owns this observer.
  mojo::ReceiverSet<network::mojom::URLLoaderNetworkServiceObserver, FrameKind>
      receivers_;
  int next_login_id_ = 0;
  std::map<int, std::unique_ptr<PendingLogin>> pending_logins_;
  base::WeakPtrFactory<LoadNetworkObserver> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_LOAD_NETWORK_OBSERVER_H_
