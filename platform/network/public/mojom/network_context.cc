/*
 * Holds one context's network state and turns calls on it into work for the network thread. The
 * constructor builds the cookie store, caches, CORS context and the reference-counted
 * TransferContext that loads share; setters pass later changes on to that object. A loader factory
 * adjusts each request on the context's sequence, then posts it to the network thread, directly or
 * through the CORS loader. Lookups and certificate questions are answered on the context's
 * sequence, through weak pointers that go dead with the context. Destruction deletes the factories
 * first and posts the transfers' shutdown last.
 */
#include "platform/network/public/mojom/network_context.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/environment.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/platform_journal.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/host_mapping_rules.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/base/network_thread.h"
#include "platform/network/net/cookies/cookie_store.h"
#include "platform/network/net/cookies/sqlite_cookie_backend.h"
#include "platform/network/net/dns/host_resolver.h"
#include "platform/network/public/cpp/self_deleting_url_loader_factory.h"
#include "platform/network/services/cors/cors_url_loader.h"
#include "platform/network/services/curl_url_loader.h"
#include "platform/network/services/network_data_migration.h"
#include "platform/network/services/upload_body.h"
#include "platform/network/url/origin.h"

namespace network::mojom {
namespace {

constexpr char kHostRulesSwitch[] = "host-rules";

using network::CurlURLLoader;
using network::TakeUploadElements;
using network::TransferContext;

// Hands each load to the network thread with what the factory knows: who
// it serves, its observer (cloned for each load that brings none) and a
// header client per load; an untrusted factory's CORS-mode loads go
// through the CORS checks unless its page's web security is off. Lives
// on the context's sequence.
class CurlUrlLoaderFactory : public SelfDeletingURLLoaderFactory {
 public:
  // `params` is taken apart here: plain values are copied and the observer pipe is moved out, so
  // nothing of it is needed after construction. `live` belongs to the context and must outlive the
  // factory, because the destructor writes to it.
  CurlUrlLoaderFactory(mojo::PendingReceiver<URLLoaderFactory> receiver,
                       URLLoaderFactoryParamsPtr params,
                       scoped_refptr<TransferContext> context,
                       scoped_refptr<network::cors::CorsContext> cors,
                       std::set<URLLoaderFactory*>* live)
      : SelfDeletingURLLoaderFactory(std::move(receiver)),
        process_id_(params->process_id),
        is_trusted_(params->is_trusted),
        is_web_security_disabled_(params->is_web_security_disabled),
        site_for_cookies_(params->site_for_cookies),
        referrer_url_(params->referrer_url),
        opaque_initiator_(params->opaque_initiator),
        is_main_frame_navigation_(params->is_main_frame_navigation),
        observer_(std::move(params->url_loader_network_observer)),
        context_(std::move(context)),
        cors_(std::move(cors)),
        live_(live) {
    // Bound here because the factory itself calls the header client, on this sequence. The
    // observer is only handed on to loads, so it is never bound.
    if (params->header_client.is_valid()) {
      header_client_.Bind(std::move(params->header_client));
    }
    live_->insert(this);
  }
  // Runs both when the factory deletes itself and when the context deletes it, so the set never
  // holds a dangling pointer.
  ~CurlUrlLoaderFactory() override { live_->erase(this); }

