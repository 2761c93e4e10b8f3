#include "platform/network/public/mojom/network_context.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/environment.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/thread_pool.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/host_mapping_rules.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/dns/host_resolver.h"
#include "platform/network/public/cpp/self_deleting_url_loader_factory.h"

namespace network::mojom {
namespace {

constexpr char kHostRulesSwitch[] = "host-rules";

// What a worker brings back from one transfer.
struct TransferResult {
  int error = net::OK;
  std::string raw_headers;
  std::string body;
};

size_t CollectBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Keeps only the last response head: informational heads come first.
size_t CollectHeader(char* data, size_t size, size_t count, void* out) {
  std::string_view line(data, size * count);
  auto* raw = static_cast<std::string*>(out);
  if (line.starts_with("HTTP/")) {
    raw->clear();
  }
  if (line != "\r\n") {
    raw->append(line);
  }
  return size * count;
}

int NetErrorFromCurl(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return net::OK;
    case CURLE_COULDNT_RESOLVE_HOST:
      return net::ERR_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return net::ERR_CONNECTION_REFUSED;
    default:
      return net::ERR_FAILED;
  }
}

// Runs on a worker that may block.
TransferResult Transfer(ResourceRequest request) {
  static std::once_flag curl_initialized;
  std::call_once(curl_initialized, [] { curl_global_init(CURL_GLOBAL_ALL); });
  TransferResult result;
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = net::ERR_INSUFFICIENT_RESOURCES;
    return result;
  }
  curl_slist* headers = nullptr;
  for (const auto& header : request.headers.GetHeaderVector()) {
    headers =
        curl_slist_append(headers, (header.key + ": " + header.value).c_str());
  }
  curl_easy_setopt(curl, CURLOPT_URL, request.url.spec().c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  std::string upload;
  if (request.request_body) {
    for (const DataElement& element : request.request_body->elements()) {
      if (element.Is<DataElementBytes>()) {
        upload.append(element.bytes().begin(), element.bytes().end());
      }
    }
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, upload.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(upload.size()));
    if (request.method != "POST") {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CollectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.raw_headers);
  result.error = NetErrorFromCurl(curl_easy_perform(curl));
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

URLResponseHeadPtr MakeHead(const std::string& raw_headers) {
  auto head = std::make_unique<URLResponseHead>();
  head->headers = base::MakeRefCounted<net::HttpResponseHeaders>(raw_headers);
  size_t iter = 0;
  std::string name;
  std::string value;
  while (head->headers->EnumerateHeaderLines(&iter, &name, &value)) {
    if (base::EqualsCaseInsensitiveASCII(name, "content-type")) {
      head->mime_type = base::ToLowerASCII(base::TrimWhitespaceASCII(
          value.substr(0, value.find(';')), base::TRIM_ALL));
    } else if (base::EqualsCaseInsensitiveASCII(name, "content-length")) {
      int64_t length = -1;
      if (base::StringToInt64(value, &length)) {
        head->content_length = length;
      }
    }
  }
  return head;
}

// One http(s) load, owned by its loader pipe: the transfer runs on a
// worker, and the client hears of it in tasks of its own.
class CurlUrlLoader : public URLLoader {
 public:
  static void Start(mojo::PendingReceiver<URLLoader> receiver,
                    const ResourceRequest& request,
                    mojo::PendingRemote<URLLoaderClient> client) {
    auto* loader = new CurlUrlLoader(std::move(receiver), std::move(client));
    loader->Begin(request);
  }

  // URLLoader: the transfer follows no redirect of its own, so there is
  // nothing to follow; priorities do not change a running transfer.
  void FollowRedirect(const std::vector<std::string>& /*removed_headers*/,
                      const net::HttpRequestHeaders& /*modified_headers*/,
                      const net::HttpRequestHeaders& /*modified_cors_exempt*/,
                      const std::optional<GURL>& /*new_url*/) override {}
  void SetPriority(int32_t /*priority*/, int32_t /*intra_priority*/) override {}

 private:
  CurlUrlLoader(mojo::PendingReceiver<URLLoader> receiver,
                mojo::PendingRemote<URLLoaderClient> client)
      : receiver_(this, std::move(receiver)), client_(std::move(client)) {
    // The requester dropping the load ends it; the transfer's answer then
    // finds no loader.
    receiver_.set_disconnect_handler(
        base::BindOnce([](CurlUrlLoader* self) { delete self; }, this));
  }

  void Begin(const ResourceRequest& request) {
    if (!request.url.is_valid() ||
        !(request.url.SchemeIs("http") || request.url.SchemeIs("https"))) {
      PostCompletion(URLLoaderCompletionStatus(request.url.is_valid()
                                                   ? net::ERR_UNKNOWN_URL_SCHEME
                                                   : net::ERR_FAILED));
      return;
    }
    base::ThreadPool::PostTaskAndReplyWithResult(
        FROM_HERE, {base::MayBlock()}, base::BindOnce(&Transfer, request),
        base::BindOnce(&CurlUrlLoader::OnTransferDone,
                       weak_factory_.GetWeakPtr()));
  }

  void PostCompletion(URLLoaderCompletionStatus status) {
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&CurlUrlLoader::Complete,
                                  weak_factory_.GetWeakPtr(), status));
  }

