#ifndef SRC_NET_PROXYING_URL_LOADER_FACTORY_H_
#define SRC_NET_PROXYING_URL_LOADER_FACTORY_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/memory/raw_ptr.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/trusted_header_client.h"
#include "platform/network/public/mojom/url_loader.h"
#include "src/browser/scheme_handler_registry.h"

namespace vireo {

class ProxyingUrlLoaderFactory;

// One request that runs through the session's web-request stages, made
// and owned by the proxying factory.
class ProxiedUrlRequest {
 public:
  virtual ~ProxiedUrlRequest() = default;
  // Runs the stages from the beginning.
  virtual void Restart() = 0;
  // The network's header client for this request; replaces an earlier one.
  virtual void OnLoaderCreated(
      mojo::PendingReceiver<network::mojom::TrustedHeaderClient> receiver) = 0;
};

// What the proxying factory asks of a session's web-request object.
class WebRequestProxyingHandler {
 public:
  virtual ~WebRequestProxyingHandler() = default;
  virtual bool HasListeners() const = 0;
  virtual std::unique_ptr<ProxiedUrlRequest> CreateRequest(
      ProxyingUrlLoaderFactory* factory,
      uint64_t web_request_id,
      int32_t frame_routing_id,
      int32_t network_request_id,
      uint32_t options,
      const network::ResourceRequest& request,
      int32_t traffic_annotation,
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client) = 0;
  // A CORS preflight the network announced through the header client.
  virtual std::unique_ptr<ProxiedUrlRequest> CreatePreflightRequest(
      ProxyingUrlLoaderFactory* factory,
      uint64_t web_request_id,
      int32_t frame_routing_id,
      const network::ResourceRequest& request) = 0;
};

// The engine's factory types this factory tells apart.
inline constexpr int32_t kServiceWorkerScriptFactoryType = 5;
// Options bit: the load skips the script's intercepting handlers.
inline constexpr uint32_t kBypassCustomSchemeHandlers = 0x40000000;
// Load flag: the request ignores the per-host connection limits.
inline constexpr int32_t kLoadIgnoreLimits = 0x400;

// Stands between a loader client and a browser context's real factory and
// decides per request: promote unthrottled domains, hand schemes the
// script intercepts to its handler, serve service-worker scripts from
// files, run requests through web-request listeners, or pass them on.
// With a header-client receiver (frame factories), the network announces
// each load's header client and each CORS preflight here. Owns itself;
// deletes itself when it has nothing left to serve. UI thread.
class ProxyingUrlLoaderFactory
    : public network::mojom::URLLoaderFactory,
      public network::mojom::TrustedURLLoaderHeaderClient {
 public:
  // Pointers are not owned and outlive the factory; `web_request` may be
  // null. `header_client` may be invalid.
  static void Create(
      WebRequestProxyingHandler* web_request,
      const ProtocolHandlerMap* intercept_handlers,
      int32_t render_process_id,
      int32_t frame_routing_id,
      uint64_t* request_id_counter,
      std::optional<int64_t> navigation_id,
      mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver,
      mojo::PendingRemote<network::mojom::URLLoaderFactory> target,
      mojo::PendingReceiver<network::mojom::TrustedURLLoaderHeaderClient>
          header_client,
      int32_t factory_type);

  ProxyingUrlLoaderFactory(const ProxyingUrlLoaderFactory&) = delete;
  ProxyingUrlLoaderFactory& operator=(const ProxyingUrlLoaderFactory&) = delete;

  // network::mojom::URLLoaderFactory:
  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      int32_t network_request_id,
      uint32_t options,
      const network::ResourceRequest& request,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      int32_t traffic_annotation) override;
  void Clone(mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver)
      override;

  // network::mojom::TrustedURLLoaderHeaderClient:
  void OnLoaderCreated(
      int32_t network_request_id,
      mojo::PendingReceiver<network::mojom::TrustedHeaderClient> receiver)
      override;
  void OnLoaderForCorsPreflightCreated(
      const network::ResourceRequest& request,
      mojo::PendingReceiver<network::mojom::TrustedHeaderClient> receiver)
      override;

  // A proxied request is finished: it is destroyed, and the factory with
  // it when idle.
  void DropRequest(int32_t network_request_id, uint64_t web_request_id);

  int32_t render_process_id() const { return render_process_id_; }
  int32_t factory_type() const { return factory_type_; }
  std::optional<int64_t> navigation_id() const { return navigation_id_; }
  bool has_header_client() const { return header_client_.is_bound(); }
  // Null once the real factory is gone.
  network::mojom::URLLoaderFactory* target_factory() const {
    return target_factory_.is_bound() ? target_factory_.get() : nullptr;
  }

 private:
  ProxyingUrlLoaderFactory(
      WebRequestProxyingHandler* web_request,
      const ProtocolHandlerMap* intercept_handlers,
      int32_t render_process_id,
      int32_t frame_routing_id,
      uint64_t* request_id_counter,
      std::optional<int64_t> navigation_id,
      mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver,
      mojo::PendingRemote<network::mojom::URLLoaderFactory> target,
      mojo::PendingReceiver<network::mojom::TrustedURLLoaderHeaderClient>
          header_client,
      int32_t factory_type);
  ~ProxyingUrlLoaderFactory() override;

  void OnTargetFactoryDisconnected();
  void OnClientPipeDisconnected(uint64_t id);
  void DeleteIfIdle();

  raw_ptr<WebRequestProxyingHandler> web_request_;
  raw_ptr<const ProtocolHandlerMap> intercept_handlers_;
  const int32_t render_process_id_;
  const int32_t frame_routing_id_;
  raw_ptr<uint64_t> request_id_counter_;
  const std::optional<int64_t> navigation_id_;
  uint64_t next_receiver_id_ = 1;
  std::map<uint64_t,
           std::unique_ptr<mojo::Receiver<network::mojom::URLLoaderFactory>>>
      client_receivers_;
  mojo::Remote<network::mojom::URLLoaderFactory> target_factory_;
  mojo::Receiver<network::mojom::TrustedURLLoaderHeaderClient> header_client_{
      this};
  const int32_t factory_type_;
  // Sorted by key, searched by binary search.
  std::vector<std::pair<uint64_t, std::unique_ptr<ProxiedUrlRequest>>>
      requests_;
  std::vector<std::pair<int32_t, uint64_t>> network_ids_;
  std::vector<std::string> unthrottled_domains_;
};

}  // namespace vireo

#endif  // SRC_NET_PROXYING_URL_LOADER_FACTORY_H_