  // Builds one self-contained `Params` on this sequence and moves it to the network thread, so the
  // load needs nothing of the factory afterwards. `request` is const, so the adjustments below go
  // into a copy. They come before the CORS check, so both kinds of load see the same adjusted
  // request.
  void CreateLoaderAndStart(mojo::PendingReceiver<URLLoader> loader,
                            int32_t request_id,
                            uint32_t options,
                            const ResourceRequest& request,
                            mojo::PendingRemote<URLLoaderClient> client,
                            int32_t /*traffic_annotation*/) override {
    CurlURLLoader::Params params;
    params.receiver = std::move(loader);
    params.client = std::move(client);
    params.request_id = request_id;
    params.options = options;
    params.request = request;
    if (request.request_body) {
      // The getters leave this thread as pending remotes; the body and its
      // bound getters stay.
      params.upload = TakeUploadElements(*request.request_body);
      // Clears only the copy's body, after the upload elements were taken from the caller's
      // request. From here on the load's body is `params.upload`.
      params.request.request_body = nullptr;
    }
    params.process_id = process_id_;
    params.is_trusted = is_trusted_;
    // Only the browser says which site a load is made for.
    if (is_main_frame_navigation_) {
      params.request.site_for_cookies = request.url;
      params.is_top_level_navigation = true;
    } else if (site_for_cookies_) {
      params.request.site_for_cookies = *site_for_cookies_;
    } else if (!is_trusted_) {
      params.request.site_for_cookies = GURL();
    }
    if (opaque_initiator_ && !is_trusted_) {
      // Overwrites whatever initiator the request named, so an untrusted factory made for an
      // opaque origin can't present a real one. "null" is how an opaque origin serializes.
      params.request.request_initiator = "null";
    }
    // A page names referrers of its own document only.
    if (referrer_url_ && !is_trusted_ && params.request.referrer.is_valid() &&
        (url::Origin::Create(params.request.referrer).opaque() ||
         url::Origin::Create(params.request.referrer).Serialize() !=
             url::Origin::Create(*referrer_url_).Serialize())) {
      params.request.referrer = *referrer_url_;
    }
    if (params.request.trusted_params &&
        params.request.trusted_params->url_loader_network_observer) {
      params.observer =
          std::move(params.request.trusted_params->url_loader_network_observer);
    } else {
      // Used when the request brings no observer of its own. Cloning leaves `observer_` in place
      // for the next load.
      params.observer = CloneObserver(&observer_);
    }
    if (header_client_) {
      // The header client gets the receiving end of a new pipe and the load keeps the sending end.
      // This has to happen before `params` is moved away below.
      header_client_->OnLoaderCreated(
          request_id, params.header_client.InitWithNewPipeAndPassReceiver());
    }
    params.context = context_;
    // Trusted factories and those with web security off skip the CORS loader even for requests it
    // would apply to. `Applies` sees the initiator as rewritten above.
    if (!is_trusted_ && !is_web_security_disabled_ &&
        network::cors::CorsURLLoader::Applies(params.request)) {
      StartCorsLoad(std::move(params));
      return;
    }
    net::NetworkThread::Get()->PostTask(
        FROM_HERE, base::BindOnce(&CurlURLLoader::Start, std::move(params)));
  }

 private:
  // Wraps the finished network parameters in those of the CORS loader, which also shares the
  // context's access list and preflight answers through `cors_`. Without a header client
  // `announce_preflight` stays null.
  void StartCorsLoad(CurlURLLoader::Params params) {
    network::cors::CorsURLLoader::Params cors_params;
    cors_params.network = std::move(params);
    cors_params.cors = cors_;
    if (header_client_) {
      // Asked from the network thread, told on this sequence; a factory
      // gone by then drops the pipe, and the preflight goes unasked.
      cors_params.announce_preflight = base::BindRepeating(
          [](scoped_refptr<base::SequencedTaskRunner> runner,
             base::WeakPtr<CurlUrlLoaderFactory> factory,
             const ResourceRequest& preflight,
             mojo::PendingReceiver<TrustedHeaderClient> header_client) {
            // The weak pointer is only carried on the network thread. It is resolved when the
            // posted task runs on the factory's own sequence, where the factory is also destroyed,
            // so the two can't overlap.
            runner->PostTask(
                FROM_HERE,
                base::BindOnce(&CurlUrlLoaderFactory::AnnouncePreflight,
                               factory, preflight, std::move(header_client)));
          },
          base::SequencedTaskRunner::GetCurrentDefault(),
          weak_factory_.GetWeakPtr());
    }
    net::NetworkThread::Get()->PostTask(
        FROM_HERE, base::BindOnce(&network::cors::CorsURLLoader::Start,
                                  std::move(cors_params)));
  }

  // Reached only through the task posted by the callback from `StartCorsLoad`, since
  // `header_client_` may be used on this sequence alone.
  void AnnouncePreflight(
      const ResourceRequest& preflight,
      mojo::PendingReceiver<TrustedHeaderClient> header_client) {
    if (header_client_) {
      header_client_->OnLoaderForCorsPreflightCreated(preflight,
                                                      std::move(header_client));
    }
  }

