/*
 * Routes each load a client asks for along one path: a script's scheme handler, a local file, the
 * web-request stages, or the real network factory. The checks run in that order and the first
 * match takes over the loader and client pipes. Requests with listeners live in a table keyed by
 * web-request id, and a second table maps the network's ids to those keys so that header clients
 * announced later reach the right request. Client pipes, the target pipe and running requests
 * together decide how long the object lives, so each path that removes one of them ends in the
 * idle check.
 */
#include "src/net/proxying_url_loader_factory.h"

#include <algorithm>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/string_util.h"
#include "src/net/archive_file_url_loader.h"
#include "src/net/protocol_loader_factories.h"
#include "src/net/protocol_names.h"

namespace vireo {

namespace names = protocol_names;

namespace {

// Whether `host` is `domain` or one of its subdomains.
bool HostIsInDomain(std::string_view host, std::string_view domain) {
  // The size test comes first because the subtraction below is unsigned and would wrap for a host
  // shorter than the domain.
  if (domain.empty() || host.size() < domain.size() ||
      !base::EqualsCaseInsensitiveASCII(
          host.substr(host.size() - domain.size()), domain)) {
    return false;
  }
  // A matching suffix counts only at a label boundary: for "example.com", "a.example.com" has '.'
  // at index 13 - 11 - 1 = 1 and matches, while "badexample.com" has 'd' at index 2 and does not.
  return host.size() == domain.size() ||
         host[host.size() - domain.size() - 1] == '.';
}

// Returns end() for a missing key. The iterator points into a vector, so an insert or erase in
// that table invalidates it.
template <typename Key, typename Value>
auto FindSorted(std::vector<std::pair<Key, Value>>& table, Key key) {
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const std::pair<Key, Value>& entry, Key k) {
                               return entry.first < k;
                             });
  return it != table.end() && it->first == key ? it : table.end();
}

// Keeps the order FindSorted relies on. A key already present leaves the table as it was, and the
// passed value is destroyed.
template <typename Key, typename Value>
bool InsertSorted(std::vector<std::pair<Key, Value>>& table,
                  Key key,
                  Value value) {
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const std::pair<Key, Value>& entry, Key k) {
                               return entry.first < k;
                             });
  if (it != table.end() && it->first == key) {
    return false;
  }
  table.emplace(it, key, std::move(value));
  return true;
}

}  // namespace

// static
void ProxyingUrlLoaderFactory::Create(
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
    int32_t factory_type) {
  // The pointer is not kept; DeleteIfIdle frees the object.
  new ProxyingUrlLoaderFactory(
      web_request, intercept_handlers, render_process_id, frame_routing_id,
      request_id_counter, navigation_id, std::move(receiver), std::move(target),
      std::move(header_client), factory_type);
}

ProxyingUrlLoaderFactory::ProxyingUrlLoaderFactory(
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
    int32_t factory_type)
    : web_request_(web_request),
      intercept_handlers_(intercept_handlers),
      render_process_id_(render_process_id),
      frame_routing_id_(frame_routing_id),
      request_id_counter_(request_id_counter),
      navigation_id_(navigation_id),
      target_factory_(std::move(target)),
      factory_type_(factory_type) {
  // Unretained holds because the remote is a member: its handler goes away with it.
  target_factory_.set_disconnect_handler(
      base::BindOnce(&ProxyingUrlLoaderFactory::OnTargetFactoryDisconnected,
                     base::Unretained(this)));
  Clone(std::move(receiver));
  if (header_client.is_valid()) {
    header_client_.Bind(std::move(header_client));
  }
  // Read once per factory. Blank entries are dropped, so "a.com, ,b.com" gives two domains.
  unthrottled_domains_ = base::SplitString(
      base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
          names::kUnthrottledDomainsSwitch),
      ",", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
}

// Requests are destroyed while the target factory and the raw pointers are still set, since a
// request may reach them through its factory while it goes away.
ProxyingUrlLoaderFactory::~ProxyingUrlLoaderFactory() {
  unthrottled_domains_.clear();
  network_ids_.clear();
  requests_.clear();
  header_client_.reset();
  target_factory_.reset();
  client_receivers_.clear();
  web_request_ = nullptr;
  intercept_handlers_ = nullptr;
  request_id_counter_ = nullptr;
}

