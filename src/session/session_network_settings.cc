#include "src/session/session_network_settings.h"

#include <v8.h>

#include <memory>
#include <optional>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/gin/arguments.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/public/mojom/network_context.h"
#include "src/bridge/pending_promise.h"
#include "src/browser/app_browser_context.h"
#include "src/net/resolve_host_client.h"
#include "src/session/resolve_host_options.h"

namespace vireo {
namespace {

network::mojom::NetworkContext* NetworkContextOf(AppBrowserContext* context) {
  return context->GetDefaultStoragePartition()->GetNetworkContext();
}

base::OnceClosure ResolveWhenDone(PendingPromise promise) {
  return base::BindOnce(
      [](PendingPromise promise) {
        PendingPromise::ResolveEmptyFromAnyThread(std::move(promise));
      },
      std::move(promise));
}

}  // namespace

v8::Local<v8::Value> ResolveSessionHost(AppBrowserContext* context,
                                        gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::string host;
  if (args->PeekNext().IsEmpty() || !args->PeekNext()->IsString() ||
      !args->GetNext(&host)) {
    args->ThrowError();
    return v8::Undefined(isolate);
  }
  std::optional<network::mojom::ResolveHostParameters> parameters;
  if (!ReadResolveHostOptionsParameter(args, &parameters)) {
    args->ThrowError();
    return v8::Undefined(isolate);
  }
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  auto client = base::MakeRefCounted<ResolveHostClient>(
      context, std::move(host),
      parameters
          ? std::make_unique<network::mojom::ResolveHostParameters>(*parameters)
          : nullptr,
      base::BindOnce(&CompleteResolveHostPromise, std::move(promise)));
  client->Start();
  return handle;
}

void SetSessionUserAgent(AppBrowserContext* context, gin::Arguments* args) {
  std::string user_agent;
  if (!args->GetNext(&user_agent)) {
    args->ThrowError();
    return;
  }
  context->OverrideUserAgent(user_agent);
  network::mojom::NetworkContext* network_context = NetworkContextOf(context);
  network_context->SetUserAgent(user_agent);
  std::string languages;
  if (args->GetNext(&languages)) {
    network_context->SetAcceptLanguage(
        net::HttpUtil::GenerateAcceptLanguageHeader(languages));
  }
}

std::string GetSessionUserAgent(AppBrowserContext* context) {
  return context->GetEffectiveUserAgent();
}

v8::Local<v8::Promise> ClearHostResolverCache(AppBrowserContext* context,
                                              v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  NetworkContextOf(context)->ClearHostCache(
      ResolveWhenDone(std::move(promise)));
  return handle;
}

v8::Local<v8::Promise> ClearAuthCache(AppBrowserContext* context,
                                      v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  NetworkContextOf(context)->ClearHttpAuthCache(
      ResolveWhenDone(std::move(promise)));
  return handle;
}

v8::Local<v8::Promise> CloseAllConnections(AppBrowserContext* context,
                                           v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  NetworkContextOf(context)->CloseAllConnections(
      ResolveWhenDone(std::move(promise)));
  return handle;
}

}  // namespace vireo
