/*
 * Turns script arguments into calls on the network context of the default storage partition. The
 * functions that return a promise take its script handle first, then move the PendingPromise into
 * a callback that settles it later, and return the handle at once. Where a required argument
 * cannot be read, an error is thrown into script before anything in the session changes.
 */
#include "src/session/session_network_settings.h"

#include <v8.h>

#include <cmath>
#include <limits>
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
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_context.h"
#include "src/net/resolve_host_client.h"
#include "src/session/resolve_host_options.h"
#include "src/session/session_names.h"

namespace vireo {
namespace {

namespace names = session_names;

network::mojom::NetworkContext* NetworkContextOf(AppBrowserContext* context) {
  return context->GetDefaultStoragePartition()->GetNetworkContext();
}

// The closure owns the promise: binding moves it in, and running the closure moves it out again to
// be resolved with no value.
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
  // The empty test goes first because IsString cannot be asked of the empty handle that PeekNext
  // gives when no argument is left. A host must already be a string: 127 throws instead of
  // becoming "127".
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
  // GetSessionUserAgent asks the browser context, while the network context has a setter of its
  // own, so both are told.
  context->OverrideUserAgent(user_agent);
  network::mojom::NetworkContext* network_context = NetworkContextOf(context);
  network_context->SetUserAgent(user_agent);
  std::string languages;
  // A missing or unreadable list is no error and leaves the accepted languages as they were. A
  // list such as "en-US,fr" becomes "en-US,fr;q=0.9".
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

void EnableNetworkEmulation(AppBrowserContext* context,
                            const base::UnguessableToken& profile,
                            gin::Arguments* args) {
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value) || value.IsEmpty() || !value->IsObject()) {
    args->ThrowError();
    return;
  }
  ScriptDictionary options(args->isolate(), value.As<v8::Object>());
  // Values of another type count as absent.
  auto value_of = [&](const char* key) {
    v8::Local<v8::Value> found;
    return options.GetWithoutCheck(key, &found) ? found
                                                : v8::Local<v8::Value>();
  };
  auto number_of = [&](const char* key) -> std::optional<double> {
    v8::Local<v8::Value> found = value_of(key);
    if (found.IsEmpty() || !found->IsNumber()) {
      return std::nullopt;
    }
    return found.As<v8::Number>()->Value();
  };
  network::TransferContext::Conditions conditions;
  // Only a real boolean true turns offline on; 1 or "true" leaves it false.
  v8::Local<v8::Value> offline = value_of(names::kOfflineOption);
  conditions.offline = !offline.IsEmpty() && offline->IsBoolean() &&
                       offline.As<v8::Boolean>()->Value();
  conditions.download_throughput =
      number_of(names::kDownloadThroughputOption).value_or(0);
  conditions.upload_throughput =
      number_of(names::kUploadThroughputOption).value_or(0);
  const double latency_ms = number_of(names::kLatencyOption).value_or(0);
  // Zero and NaN leave the latency at its default. NaN would fail both comparisons below and reach
  // the integer cast, where its result is undefined.
  if (latency_ms != 0 && !std::isnan(latency_ms)) {
    // Milliseconds become whole microseconds, the fraction dropped: 1.5 gives 1500. As a double
    // the limit literal rounds up to 2^63, one more than int64_t can hold, so >= also catches the
    // first value that does not fit. A latency of 1e16 gives 1e19 microseconds and is clamped to
    // the maximum instead of overflowing the cast.
    const double micros = latency_ms * 1000;
    constexpr double kLimit = 9223372036854775807.0;
    conditions.latency = base::Microseconds(
        micros >= kLimit    ? std::numeric_limits<int64_t>::max()
        : micros <= -kLimit ? std::numeric_limits<int64_t>::min()
                            : static_cast<int64_t>(micros));
  }
  NetworkContextOf(context)->SetNetworkConditions(profile, conditions);
}

// Passes no conditions at all, not zeroed ones, so `profile` has to be the token that was given to
// EnableNetworkEmulation.
void DisableNetworkEmulation(AppBrowserContext* context,
                             const base::UnguessableToken& profile) {
  NetworkContextOf(context)->SetNetworkConditions(profile, std::nullopt);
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
