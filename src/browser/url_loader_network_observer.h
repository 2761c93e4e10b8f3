#ifndef SRC_BROWSER_URL_LOADER_NETWORK_OBSERVER_H_
#define SRC_BROWSER_URL_LOADER_NETWORK_OBSERVER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/public/mojom/url_loader_network_service_observer.h"

namespace vireo {

class AppLoginHandler;

// One authentication challenge of a child's load on its way to the
// application's login event and back. Owns itself: it ends with the
// answer, or when the network side gives the load up (the responder's pipe
// closes), taking the unanswered login handler with it. UI thread.
class AuthChallengeRelay {
 public:
  // Asks at once; see `AppLoginHandler`.
  static void Start(
      const net::AuthChallengeInfo& auth_info,
      int32_t process_id,
      const GURL& url,
      const scoped_refptr<net::HttpResponseHeaders>& response_headers,
      bool first_auth_attempt,
      mojo::PendingRemote<network::mojom::AuthChallengeResponder> responder);

  AuthChallengeRelay(const AuthChallengeRelay&) = delete;
  AuthChallengeRelay& operator=(const AuthChallengeRelay&) = delete;
  ~AuthChallengeRelay();

 private:
  AuthChallengeRelay();

  void OnCredentials(const std::optional<net::AuthCredentials>& credentials);
  void OnResponderDisconnected();

  mojo::Remote<network::mojom::AuthChallengeResponder> responder_;
  std::unique_ptr<AppLoginHandler> login_handler_;
  base::WeakPtrFactory<AuthChallengeRelay> weak_factory_{this};
};

// Answers, in the browser, the questions of the loads of a child whose
// loader factory names it: authentication challenges go to the
// application's login event with the child's process id; the other
// questions are answered at once: a certificate error fails its load, the
// site-data, loading-state and shared-storage notices are acknowledged and
// dropped, a client-certificate request is declined. Its owner sets the
// child's process id once it is known. Lives on the UI thread.
class UrlLoaderNetworkObserver
    : public network::mojom::URLLoaderNetworkServiceObserver {
 public:
  UrlLoaderNetworkObserver();
  UrlLoaderNetworkObserver(const UrlLoaderNetworkObserver&) = delete;
  UrlLoaderNetworkObserver& operator=(const UrlLoaderNetworkObserver&) = delete;
  // Challenges already relayed go on without it.
  ~UrlLoaderNetworkObserver() override;

  // A new pipe to this observer, for a factory's parameters; it closes
  // when this goes.
  mojo::PendingRemote<network::mojom::URLLoaderNetworkServiceObserver> Bind();

  void set_process_id(int32_t process_id) { process_id_ = process_id; }
  int32_t process_id() const { return process_id_; }

  // network::mojom::URLLoaderNetworkServiceObserver:
  void OnSSLCertificateError(const GURL& url,
                             int net_error,
                             const net::SSLInfo& ssl_info,
                             bool fatal,
                             OnSSLCertificateErrorCallback response) override;
  void OnAuthRequired(
      const std::optional<base::UnguessableToken>& window_id,
      int32_t request_id,
      const GURL& url,
      bool first_auth_attempt,
      const net::AuthChallengeInfo& auth_info,
      const scoped_refptr<net::HttpResponseHeaders>& head_headers,
      mojo::PendingRemote<network::mojom::AuthChallengeResponder>
          auth_challenge_responder) override;
  void OnClearSiteData(const GURL& url,
                       const std::string& header_value,
                       int32_t load_flags,
                       OnClearSiteDataCallback callback) override;
  void OnLoadingStateUpdate(const network::mojom::LoadInfo& info,
                            OnLoadingStateUpdateCallback callback) override;
  void OnSharedStorageHeaderReceived(
      const std::string& request_origin,
      const std::string& header_value,
      OnSharedStorageHeaderReceivedCallback callback) override;
  void Clone(
      mojo::PendingReceiver<network::mojom::URLLoaderNetworkServiceObserver>
          listener) override;

 private:
  int32_t process_id_ = 0;
  mojo::ReceiverSet<network::mojom::URLLoaderNetworkServiceObserver> receivers_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_URL_LOADER_NETWORK_OBSERVER_H_