  void Complete(URLLoaderCompletionStatus status) {
    status.completion_time = base::TimeTicks::Now();
    client_->OnComplete(status);
    delete this;
  }

  void OnTransferDone(TransferResult result) {
    if (result.error != net::OK) {
      Complete(URLLoaderCompletionStatus(result.error));
      return;
    }
    mojo::ScopedDataPipeProducerHandle producer;
    mojo::ScopedDataPipeConsumerHandle consumer;
    // The body is whole in memory already: the pipe holds all of it.
    mojo::MojoCreateDataPipeOptions options;
    options.capacity_num_bytes =
        static_cast<uint32_t>(std::min<size_t>(UINT32_MAX, result.body.size()));
    if (mojo::CreateDataPipe(&options, producer, consumer) !=
        mojo::MOJO_RESULT_OK) {
      Complete(URLLoaderCompletionStatus(net::ERR_INSUFFICIENT_RESOURCES));
      return;
    }
    size_t written = result.body.size();
    if (written > 0 && producer.WriteData(result.body.data(), &written) !=
                           mojo::MOJO_RESULT_OK) {
      Complete(URLLoaderCompletionStatus(net::ERR_FAILED));
      return;
    }
    producer.reset();
    URLLoaderCompletionStatus status;
    status.encoded_body_length = static_cast<int64_t>(result.body.size());
    status.decoded_body_length = status.encoded_body_length;
    status.encoded_data_length =
        static_cast<int64_t>(result.raw_headers.size() + result.body.size());
    client_->OnReceiveResponse(MakeHead(result.raw_headers),
                               std::move(consumer));
    PostCompletion(status);
  }

  mojo::Receiver<URLLoader> receiver_;
  mojo::Remote<URLLoaderClient> client_;
  base::WeakPtrFactory<CurlUrlLoader> weak_factory_{this};
};

class CurlUrlLoaderFactory : public SelfDeletingURLLoaderFactory {
 public:
  CurlUrlLoaderFactory(mojo::PendingReceiver<URLLoaderFactory> receiver,
                       std::set<URLLoaderFactory*>* live)
      : SelfDeletingURLLoaderFactory(std::move(receiver)), live_(live) {
    live_->insert(this);
  }
  ~CurlUrlLoaderFactory() override { live_->erase(this); }

  void CreateLoaderAndStart(mojo::PendingReceiver<URLLoader> loader,
                            int32_t /*request_id*/,
                            uint32_t /*options*/,
                            const ResourceRequest& request,
                            mojo::PendingRemote<URLLoaderClient> client,
                            int32_t /*traffic_annotation*/) override {
    CurlUrlLoader::Start(std::move(loader), request, std::move(client));
  }

 private:
  std::set<URLLoaderFactory*>* const live_;
};

}  // namespace

NetworkContextParams::NetworkContextParams() = default;
NetworkContextParams::~NetworkContextParams() = default;

NetworkContext::NetworkContext(NetworkContextParamsPtr params)
    : params_(std::move(params)) {
  if (params_->initial_proxy_config) {
    proxy_config_ = *params_->initial_proxy_config;
  } else {
    std::unique_ptr<base::Environment> environment =
        base::Environment::Create();
    proxy_config_ = net::ProxyConfig::FromEnvironment(environment.get());
  }
  if (params_->initial_ssl_config) {
    ssl_config_ = *params_->initial_ssl_config;
  }
  if (params_->ssl_config_client_receiver.is_valid()) {
    ssl_config_client_receiver_.Bind(
        std::move(params_->ssl_config_client_receiver));
  }
}

