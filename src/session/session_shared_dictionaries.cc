// The session's shared compression dictionaries: their usage and entries
// by isolation key, and their clearing, in the default partition's
// network context.

#include <v8.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/gin/arguments.h"
#include "platform/network/net/cookies/cookie_util.h"
#include "platform/network/public/mojom/network_context.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/value_converters.h"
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

// Looked up anew for each call instead of being kept, so the session holds no pointer to the
// network context for these methods.
network::mojom::NetworkContext* NetworkContextOf(AppBrowserContext* context) {
  return context->GetDefaultStoragePartition()->GetNetworkContext();
}

// The isolation key the next argument names; none, with `promise`
// rejected, when it names none.
std::optional<net::SharedDictionaryIsolationKey> ReadIsolationKey(
    gin::Arguments* args,
    PendingPromise& promise,
    const char* missing_error) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> value;
  std::string frame_origin;
  std::string top_frame_site;
  v8::Local<v8::Value> member;
  // The checks run in order and stop at the first failure, so a missing argument or one that is no
  // object never reaches the cast below.
  bool read = args->GetNext(&value) && !value.IsEmpty() && value->IsObject();
  if (read) {
    ScriptDictionary options(isolate, value.As<v8::Object>());
    // `member` is used for both options. Each GetValue fills it right before the ConvertToUrl that
    // reads it, so the pairs must stay together and in this order.
    read = options.GetValue(names::kFrameOriginKey, &member) &&
           ConvertToUrl(isolate, member, &frame_origin) &&
           options.GetValue(names::kTopFrameSiteKey, &member) &&
           ConvertToUrl(isolate, member, &top_frame_site);
  }
  if (!read) {
    // The text comes from the caller, so the lookup and the clearing each name their own call in
    // the error.
    promise.RejectWithErrorText(missing_error);
    return std::nullopt;
  }
  const GURL frame_url(frame_origin);
  const GURL top_frame_url(top_frame_site);
  // A value can convert to text and still not parse as a URL. That case has its own error, which
  // tells the script that the options were present but unusable.
  if (!frame_url.is_valid() || !top_frame_url.is_valid()) {
    promise.RejectWithErrorText(names::kDictionaryKeyUrlError);
    return std::nullopt;
  }
  // Origin::Create keeps only the scheme, host and port of the frame's URL, so two frame URLs that
  // differ in path or query give the same key. The top frame is reduced further, to its site.
  return net::SharedDictionaryIsolationKey{
      url::Origin::Create(frame_url).Serialize(),
      net::cookie_util::SiteOf(top_frame_url)};
}

// Gives milliseconds with their fraction: 1.5 seconds becomes 1500 and 250 microseconds become
// 0.25. The largest and smallest TimeDelta stand for unbounded durations, so they are picked out
// first and shown as Infinity and -Infinity.
v8::Local<v8::Value> DurationToV8(v8::Isolate* isolate,
                                  base::TimeDelta duration) {
  if (duration.is_max()) {
    return v8::Number::New(isolate, std::numeric_limits<double>::infinity());
  }
  if (duration.is_min()) {
    return v8::Number::New(isolate, -std::numeric_limits<double>::infinity());
  }
  return v8::Number::New(isolate, duration.InMillisecondsF());
}

// Works in the isolate's current context, so one has to be entered before the call;
// GetSharedDictionaryInfo opens its PromiseResolutionScope first for this reason. Times become
// Date objects, while the expiration, being a length of time, becomes a number.
v8::Local<v8::Object> InfoToV8(v8::Isolate* isolate,
                               const net::SharedDictionaryStore::Info& info) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> destinations = v8::Array::New(isolate);
  // Keeps the order of the destinations. A dictionary without any gets an empty array, so scripts
  // can go through the value without testing for it.
  for (uint32_t i = 0; i < info.match_dest.size(); ++i) {
    destinations->Set(context, i, gin::StringToV8(isolate, info.match_dest[i]))
        .Check();
  }
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  // Captures by reference, which is fine as it is used only within this function. Check() ends the
  // process on a failed write, which a fresh plain object gives no cause for.
  const auto set = [&](const char* key, v8::Local<v8::Value> value) {
    object->Set(context, gin::StringToV8(isolate, key), value).Check();
  };
  set(names::kDictionaryMatchKey, gin::StringToV8(isolate, info.match));
  set(names::kMatchDestinationsKey, destinations);
  set(names::kDictionaryIdKey, gin::StringToV8(isolate, info.id));
  set(names::kDictionaryUrlKey, gin::StringToV8(isolate, info.url.spec()));
  set(names::kLastFetchTimeKey,
      ConvertTimeToJsDate(isolate, info.last_fetch_time));
  set(names::kResponseTimeKey,
      ConvertTimeToJsDate(isolate, info.response_time));
  set(names::kExpirationDurationKey, DurationToV8(isolate, info.expiration));
  set(names::kLastUsedTimeKey,
      ConvertTimeToJsDate(isolate, info.last_used_time));
  set(names::kDictionarySizeKey,
      v8::Number::New(isolate, static_cast<double>(info.size)));
  set(names::kDictionaryHashKey, gin::StringToV8(isolate, info.hash));
  return object;
}

}  // namespace

