// The session's caches: the size and clearing of the default partition's
// HTTP cache.

#include <v8.h>

#include <cstdint>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/mojom/network_context.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/browser/app_browser_context.h"
#include "src/session/session_names.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace names = session_names;

namespace {

network::mojom::NetworkContext* NetworkContextOf(AppBrowserContext* context) {
  return context->GetDefaultStoragePartition()->GetNetworkContext();
}

}  // namespace

// static
void SessionWrapper::FillCacheMethods(v8::Isolate* isolate,
                                      v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, names::kClassName};
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(
          names::kGetCacheSize,
          CreateMethodTemplate(isolate, &SessionWrapper::GetCacheSize, options))
      .SetValue(
          names::kClearCache,
          CreateMethodTemplate(isolate, &SessionWrapper::ClearCache, options))
      .Build();
}

v8::Local<v8::Promise> SessionWrapper::GetCacheSize(v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  NetworkContextOf(browser_context_)
      ->ComputeHttpCacheSize(base::BindOnce(
          [](PendingPromise promise, bool /*is_upper_bound*/,
             int64_t size_or_error) {
            if (size_or_error < 0) {
              PendingPromise::RejectWithErrorTextFromAnyThread(
                  std::move(promise),
                  net::ErrorToString(static_cast<int>(size_or_error)));
              return;
            }
            PendingPromise::ResolveFromAnyThread(
                std::move(promise), static_cast<double>(size_or_error));
          },
          std::move(promise)));
  return handle;
}

v8::Local<v8::Promise> SessionWrapper::ClearCache(v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  NetworkContextOf(browser_context_)
      ->ClearHttpCache(
          net::HttpCache::UrlMatcher(),
          base::BindOnce(
              [](PendingPromise promise) {
                PendingPromise::ResolveEmptyFromAnyThread(std::move(promise));
              },
              std::move(promise)));
  return handle;
}

}  // namespace vireo