  const int32_t process_id_;
  const bool is_trusted_;
  const bool is_web_security_disabled_;
  const std::optional<GURL> site_for_cookies_;
  const std::optional<GURL> referrer_url_;
  const bool opaque_initiator_;
  const bool is_main_frame_navigation_;
  // Kept unbound: each load gets a clone of its own.
  mojo::PendingRemote<URLLoaderNetworkServiceObserver> observer_;
  mojo::Remote<TrustedURLLoaderHeaderClient> header_client_;
  const scoped_refptr<TransferContext> context_;
  const scoped_refptr<network::cors::CorsContext> cors_;
  // The context's `url_loader_factories_`, not owned. The context's destructor empties it before
  // its members go, so the pointer holds for the factory's whole life.
  std::set<URLLoaderFactory*>* const live_;
  // Declared last so that it is destroyed first: pending preflight announcements are cancelled
  // before any other member goes.
  base::WeakPtrFactory<CurlUrlLoaderFactory> weak_factory_{this};
};

}  // namespace

NetworkContextParams::NetworkContextParams() = default;
NetworkContextParams::~NetworkContextParams() = default;

// The order matters: proxy and TLS settings are settled first, files are moved next, and only then
// are the stores that use those folders made. `params_` is kept for `params()`, but the TLS client
// pipe is moved out of it on the way.
NetworkContext::NetworkContext(NetworkContextParamsPtr params)
    : params_(std::move(params)) {
  if (params_->initial_proxy_config) {
    proxy_config_ = *params_->initial_proxy_config;
  } else {
    std::unique_ptr<base::Environment> environment =
        base::Environment::Create();
    // The environment is read only when the embedder gave no configuration, and only now. Later
    // changes arrive through `UpdateProxyConfig`.
    proxy_config_ = net::ProxyConfig::FromEnvironment(environment.get());
  }
  if (params_->initial_ssl_config) {
    ssl_config_ = *params_->initial_ssl_config;
  }
  if (params_->ssl_config_client_receiver.is_valid()) {
    ssl_config_client_receiver_.Bind(
        std::move(params_->ssl_config_client_receiver));
  }
  if (params_->file_paths) {
    // Before any load could open the files.
    base::ScopedAllowBlocking allow_blocking;
    MigrateNetworkData(*params_->file_paths);
  }
  // Made after the migration, so the backend finds the database already in `data_directory`. Both
  // a folder and a database name are needed; if either is missing, the cookie store gets a null
  // backend.
  std::unique_ptr<net::CookieStore::PersistentBackend> cookie_backend;
  if (params_->file_paths && !params_->file_paths->data_directory.empty() &&
      !params_->file_paths->cookie_database_name.empty()) {
    cookie_backend = std::make_unique<net::SqliteCookieBackend>(
        params_->file_paths->data_directory.Append(
            params_->file_paths->cookie_database_name),
        params_->enable_encrypted_cookies);
  }
  cookie_store_ =
      base::MakeRefCounted<net::CookieStore>(std::move(cookie_backend));
  // The cookie manager and the transfers work on the same store, so a cookie set through one is
  // seen by the other.
  cookie_manager_.SetStore(cookie_store_);
  // A snapshot of the settings at creation. Changing `params_` afterwards doesn't reach the loads,
  // which is why the setters below also call the transfer context.
  TransferContext::Settings settings;
  settings.user_agent = params_->user_agent;
  settings.accept_language = params_->accept_language;
  settings.enable_brotli = params_->enable_brotli;
  settings.enable_zstd = params_->enable_zstd;
  settings.enable_referrers = params_->enable_referrers;
  settings.http_cache_enabled = params_->http_cache_enabled;
  settings.proxy_config = proxy_config_;
  settings.ssl_config = ssl_config_;
  transfer_context_ = base::MakeRefCounted<TransferContext>(settings);
  transfer_context_->SetCookieStore(cookie_store_);
  // On disk in the context's cache folder; in memory for a context kept
  // there.
  http_cache_ = base::MakeRefCounted<net::HttpCache>(
      params_->file_paths ? params_->file_paths->http_cache_directory
                          : base::FilePath(),
      params_->http_cache_max_size);
  transfer_context_->SetHttpCache(http_cache_);
  shared_dictionary_store_ = base::MakeRefCounted<net::SharedDictionaryStore>(
      params_->file_paths ? params_->file_paths->shared_dictionary_directory
                          : base::FilePath());
  transfer_context_->SetSharedDictionaryStore(shared_dictionary_store_);
  // The list is filled completely before it is moved into the CORS context, which the factories
  // then share by reference count. A context without patterns gets an empty list.
  network::cors::OriginAccessList origin_access_list;
  for (const CorsOriginAccessPatterns& patterns :
       params_->cors_origin_access_list) {
    origin_access_list.SetForOrigin(patterns.source_origin,
                                    patterns.allow_patterns,
                                    patterns.block_patterns);
  }
  cors_context_ = base::MakeRefCounted<network::cors::CorsContext>(
      std::move(origin_access_list));
}

// The factories go first, so no new load can be started through them while the rest is taken down.
// They hold a raw pointer to `url_loader_factories_`, which must still exist at that point.
NetworkContext::~NetworkContext() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Each factory takes itself out of the set as it goes.
  while (!url_loader_factories_.empty()) {
    // The loop takes `begin()` afresh each time because the deletion erases that very element and
    // would invalidate a kept iterator.
    delete *url_loader_factories_.begin();
  }
  cookie_store_->CloseBackend();
  // A log still running, or still making its file, is finished whole.
  if (scoped_refptr<network::NetLogExporter> log =
          transfer_context_->net_log()) {
    log->Stop(base::Value::Dict());
  }
  // Its loads end with it, as they would with the service's process.
  net::NetworkThread::Get()->PostTask(
      FROM_HERE, base::BindOnce(&TransferContext::Shutdown, transfer_context_));
}

