// The session's proxy settings: the configuration its partition's network
// context uses, a lookup of the proxies for a URL, and a reload.

#include <v8.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "platform/base/environment.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/prefs/proxy_config_dictionary.h"
#include "platform/base/prefs/value_map_pref_store.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/gin/arguments.h"
#include "platform/network/net/proxy_resolution/proxy_config.h"
#include "platform/network/public/mojom/network_context.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_context.h"
#include "src/net/proxy_lookup_queue.h"
#include "src/net/proxy_options.h"
#include "src/session/session_names.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace names = session_names;

// static
void SessionWrapper::FillProxyMethods(v8::Isolate* isolate,
                                      v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, names::kClassName};
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(
          names::kSetProxy,
          CreateMethodTemplate(isolate, &SessionWrapper::SetProxy, options))
      .SetValue(
          names::kResolveProxy,
          CreateMethodTemplate(isolate, &SessionWrapper::ResolveProxy, options))
      .SetValue(
          names::kReloadProxy,
          CreateMethodTemplate(isolate, &SessionWrapper::ReloadProxy, options))
      .SetValue(
          names::kPreconnect,
          CreateMethodTemplate(isolate, &SessionWrapper::Preconnect, options))
      .Build();
}

// Reads the script's options into a preference dictionary, then gives the result to two places:
// the context's in-memory preference store and the default partition's network context. A missing
// argument, or one that is no object, goes on as an empty options object, so ReadProxyOptions
// alone decides what is acceptable. Options it refuses reject the promise instead of throwing, and
// they do so before either place has been touched.
v8::Local<v8::Promise> SessionWrapper::SetProxy(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  PendingPromise promise(isolate);
  // Taken before `promise` is moved into the posted task below, since a moved-from promise can no
  // longer be asked for its handle. The other promise methods here keep the same order.
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  ScriptDictionary options(isolate);
  v8::Local<v8::Value> value;
  if (args->GetNext(&value) && value->IsObject()) {
    options = ScriptDictionary(isolate, value.As<v8::Object>());
  }
  base::Value::Dict dict;
  if (!ReadProxyOptions(options, &dict)) {
    std::ignore =
        promise.RejectWithErrorText(proxy_option_names::kUnknownModeError);
    return handle;
  }
  // The partition's own layer; it replaces the proxy switches the context
  // started with. Its network context takes it before any later load.
  std::unique_ptr<base::Environment> environment = base::Environment::Create();
  // Must be read from `dict` before the store's entry is set, because that step moves the
  // dictionary away and leaves nothing to parse.
  const net::ProxyConfig config =
      net::ProxyConfig::FromPrefDictionary(dict, environment.get());
  browser_context_->in_memory_pref_store()->SetValue(
      proxy_config::prefs::kProxy, base::Value(std::move(dict)));
  browser_context_->GetDefaultStoragePartition()
      ->GetNetworkContext()
      ->UpdateProxyConfig(config);
  // UpdateProxyConfig is called without a callback, so the promise is settled by a task of its
  // own, which runs after this method has returned the handle to the script.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&PendingPromise::ResolveEmptyFromAnyThread,
                                std::move(promise)));
  return handle;
}

// Hands the URL to the lookup queue and resolves the promise with the queue's answer as a string.
// Nothing here throws or rejects for a bad URL.
v8::Local<v8::Promise> SessionWrapper::ResolveProxy(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::string url;
  v8::Local<v8::Value> value;
  // A missing or unconvertible URL is looked up as the empty one.
  if (args->GetNext(&value)) {
    ConvertToUrl(isolate, value, &url);
  }
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  // The queue is made by the first lookup and kept by the session, so later lookups join the same
  // queue instead of each making their own.
  if (!proxy_lookup_queue_) {
    proxy_lookup_queue_ =
        base::MakeRefCounted<ProxyLookupQueue>(browser_context_);
  }
  proxy_lookup_queue_->ResolveProxy(
      GURL(url), base::BindOnce(
                     [](PendingPromise promise, const std::string& answer) {
                       PendingPromise::ResolveFromAnyThread(std::move(promise),
                                                            answer);
                     },
                     std::move(promise)));
  return handle;
}

// Here the network context itself settles the promise: it travels in the callback of
// ReloadProxyConfig and resolves, with no value, when that callback runs.
v8::Local<v8::Promise> SessionWrapper::ReloadProxy(v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  browser_context_->GetDefaultStoragePartition()
      ->GetNetworkContext()
      ->ReloadProxyConfig(base::BindOnce(
          &PendingPromise::ResolveEmptyFromAnyThread, std::move(promise)));
  return handle;
}

// Returns no promise, so bad input is reported by throwing a TypeError during the call. The URL is
// checked first; with an invalid one the socket count is never looked at.
void SessionWrapper::Preconnect(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> value;
  std::string url_text;
  GURL url;
  ScriptDictionary options(isolate);
  if (args->GetNext(&value) && value->IsObject()) {
    options = ScriptDictionary(isolate, value.As<v8::Object>());
    v8::Local<v8::Value> url_value;
    if (options.GetValue(names::kPreconnectUrlOption, &url_value) &&
        ConvertToUrl(isolate, url_value, &url_text)) {
      url = GURL(url_text);
    }
  }
  // `url` is still default-constructed, and so invalid, when the argument is no object, the option
  // is absent or its value does not convert. This one test therefore covers those cases as well as
  // text that does not parse.
  if (!url.is_valid()) {
    args->ThrowTypeError(names::kPreconnectUrlError);
    return;
  }
  int count = names::kMinPreconnectSockets;
  v8::Local<v8::Value> count_value;
  // A count that is absent or no 32-bit integer, such as 2.5 or a string, is passed over and the
  // minimum stands. Only an integer outside the limits is an error.
  if (options.GetValue(names::kPreconnectSocketsOption, &count_value) &&
      count_value->IsInt32()) {
    count = count_value.As<v8::Int32>()->Value();
    if (count < names::kMinPreconnectSockets ||
        count > names::kMaxPreconnectSockets) {
      // The 16 bytes beyond the format text leave room for the two limits once they replace their
      // placeholders; snprintf cuts the text at the buffer's size if they need more.
      char message[sizeof(names::kPreconnectSocketsError) + 16];
      std::snprintf(message, sizeof(message), names::kPreconnectSocketsError,
                    names::kMinPreconnectSockets, names::kMaxPreconnectSockets);
      args->ThrowTypeError(message);
      return;
    }
  }
  // The request runs as a later task, when the session may be gone, hence the weak pointer: the
  // preconnect is then dropped. The URL and count travel in the task by value.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](base::WeakPtr<SessionWrapper> session, GURL url, int count) {
            if (session) {
              session->browser_context()
                  ->GetDefaultStoragePartition()
                  ->GetNetworkContext()
                  ->PreconnectSockets(static_cast<uint32_t>(count), url);
            }
          },
          weak_factory_.GetWeakPtr(), std::move(url), count));
}

}  // namespace vireo