void ProxyingUrlLoaderFactory::CreateLoaderAndStart(
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    int32_t network_request_id,
    uint32_t options,
    const network::ResourceRequest& original,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    int32_t traffic_annotation) {
  // Changes go to a copy, and each later path gets that copy, so a promotion also holds for
  // handlers and listeners.
  network::ResourceRequest request = original;
  for (const std::string& domain : unthrottled_domains_) {
    if (HostIsInDomain(request.url.host(), domain)) {
      request.priority = network::kRequestPriorityHighest;
      request.load_flags |= kLoadIgnoreLimits;
      break;
    }
  }

  if (!(options & kBypassCustomSchemeHandlers) && intercept_handlers_) {
    auto it = intercept_handlers_->find(request.url.scheme());
    if (it != intercept_handlers_->end()) {
      auto load = std::make_unique<PendingProtocolLoad>();
      // The pending load gets its own pipe to this factory. It counts as a client, so the original
      // client may disconnect before the handler answers without the target being closed.
      Clone(load->factory.InitWithNewPipeAndPassReceiver());
      load->loader = std::move(loader);
      load->request_id = network_request_id;
      load->options = options;
      load->request = request;
      load->client = std::move(client);
      load->traffic_annotation = traffic_annotation;
      load->kind = it->second.kind;
      // A copy: the handler may remove itself while it runs.
      SchemeHandlerCallback handler = it->second.handler;
      handler.Run(request, MakeProtocolAnswerCallback(std::move(load)));
      return;
    }
  }

  // Comes after the handler lookup, so a script's handler for "file" wins, and before the listener
  // check, so listeners do not see these loads.
  if (factory_type_ == kServiceWorkerScriptFactoryType &&
      request.url.SchemeIs("file")) {
    ArchiveFileUrlLoader::Create(
        request, std::move(loader), std::move(client),
        base::MakeRefCounted<net::HttpResponseHeaders>(""));
    return;
  }

  if (web_request_ && web_request_->HasListeners()) {
    const uint64_t web_id = ++*request_id_counter_;
    // Recorded before the request runs, because OnLoaderCreated finds it through this entry. Id 0
    // gets no entry.
    if (network_request_id != 0) {
      InsertSorted(network_ids_, network_request_id, web_id);
    }
    std::unique_ptr<ProxiedUrlRequest> proxied = web_request_->CreateRequest(
        this, web_id, frame_routing_id_, network_request_id, options, request,
        traffic_annotation, std::move(loader), std::move(client));
    // Stored before Restart so that a DropRequest during the run finds the entry. That call can
    // destroy the request and even this factory, so nothing may follow Restart but the return.
    InsertSorted(requests_, web_id, std::move(proxied));
    if (auto it = FindSorted(requests_, web_id); it != requests_.end()) {
      it->second->Restart();
    }
    return;
  }

  // Returning destroys both pipe ends, which the requester sees as a disconnect.
  if (!target_factory_.is_bound()) {
    return;
  }
  target_factory_->CreateLoaderAndStart(std::move(loader), network_request_id,
                                        options, request, std::move(client),
                                        traffic_annotation);
}

void ProxyingUrlLoaderFactory::Clone(
    mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver) {
  // The id lets the disconnect handler erase exactly this entry; ids are not reused.
  const uint64_t id = next_receiver_id_++;
  auto bound =
      std::make_unique<mojo::Receiver<network::mojom::URLLoaderFactory>>(
          this, std::move(receiver));
  bound->set_disconnect_handler(
      base::BindOnce(&ProxyingUrlLoaderFactory::OnClientPipeDisconnected,
                     base::Unretained(this), id));
  client_receivers_[id] = std::move(bound);
}

void ProxyingUrlLoaderFactory::OnLoaderCreated(
    int32_t network_request_id,
    mojo::PendingReceiver<network::mojom::TrustedHeaderClient> receiver) {
  auto id = FindSorted(network_ids_, network_request_id);
  if (id == network_ids_.end()) {
    // Dropping the receiver lets the load go without asking.
    return;
  }
  // Goes from network id to web-request id to request; if the request is gone, the receiver is
  // dropped as above.
  if (auto it = FindSorted(requests_, id->second); it != requests_.end()) {
    it->second->OnLoaderCreated(std::move(receiver));
  }
}

void ProxyingUrlLoaderFactory::OnLoaderForCorsPreflightCreated(
    const network::ResourceRequest& request,
    mojo::PendingReceiver<network::mojom::TrustedHeaderClient> receiver) {
  if (!web_request_) {
    return;
  }
  const uint64_t web_id = ++*request_id_counter_;
  // No entry in network_ids_: the header client arrives with this call, so nothing has to be
  // looked up later.
  InsertSorted(requests_, web_id,
               web_request_->CreatePreflightRequest(
                   this, web_id, frame_routing_id_, request));
  if (auto it = FindSorted(requests_, web_id); it != requests_.end()) {
    // A plain pointer, since the table may shift its entries if it changes during these calls. The
    // header client is attached first so that the stages start with it in place.
    ProxiedUrlRequest* preflight = it->second.get();
    preflight->OnLoaderCreated(std::move(receiver));
    preflight->Restart();
  }
}

// Usually ends the caller's own life, so a request must not touch its members afterwards. Unknown
// ids are ignored.
void ProxyingUrlLoaderFactory::DropRequest(int32_t network_request_id,
                                           uint64_t web_request_id) {
  if (auto it = FindSorted(network_ids_, network_request_id);
      it != network_ids_.end()) {
    network_ids_.erase(it);
  }
  if (auto it = FindSorted(requests_, web_request_id); it != requests_.end()) {
    requests_.erase(it);
  }
  DeleteIfIdle();
}

// Clients lose their pipes at once, but running requests stay and keep the factory until the last
// one is dropped.
void ProxyingUrlLoaderFactory::OnTargetFactoryDisconnected() {
  target_factory_.reset();
  client_receivers_.clear();
  DeleteIfIdle();
}

void ProxyingUrlLoaderFactory::OnClientPipeDisconnected(uint64_t id) {
  client_receivers_.erase(id);
  // With no client left no new load can arrive, so the target pipe is closed; otherwise the idle
  // check could not pass.
  if (client_receivers_.empty()) {
    target_factory_.reset();
  }
  DeleteIfIdle();
}

// Must be the last step of its callers, as no member may be used after the delete.
void ProxyingUrlLoaderFactory::DeleteIfIdle() {
  if (!target_factory_.is_bound() && requests_.empty() &&
      client_receivers_.empty()) {
    delete this;
  }
}

}  // namespace vireo
