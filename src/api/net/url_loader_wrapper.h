#ifndef SRC_API_NET_URL_LOADER_WRAPPER_H_
#define SRC_API_NET_URL_LOADER_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/public/mojom/url_loader.h"
#include "src/bridge/exit_cleanup_registrant.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

class AppBrowserContext;

// The native object behind one script-driven request of the net module. It
// streams the response through a `SimpleURLLoader` over the factory the URL
// calls for (the session's protocol handlers, files, the session's network
// context, or a utility child's network bundle), restarts the request
// itself on redirects the network does not follow, and reports everything
// to its script object as events. While the request runs its script object
// is pinned; after completion, an error or a cancel it may be collected,
// which deletes this. Lives on the creating script's thread.
class UrlLoaderWrapper
    : public WrappedObjectBase,
      public ExitCleanupRegistrant,
      public network::SimpleURLLoaderStreamConsumer,
      public network::mojom::URLLoaderNetworkServiceObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // Starts `request` and returns the new script object; `browser_context`
  // is null exactly outside the browser process, and outlives the
  // request. `body_source` (may be empty) is the request's chunked body
  // source, kept alive while the request runs. Empty, with nothing
  // started, when no script object could be made.
  static v8::Local<v8::Object> Create(
      v8::Isolate* isolate,
      AppBrowserContext* browser_context,
      std::unique_ptr<network::ResourceRequest> request,
      uint32_t load_options,
      v8::Local<v8::Object> body_source);

  UrlLoaderWrapper(const UrlLoaderWrapper&) = delete;
  UrlLoaderWrapper& operator=(const UrlLoaderWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // network::SimpleURLLoaderStreamConsumer:
  void OnDataReceived(std::string_view data, base::OnceClosure resume) override;
  void OnDataPieceReceived(std::vector<uint8_t> piece,
                           base::OnceClosure resume) override;
  void OnComplete(bool success) override;
  void OnRetry(base::OnceClosure start_retry) override;

  // network::mojom::URLLoaderNetworkServiceObserver: a certificate error
  // fails the load with that error, a client-certificate request goes on
  // without one, and a challenge asks the script (the login event).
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
      mojo::PendingReceiver<network::mojom::URLLoaderNetworkServiceObserver>
          listener) override;

 private:
  UrlLoaderWrapper(v8::Isolate* isolate,
                   AppBrowserContext* browser_context,
                   std::unique_ptr<network::ResourceRequest> request,
                   uint32_t load_options);
  ~UrlLoaderWrapper() override;

  // ExitCleanupRegistrant:
  void OnExitCleanup() override;

  // A new engine loader for the stored request, replacing the one before.
  void Start();
  network::mojom::URLLoaderFactory* SelectLoaderFactory(const GURL& url);

  void OnResponseStarted(const GURL& final_url,
                         const network::mojom::URLResponseHead& head);
  void OnRedirect(const GURL& url_before_redirect,
                  const net::RedirectInfo& redirect_info,
                  const network::mojom::URLResponseHead& head,
                  std::vector<std::string>* removed_headers);
  void OnUploadProgress(uint64_t position, uint64_t total);
  void OnDownloadProgress(uint64_t current);

  // Script method: no events after it.
  void Cancel();
  // Ends the request with `error` reported as an error event.
  void Fail(int error);
  // Drops the engine loader and both pins.
  void Finish();

  // Whether the script object has listeners of `name` (true when that
  // cannot be read); events whose arguments cost much are left out without.
  bool HasListeners(const char* name);
  // Emits `name` with a fresh event object before `args`; whether a
  // listener prevented the event (false when the script object is gone).
  template <typename... Args>
  bool Emit(std::string_view name, const Args&... args);

  v8::Isolate* const isolate_;
  // Null outside the browser process; outlives the request.
  raw_ptr<AppBrowserContext> browser_context_;
  const uint32_t load_options_;
  std::unique_ptr<network::ResourceRequest> request_;
  // Keeps a protocol-handler or file factory alive while a load uses it.
  mojo::Remote<network::mojom::URLLoaderFactory> own_factory_;
  std::unique_ptr<network::SimpleURLLoader> loader_;
  // The redirects seen so far, followed or restarted.
  int redirects_ = 0;
  // The loads' questions come over these; the engine loader's request
  // copies add clones.
  mojo::ReceiverSet<network::mojom::URLLoaderNetworkServiceObserver> observers_;
  v8::Global<v8::Object> self_pin_;
  v8::Global<v8::Object> body_pin_;
  base::WeakPtrFactory<UrlLoaderWrapper> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_API_NET_URL_LOADER_WRAPPER_H_