// static
void SessionWrapper::FillSharedDictionaryMethods(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, names::kClassName};
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(
          names::kGetSharedDictionaryUsageInfo,
          CreateMethodTemplate(
              isolate, &SessionWrapper::GetSharedDictionaryUsageInfo, options))
      .SetValue(names::kGetSharedDictionaryInfo,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::GetSharedDictionaryInfo, options))
      .SetValue(
          names::kClearSharedDictionaryCache,
          CreateMethodTemplate(
              isolate, &SessionWrapper::ClearSharedDictionaryCache, options))
      .SetValue(names::kClearSharedDictionaryCacheForIsolationKey,
                CreateMethodTemplate(
                    isolate,
                    &SessionWrapper::ClearSharedDictionaryCacheForIsolationKey,
                    options))
      .Build();
}

// Resolves with an array of one object per isolation key, each with the key's two parts and its
// total size. No usage at all gives an empty array.
v8::Local<v8::Promise> SessionWrapper::GetSharedDictionaryUsageInfo(
    v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  NetworkContextOf(browser_context_)
      ->GetSharedDictionaryUsageInfo(base::BindOnce(
          [](PendingPromise promise,
             const std::vector<net::SharedDictionaryStore::Usage>& usage) {
            // The isolate comes from the promise, which the callback owns, so the callback
            // captures nothing from the session and can run without it.
            v8::Isolate* isolate = promise.isolate();
            // Opened before any handle is made, as the answer arrives outside the script's call.
            // The objects below are written in the context it gives.
            PromiseResolutionScope scope(promise);
            v8::Local<v8::Context> context = scope.context();
            v8::Local<v8::Array> array = v8::Array::New(isolate);
            for (uint32_t i = 0; i < usage.size(); ++i) {
              v8::Local<v8::Object> entry = v8::Object::New(isolate);
              // The frame origin and top frame site use the same option names that
              // ReadIsolationKey reads, so the two sides have to change together.
              entry
                  ->Set(context,
                        gin::StringToV8(isolate, names::kFrameOriginKey),
                        gin::StringToV8(isolate, usage[i].key.frame_origin))
                  .Check();
              entry
                  ->Set(context,
                        gin::StringToV8(isolate, names::kTopFrameSiteKey),
                        gin::StringToV8(isolate, usage[i].key.top_frame_site))
                  .Check();
              // The size goes out as a double, exact up to 2 to the power of 53 bytes.
              entry
                  ->Set(context,
                        gin::StringToV8(isolate, names::kTotalSizeBytesKey),
                        v8::Number::New(
                            isolate, static_cast<double>(usage[i].total_size)))
                  .Check();
              array->Set(context, i, entry).Check();
            }
            promise.ResolveWith(v8::Local<v8::Value>(array));
          },
          std::move(promise)));
  return handle;
}

// Resolves with an array of the dictionaries stored under one isolation key, in the order the
// network context gives them.
v8::Local<v8::Promise> SessionWrapper::GetSharedDictionaryInfo(
    gin::Arguments* args) {
  PendingPromise promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  std::optional<net::SharedDictionaryIsolationKey> key =
      ReadIsolationKey(args, promise, names::kDictionaryInfoKeyError);
  // ReadIsolationKey has already rejected the promise here, so it must not be settled again. The
  // handle taken earlier carries that rejection to the script, and the network context is never
  // asked.
  if (!key) {
    return handle;
  }
  NetworkContextOf(browser_context_)
      ->GetSharedDictionaryInfo(
          *key,
          base::BindOnce(
              [](PendingPromise promise,
                 const std::vector<net::SharedDictionaryStore::Info>& infos) {
                v8::Isolate* isolate = promise.isolate();
                // Has to come before the loop, since InfoToV8 takes its context from the isolate
                // and not as an argument.
                PromiseResolutionScope scope(promise);
                v8::Local<v8::Array> array = v8::Array::New(isolate);
                for (uint32_t i = 0; i < infos.size(); ++i) {
                  array->Set(scope.context(), i, InfoToV8(isolate, infos[i]))
                      .Check();
                }
                promise.ResolveWith(v8::Local<v8::Value>(array));
              },
              std::move(promise)));
  return handle;
}

// Clears across isolation keys and reads no arguments, so it has no rejection of its own.
v8::Local<v8::Promise> SessionWrapper::ClearSharedDictionaryCache(
    v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  // The range runs from the null time to the largest one, which leaves no entry out by its age,
  // and the default-constructed matcher names no particular URLs.
  NetworkContextOf(browser_context_)
      ->ClearSharedDictionaryCache(
          base::Time(), base::Time::Max(),
          net::SharedDictionaryStore::UrlMatcher(),
          base::BindOnce(
              [](PendingPromise promise) {
                // Settled through the static helper that takes the promise over, so unlike the two
                // lookups above this callback opens no scope and makes no handles.
                PendingPromise::ResolveEmptyFromAnyThread(std::move(promise));
              },
              std::move(promise)));
  return handle;
}

// Narrows the clearing to one isolation key, read and checked in the same way as for
// GetSharedDictionaryInfo but with its own text for missing options. It takes no time range.
v8::Local<v8::Promise>
SessionWrapper::ClearSharedDictionaryCacheForIsolationKey(
    gin::Arguments* args) {
  PendingPromise promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  std::optional<net::SharedDictionaryIsolationKey> key =
      ReadIsolationKey(args, promise, names::kClearDictionaryKeyError);
  // A bad key ends the call before anything is cleared, with the promise already rejected.
  if (!key) {
    return handle;
  }
  NetworkContextOf(browser_context_)
      ->ClearSharedDictionaryCacheForIsolationKey(
          *key,
          base::BindOnce(
              [](PendingPromise promise) {
                PendingPromise::ResolveEmptyFromAnyThread(std::move(promise));
              },
              std::move(promise)));
  return handle;
}

}  // namespace vireo