// Both copies are written: `params_` so that `params()` reports the current value, the transfer
// context so that later loads send it.
void NetworkContext::SetUserAgent(const std::string& user_agent) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  params_->user_agent = user_agent;
  transfer_context_->SetUserAgent(user_agent);
}

void NetworkContext::SetAcceptLanguage(const std::string& accept_language) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  params_->accept_language = accept_language;
  transfer_context_->SetAcceptLanguage(accept_language);
}

// There are two caches: that of `host_resolver_`, which exists only after the first `ResolveHost`,
// and that of the loads. The first is cleared here at once, the second on the network thread, and
// the reply then brings `done` back to this sequence.
void NetworkContext::ClearHostCache(base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (host_resolver_) {
    host_resolver_->ClearCache();
  }
  // The loads' resolver lives on the network thread.
  net::NetworkThread::Get()->task_runner()->PostTaskAndReply(
      FROM_HERE,
      base::BindOnce(
          [](scoped_refptr<TransferContext> context) {
            context->GetHostResolver()->ClearCache();
          },
          transfer_context_),
      std::move(done));
}

void NetworkContext::SetNetworkConditions(
    const base::UnguessableToken& /*profile*/,
    const std::optional<network::TransferContext::Conditions>& conditions) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // No conditions means default ones, which replace any set earlier, so passing none lifts the
  // throttling.
  const TransferContext::Conditions applied =
      conditions.value_or(TransferContext::Conditions());
  transfer_context_->SetConditions(applied);
  // Latency is written in microseconds, so 100 ms appears as 100000.
  base::PlatformJournal::Record(
      std::string("network.SetNetworkConditions(") +
      (applied.offline ? "offline" : "online") + ", " +
      base::NumberToString(applied.latency.InMicroseconds()) + ", " +
      base::NumberToString(applied.download_throughput) + ", " +
      base::NumberToString(applied.upload_throughput) + ")");
}

void NetworkContext::CloseAllConnections(base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  net::NetworkThread::Get()->task_runner()->PostTaskAndReply(
      FROM_HERE,
      base::BindOnce(&TransferContext::CloseAllConnections, transfer_context_),
      std::move(done));
}

