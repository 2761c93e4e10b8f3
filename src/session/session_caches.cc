// The session's caches: the size and clearing of the default partition's
// HTTP cache, and where its pages' script code caches are kept and their
// clearing.

#include <v8.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/generated_code_cache_context.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/gin/arguments.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/mojom/network_context.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_context.h"
#include "src/session/session_names.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace names = session_names;

namespace {

// Looked up anew on each call instead of being kept, so callers don't hold a pointer to a context
// that may be replaced.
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
      .SetValue(names::kSetCodeCachePath,
                CreateMethodTemplate(isolate, &SessionWrapper::SetCodeCachePath,
                                     options))
      .SetValue(names::kClearCodeCaches,
                CreateMethodTemplate(isolate, &SessionWrapper::ClearCodeCaches,
                                     options))
      .Build();
}

// Asks the network context for the size and returns a promise at once. The handle is taken first
// because the promise itself moves into the callback, which settles it when the reply comes.
v8::Local<v8::Promise> SessionWrapper::GetCacheSize(v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  NetworkContextOf(browser_context_)
      ->ComputeHttpCacheSize(base::BindOnce(
          [](PendingPromise promise, bool /*is_upper_bound*/,
             int64_t size_or_error) {
            // One number carries both outcomes: zero or more is a size in bytes, below zero is a
            // net error code. A reply of -2, for example, rejects with the text of that error,
            // while 0 is an empty cache and resolves.
            if (size_or_error < 0) {
              PendingPromise::RejectWithErrorTextFromAnyThread(
                  std::move(promise),
                  net::ErrorToString(static_cast<int>(size_or_error)));
              // The promise has been moved away by now, so falling through would use it a second
              // time.
              return;
            }
            // Script numbers are doubles, which hold byte counts exactly up to 2^53. The flag for
            // an upper bound is not passed on to script.
            PendingPromise::ResolveFromAnyThread(
                std::move(promise), static_cast<double>(size_or_error));
          },
          std::move(promise)));
  return handle;
}

// Clears the HTTP cache and resolves with no value when the network context reports back. The
// reply carries no status, so this promise has no rejection path.
v8::Local<v8::Promise> SessionWrapper::ClearCache(v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  // The matcher is default-built, so the clearing isn't narrowed to particular URLs.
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

// Points the default partition's code cache at a directory given by script. It returns nothing and
// reports only a bad argument, as a thrown TypeError.
void SessionWrapper::SetCodeCachePath(gin::Arguments* args) {
  content::GeneratedCodeCacheContext* context =
      browser_context_->GetDefaultStoragePartition()
          ->GetGeneratedCodeCacheContext();
  // Checked before the argument is read, so a partition with no code cache context ignores the
  // call, even one with a bad path.
  if (!context) {
    return;
  }
  v8::Local<v8::Value> value;
  base::FilePath path;
  // The tests run in this order because each needs the one before: a value must exist to be
  // converted, and path is filled only by a successful conversion. Relative paths are refused, so
  // the location never depends on the working directory.
  if (!args->GetNext(&value) ||
      !ConvertToFilePath(args->isolate(), value, &path) || !path.IsAbsolute()) {
    JsErrorRaiser(args->isolate()).RaiseTypeError(names::kCodeCachePathError);
    return;
  }
  context->Initialize(path, 0);
}

// Collects the wanted URLs into a set, turns the set into a matcher and hands it to the partition.
// Reading the options raises no error of its own, so the promise is returned for every input.
v8::Local<v8::Promise> SessionWrapper::ClearCodeCaches(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  // Holds normalized specs, so two spellings of the same URL take one entry.
  std::set<std::string> urls;
  v8::Local<v8::Value> value;
  if (args->GetNext(&value) && !value.IsEmpty() && value->IsObject()) {
    ScriptDictionary options(isolate, value.As<v8::Object>());
    v8::Local<v8::Value> list;
    if (options.GetWithoutCheck(names::kCodeCacheUrlsOption, &list) &&
        list->IsArray()) {
      v8::Local<v8::Context> context = isolate->GetCurrentContext();
      v8::Local<v8::Array> array = list.As<v8::Array>();
      for (uint32_t i = 0; i < array->Length(); ++i) {
        v8::Local<v8::Value> item;
        std::string text;
        // An element that can't be read or converted is skipped, and the rest of the list still
        // counts.
        if (!array->Get(context, i).ToLocal(&item) ||
            !ConvertToUrl(isolate, item, &text)) {
          continue;
        }
        // An element that is no URL names nothing.
        const GURL url(text);
        if (url.is_valid()) {
          urls.insert(url.spec());
        }
      }
    }
  }
  // Stays null when no URL was collected, which leaves the clearing without a URL filter.
  content::GeneratedCodeCacheContext::UrlMatcher matches;
  if (!urls.empty()) {
    // A repeating callback, since it is asked about one cached URL after another. It owns the set,
    // which must outlive this call because the clearing finishes later.
    matches = base::BindRepeating(
        [](const std::set<std::string>& urls, const GURL& url) {
          return urls.count(url.spec()) > 0;
        },
        std::move(urls));
  }
  browser_context_->GetDefaultStoragePartition()->ClearCodeCaches(
      std::move(matches),
      base::BindOnce(
          [](PendingPromise promise) {
            PendingPromise::ResolveEmptyFromAnyThread(std::move(promise));
          },
          std::move(promise)));
  return handle;
}

}  // namespace vireo
