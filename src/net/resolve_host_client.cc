/*
 * Sends one host lookup over a pipe to a network context or a given resolver and hands the answer
 * to a callback. Starting binds the pipe and makes the object hold a reference to itself; the
 * answer, or the pipe closing without one, releases that reference and runs the callback. Each
 * object therefore serves a single lookup.
 */
#include "src/net/resolve_host_client.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/mojom/network_context.h"
#include "src/browser/app_browser_process.h"
#include "src/browser/system_network_manager.h"

namespace vireo {

namespace {

network::mojom::NetworkContext* g_system_context_for_testing = nullptr;

}  // namespace

void SetSystemNetworkContextForTesting(
    network::mojom::NetworkContext* context) {
  g_system_context_for_testing = context;
}

// A given browser context wins even while a testing context is set. Without either, the browser
// process and its network manager must already exist, or the CHECK ends the process.
network::mojom::NetworkContext* NetworkContextForLookups(
    content::BrowserContext* context) {
  if (context) {
    return context->GetDefaultStoragePartition()->GetNetworkContext();
  }
  if (g_system_context_for_testing) {
    return g_system_context_for_testing;
  }
  AppBrowserProcess* process = AppBrowserProcess::Get();
  CHECK(process && process->system_network_manager());
  return process->system_network_manager()->GetNetworkContext();
}

ResolveHostClient::ResolveHostClient(
    content::BrowserContext* context,
    std::string host,
    network::mojom::ResolveHostParametersPtr parameters,
    Callback callback)
    : context_(context),
      host_(std::move(host)),
      parameters_(std::move(parameters)),
      callback_(std::move(callback)) {}

ResolveHostClient::~ResolveHostClient() = default;

void ResolveHostClient::Start() {
  StartWith(NetworkContextForLookups(context_));
}

void ResolveHostClient::StartWith(network::mojom::HostResolver* resolver) {
  CHECK(resolver);
  mojo::PendingRemote<network::mojom::ResolveHostClient> remote =
      receiver_.BindNewPipeAndPassRemote();
  // A pipe that closes unanswered answers as an aborted lookup.
  receiver_.set_disconnect_handler(base::BindOnce(
      &ResolveHostClient::OnComplete, base::Unretained(this), net::ERR_FAILED,
      network::mojom::ResolveErrorInfo{net::ERR_FAILED}, std::nullopt,
      std::vector<std::string>()));
  self_ = this;
  // The resolver gets a copy, so `parameters_` stays intact; null parameters are passed on as
  // null.
  network::mojom::ResolveHostParametersPtr parameters =
      parameters_ ? std::make_unique<network::mojom::ResolveHostParameters>(
                        *parameters_)
                  : nullptr;
  resolver->ResolveHost(host_, 0, std::move(parameters), std::move(remote));
}

void ResolveHostClient::OnComplete(
    int32_t /*result*/,
    const network::mojom::ResolveErrorInfo& resolve_error_info,
    const std::optional<std::vector<net::IPEndPoint>>& resolved_addresses,
    const std::vector<std::string>& /*dns_aliases*/) {
  // The reference moves to a local so that the object survives to the end of this method, even if
  // the callback drops the last outside one.
  scoped_refptr<ResolveHostClient> keep_alive = std::move(self_);
  // Closing the pipe first also drops the disconnect handler, so no second answer can reach the
  // callback that is consumed below.
  receiver_.reset();
  CHECK(callback_);
  // The callback gets the error from `resolve_error_info`; the separate `result` is ignored.
  std::move(callback_).Run(static_cast<int64_t>(resolve_error_info.error),
                           resolved_addresses);
}

}  // namespace vireo