void NetworkContext::PreconnectSockets(uint32_t count, const GURL& url) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  base::PlatformJournal::Record("network.PreconnectSockets(" + url.spec() +
                                ", " + base::NumberToString(count) + ")");
  // The proxy is resolved here because `proxy_config_` belongs to this sequence. A socket opened
  // straight to the host would be no use to a transfer that goes through a proxy, so such a URL
  // ends here.
  net::ProxyInfo proxy_info;
  if (!url.is_valid() || !(url.SchemeIs("http") || url.SchemeIs("https")) ||
      (proxy_config_.Resolve(url, &proxy_info) && !proxy_info.is_direct())) {
    return;
  }
  // As the loaders name the host and port they connect to.
  std::string host = url.host();
  // Strips the brackets of an IPv6 literal: "[::1]" has 5 characters, so `substr(1, 3)` leaves
  // "::1". The size check keeps `front()` and `back()` off an empty host.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  int port = url.SchemeIs("https") ? 443 : 80;
  if (!url.port().empty()) {
    base::StringToInt(url.port(), &port);
  }
  net::NetworkThread::Get()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](scoped_refptr<TransferContext> context, std::string host, int port,
             uint32_t count) {
            // Shutdown is checked here and again when the resolution answers, since the context
            // may be shut down while the name is being resolved.
            if (context->is_shut_down()) {
              return;
            }
            context->GetHostResolver()->Resolve(
                host, static_cast<uint16_t>(port), ResolveHostParameters(),
                base::BindOnce(
                    [](scoped_refptr<TransferContext> context, std::string key,
                       uint32_t count, const net::HostResolveResult& result) {
                      if (result.error != net::OK || result.endpoints.empty() ||
                          context->is_shut_down()) {
                        return;
                      }
                      // Sockets are filed under host and port, such as "a.example:443", and all go
                      // to the first resolved endpoint. A failed or empty resolution opens none.
                      context->preconnected_sockets()->Open(
                          key, result.endpoints.front(),
                          static_cast<int>(count));
                    },
                    context, host + ":" + base::NumberToString(port), count));
          },
          transfer_context_, host, port, count));
}

scoped_refptr<network::NetLogExporter> NetworkContext::CreateNetLogExporter() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto exporter = base::MakeRefCounted<network::NetLogExporter>();
  // The exporter is shared by the caller and the transfer context. That second reference lets the
  // context's destructor find the log and stop it even if the caller has let go.
  transfer_context_->SetNetLog(exporter);
  return exporter;
}

void NetworkContext::ClearHttpAuthCache(base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The credentials are dropped before this call returns. `done` is still posted, so it never runs
  // inside the caller's own stack.
  transfer_context_->ClearCredentials();
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                           std::move(done));
}

void NetworkContext::ComputeHttpCacheSize(
    ComputeHttpCacheSizeCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // After the loads that went before it.
  net::NetworkThread::Get()->task_runner()->PostTaskAndReplyWithResult(
      FROM_HERE, base::BindOnce(&net::HttpCache::ComputeSize, http_cache_),
      base::BindOnce([](ComputeHttpCacheSizeCallback callback,
                        int64_t size) { std::move(callback).Run(false, size); },
                     std::move(callback)));
}

void NetworkContext::ClearHttpCache(net::HttpCache::UrlMatcher filter,
                                    base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  base::PlatformJournal::Record(std::string("network.ClearHttpCache(") +
                                (filter ? "filtered" : "all") + ")");
  // A null `filter` selects the full clear. The filter is moved only in the branch that uses it,
  // and the bound `http_cache_` reference keeps the cache alive until the task has run.
  net::NetworkThread::Get()->task_runner()->PostTaskAndReply(
      FROM_HERE,
      filter ? base::BindOnce(&net::HttpCache::ClearMatching, http_cache_,
                              std::move(filter))
             : base::BindOnce(&net::HttpCache::Clear, http_cache_),
      std::move(done));
}

void NetworkContext::GetSharedDictionaryUsageInfo(
    SharedDictionaryUsageCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // `GetUsageInfo` runs now, while the task is being bound; only the answer waits. The callback
  // therefore gets the state at the time of the call, even if the dictionaries are cleared before
  // the task runs. `GetSharedDictionaryInfo` works the same way.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback),
                                shared_dictionary_store_->GetUsageInfo()));
}

void NetworkContext::GetSharedDictionaryInfo(
    const net::SharedDictionaryIsolationKey& key,
    SharedDictionaryInfoCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback),
                                shared_dictionary_store_->GetInfo(key)));
}

void NetworkContext::ClearSharedDictionaryCache(
    base::Time begin,
    base::Time end,
    net::SharedDictionaryStore::UrlMatcher filter,
    base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  base::PlatformJournal::Record(
      std::string("network.ClearSharedDictionaryCache(") +
      (filter ? "filtered" : "all") + ")");
  // The dictionaries are gone before `done` is posted, so whoever waits for it can rely on the
  // clearing.
  shared_dictionary_store_->Clear(begin, end, filter);
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                           std::move(done));
}

void NetworkContext::ClearSharedDictionaryCacheForIsolationKey(
    const net::SharedDictionaryIsolationKey& key,
    base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  shared_dictionary_store_->ClearForIsolationKey(key);
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                           std::move(done));
}