NetworkContext::~NetworkContext() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Each factory takes itself out of the set as it goes.
  while (!url_loader_factories_.empty()) {
    delete *url_loader_factories_.begin();
  }
}

void NetworkContext::CreateURLLoaderFactory(
    mojo::PendingReceiver<URLLoaderFactory> receiver,
    URLLoaderFactoryParamsPtr params) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  factory_params_.push_back(*params);
  new CurlUrlLoaderFactory(std::move(receiver), &url_loader_factories_);
}

void NetworkContext::CreateHostResolver(
    bool has_config,
    mojo::ScopedMessagePipeHandle receiver) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  host_resolver_configs_.push_back(has_config);
  host_resolvers_.push_back(std::move(receiver));
}

void NetworkContext::ResolveHost(
    const std::string& host,
    uint16_t port,
    ResolveHostParametersPtr parameters,
    mojo::PendingRemote<ResolveHostClient> client) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!host_resolver_) {
    host_resolver_ =
        std::make_unique<net::HostResolver>(net::HostResolver::Options());
    // The network layer reads the switch itself, as a separate service
    // would from its own command line.
    if (base::CommandLine::InitializedForCurrentProcess()) {
      net::HostMappingRules rules;
      rules.SetRulesFromString(
          base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
              kHostRulesSwitch));
      host_resolver_->SetHostMappingRules(rules);
    }
    host_resolver_->SetSecureDnsOnly(secure_dns_only_);
  }
  const uint64_t id = next_client_id_++;
  resolve_clients_.emplace(
      id, std::make_unique<mojo::Remote<ResolveHostClient>>(std::move(client)));
  host_resolver_->Resolve(
      host, port, parameters ? *parameters : ResolveHostParameters(),
      base::BindOnce(
          [](base::WeakPtr<NetworkContext> context, uint64_t id,
             const net::HostResolveResult& result) {
            if (!context)
              return;
            auto it = context->resolve_clients_.find(id);
            if (it == context->resolve_clients_.end())
              return;
            std::unique_ptr<mojo::Remote<ResolveHostClient>> remote =
                std::move(it->second);
            context->resolve_clients_.erase(it);
            ResolveErrorInfo error;
            error.error = result.error;
            std::optional<std::vector<net::IPEndPoint>> addresses;
            if (result.error == net::OK)
              addresses = result.endpoints;
            if (remote->is_connected())
              (*remote)->OnComplete(result.error, error, addresses,
                                    result.aliases);
          },
          weak_factory_.GetWeakPtr(), id));
}

void NetworkContext::LookUpProxyForURL(
    const GURL& url,
    mojo::PendingRemote<ProxyLookupClient> client) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  const uint64_t id = next_client_id_++;
  proxy_clients_.emplace(
      id, std::make_unique<mojo::Remote<ProxyLookupClient>>(std::move(client)));
  net::ProxyInfo info;
  std::optional<net::ProxyInfo> answer;
  int error = net::ERR_MANDATORY_PROXY_CONFIGURATION_FAILED;
  if (proxy_config_.Resolve(url, &info)) {
    answer = info;
    error = net::OK;
  }
  // Answered later, as a lookup by a separate service would be.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<NetworkContext> context, uint64_t id,
                        int error, std::optional<net::ProxyInfo> answer) {
                       if (!context)
                         return;
                       auto it = context->proxy_clients_.find(id);
                       if (it == context->proxy_clients_.end())
                         return;
                       std::unique_ptr<mojo::Remote<ProxyLookupClient>> remote =
                           std::move(it->second);
                       context->proxy_clients_.erase(it);
                       if (remote->is_connected())
                         (*remote)->OnProxyLookupComplete(error, answer);
                     },
                     weak_factory_.GetWeakPtr(), id, error, std::move(answer)));
}

void NetworkContext::UpdateProxyConfig(const net::ProxyConfig& config) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  proxy_config_ = config;
}

void NetworkContext::ReloadProxyConfig(base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Updates apply as they arrive, so every earlier one is in place already.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                           std::move(done));
}

void NetworkContext::SetSecureDnsOnly(bool secure_only) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  secure_dns_only_ = secure_only;
  if (host_resolver_) {
    host_resolver_->SetSecureDnsOnly(secure_only);
  }
}

void NetworkContext::OnSSLConfigUpdated(SSLConfigPtr config) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  ssl_config_ = std::move(*config);
}

}  // namespace network::mojom