namespace {

// Runs its reply once: with the answer, or with the default error when it
// goes unrun (the client went, or dropped the question).
class VerifyReplyOnce {
 public:
  VerifyReplyOnce(network::TransferContext::VerifyReply reply,
                  int32_t default_error)
      : reply_(std::move(reply)), default_error_(default_error) {}
  VerifyReplyOnce(const VerifyReplyOnce&) = delete;
  VerifyReplyOnce& operator=(const VerifyReplyOnce&) = delete;
  // Covers every path on which nobody answered, such as a callback dropped unrun with its pipe.
  // Without it the load waiting for the verdict would never hear one.
  ~VerifyReplyOnce() {
    if (reply_) {
      std::move(reply_).Run(default_error_);
    }
  }
  // Running a moved `OnceCallback` leaves `reply_` null, so a second `Run` and the destructor both
  // find nothing to do.
  void Run(int32_t error) {
    if (reply_) {
      std::move(reply_).Run(error);
    }
  }

 private:
  network::TransferContext::VerifyReply reply_;
  const int32_t default_error_;
};

}  // namespace

void NetworkContext::SetCertVerifierClient(
    mojo::PendingRemote<CertVerifierClient> client) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The old client goes with its pipe; what it still had to answer gets
  // the default.
  cert_verifier_client_.reset();
  if (!client.is_valid()) {
    // With no client the verifier and its task runner are both cleared, which leaves verdicts to
    // the network service.
    transfer_context_->SetVerifier({}, nullptr);
    return;
  }
  cert_verifier_client_.Bind(std::move(client));
  // The runner goes along with the callback because the weak pointer and `cert_verifier_client_`
  // may be used only on this sequence, while transfers run on the network thread.
  transfer_context_->SetVerifier(
      base::BindRepeating(&NetworkContext::VerifyWithClient,
                          weak_factory_.GetWeakPtr()),
      base::SequencedTaskRunner::GetCurrentDefault());
}

// Wraps the reply twice. The inner callback journals the host, the default and the final error
// before passing the error on; `VerifyReplyOnce` around it sees that this happens exactly once.
// For a default of -202 that the client turns into 0, the journal reads
// "network.cert-verify(a.example,-202,0)".
void NetworkContext::VerifyWithClient(
    const network::TransferContext::Verification& request,
    network::TransferContext::VerifyReply reply) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto once = std::make_unique<VerifyReplyOnce>(
      base::BindOnce(
          [](std::string host, int32_t default_error,
             network::TransferContext::VerifyReply reply, int32_t error) {
            base::PlatformJournal::Record("network.cert-verify(" + host + "," +
                                          base::NumberToString(default_error) +
                                          "," + base::NumberToString(error) +
                                          ")");
            std::move(reply).Run(error);
          },
          request.host, request.default_error, std::move(reply)),
      request.default_error);
  if (!cert_verifier_client_.is_bound()) {
    return;  // `once` answers the default as it goes.
  }
  // Ownership of `once` moves into the reply callback. If the client answers, its error is used;
  // if the callback is destroyed unrun, so is `once`, and the default goes out.
  cert_verifier_client_->Verify(
      request.default_error, request.default_result, request.certificate,
      request.host,
      base::BindOnce(
          [](std::unique_ptr<VerifyReplyOnce> once, int32_t error,
             const net::CertVerifyResult& /*result*/) { once->Run(error); },
          std::move(once)));
}

void NetworkContext::CreateURLLoaderFactory(
    mojo::PendingReceiver<URLLoaderFactory> receiver,
    URLLoaderFactoryParamsPtr params) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The record is filled before `params` is moved into the factory, because the pipes can be
  // tested for validity only while they are still here.
  URLLoaderFactoryParamsRecord record;
  record.process_id = params->process_id;
  record.is_trusted = params->is_trusted;
  record.disable_opaque_response_blocking =
      params->disable_opaque_response_blocking;
  record.is_web_security_disabled = params->is_web_security_disabled;
  record.has_header_client = params->header_client.is_valid();
  record.has_url_loader_network_observer =
      params->url_loader_network_observer.is_valid();
  factory_params_.push_back(record);
  // No owner is kept here: the factory enters itself in `url_loader_factories_` and deletes itself
  // when its pipes close, or is deleted by the context's destructor.
  new CurlUrlLoaderFactory(std::move(receiver), std::move(params),
                           transfer_context_, cors_context_,
                           &url_loader_factories_);
}

void NetworkContext::CreateHostResolver(
    bool has_config,
    mojo::ScopedMessagePipeHandle receiver) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  host_resolver_configs_.push_back(has_config);
  // Every such pipe is served by this object's `ResolveHost`, so they all share one
  // `host_resolver_` with its cache, mapping rules and secure DNS setting.
  host_resolvers_.Add(this,
                      mojo::PendingReceiver<HostResolver>(std::move(receiver)));
}

void NetworkContext::ResolveHost(
    const std::string& host,
    uint16_t port,
    ResolveHostParametersPtr parameters,
    mojo::PendingRemote<ResolveHostClient> client) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The resolver is made on the first lookup, and the switch is read only then, so a later change
  // to the command line has no effect on it.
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
    // Applies a setting that may have come before the resolver existed; `SetSecureDnsOnly` updates
    // it directly from then on.
    host_resolver_->SetSecureDnsOnly(secure_dns_only_);
  }
  base::PlatformJournal::Record("network.ResolveHost(" + host + ")");
  // Ids come from one counter for both client maps: a host lookup may get 1 and the next proxy
  // lookup 2. The client is stored before `Resolve` is called, so the callback finds it however
  // soon it runs.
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
            // The client leaves the map before it is answered, so each is answered at most once
            // and nothing here touches the map after the reply. The pipe closes when `remote` goes
            // out of scope.
            std::unique_ptr<mojo::Remote<ResolveHostClient>> remote =
                std::move(it->second);
            context->resolve_clients_.erase(it);
            ResolveErrorInfo error;
            error.error = result.error;
            // Stays unset on failure, so the client can tell a failed lookup from a successful one
            // without addresses.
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
  // Starts out as a failure, with no answer and the mandatory-proxy error; only a successful
  // `Resolve` replaces both. The result is fixed here, so a configuration change before the posted
  // reply doesn't alter it.
  std::optional<net::ProxyInfo> answer;
  int error = net::ERR_MANDATORY_PROXY_CONFIGURATION_FAILED;
  if (proxy_config_.Resolve(url, &info)) {
    answer = info;
    error = net::OK;
  }
  base::PlatformJournal::Record("network.LookUpProxyForURL(" + url.spec() +
                                " -> " + (answer ? info.ToPacString() : "") +
                                ")");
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
  // Two copies are kept in step: this one serves proxy lookups and preconnects, the transfer
  // context's serves the loads. Updating only one would let a lookup name a different proxy than
  // the loads use.
  proxy_config_ = config;
  transfer_context_->SetProxyConfig(config);
}

void NetworkContext::ReloadProxyConfig(base::OnceClosure done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Updates apply as they arrive, so every earlier one is in place already.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                           std::move(done));
}

void NetworkContext::SetSecureDnsOnly(bool secure_only) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Remembered for a resolver that `ResolveHost` has yet to make. The loads' resolver and an
  // existing `host_resolver_` are told directly.
  secure_dns_only_ = secure_only;
  transfer_context_->SetSecureDnsOnly(secure_only);
  if (host_resolver_) {
    host_resolver_->SetSecureDnsOnly(secure_only);
  }
}

void NetworkContext::OnSSLConfigUpdated(SSLConfigPtr config) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // `config` must not be null. Its contents are moved into `ssl_config_`, and the transfer context
  // is given the settings from there.
  ssl_config_ = std::move(*config);
  transfer_context_->SetSSLConfig(ssl_config_);
}

void NetworkContext::SetAllowedAuthSchemes(
    const std::vector<std::string>& schemes) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Collects libcurl's authentication bits in the type libcurl uses for them. {"basic", "ntlm"}
  // gives 1 | 8 = 9. Names are matched exactly in lower case, unknown ones add nothing, repeats
  // change nothing, and an empty list gives 0, which replaces the earlier mask like any other
  // value.
  unsigned long mask = 0;  // NOLINT(runtime/int)
  for (const std::string& scheme : schemes) {
    if (scheme == "basic") {
      mask |= CURLAUTH_BASIC;
    } else if (scheme == "digest") {
      mask |= CURLAUTH_DIGEST;
    } else if (scheme == "ntlm") {
      mask |= CURLAUTH_NTLM;
    } else if (scheme == "negotiate") {
      mask |= CURLAUTH_NEGOTIATE;
    }
  }
  transfer_context_->SetAllowedAuthSchemes(mask);
}

}  // namespace network::mojom
