/*
 * Turns script arguments into application-wide network settings: the stub resolver's
 * configuration, the proxy preference, and proxy lookups for single URLs. Resolver options are
 * read in full into locals and sent on at the end, so a throw half way leaves the resolver
 * untouched. Setting the proxy writes the local state and then has the system network context
 * reload, while lookups pass through one process-wide queue. Both answer through a PendingPromise
 * that is moved into a callback, which is why its promise handle is taken beforehand.
 */
#include "src/api/app/app_network_settings.h"

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/feature_list.h"
#include "platform/base/functional/bind.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/no_destructor.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/prefs/proxy_config_dictionary.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/network_service_instance.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/network/net/base/features.h"
#include "platform/network/net/dns/dns_over_https_server_config.h"
#include "platform/network/public/mojom/network_context.h"
#include "platform/network/public/mojom/network_service.h"
#include "platform/network/url/gurl.h"
#include "src/api/app/app_names.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_process.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/system_network_manager.h"
#include "src/net/proxy_lookup_queue.h"
#include "src/net/proxy_options.h"

namespace vireo {
namespace {

using network::mojom::SecureDnsMode;

// Script names of the secure DNS modes, with the enum values cast to the integer type the shared
// table holds. New rows must keep the order that the assert below checks.
constexpr NameTable<3> kSecureDnsModes = {{
    {app_names::kSecureDnsModeAutomatic,
     static_cast<int32_t>(SecureDnsMode::kAutomatic)},
    {app_names::kSecureDnsModeOff, static_cast<int32_t>(SecureDnsMode::kOff)},
    {app_names::kSecureDnsModeSecure,
     static_cast<int32_t>(SecureDnsMode::kSecure)},
}};
static_assert(IsNameTableSorted(kSecureDnsModes));

// A missing lifecycle counts as not ready, so the callers need no null test of their own.
bool IsReady() {
  AppLifecycle* lifecycle = AppLifecycle::Get();
  return lifecycle && lifecycle->IsReady();
}

// Three outcomes instead of a bool: a caller keeps its default for an absent option but has to
// stop at once when reading ran script that threw.
enum class OwnRead { kAbsent, kPresent, kThrew };

// An own property of `object`; kThrew leaves the script's exception
// pending.
OwnRead ReadOwnProperty(v8::Isolate* isolate,
                        v8::Local<v8::Object> object,
                        const char* name,
                        v8::Local<v8::Value>* out) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> key = gin::StringToSymbol(isolate, name);
  bool has = false;
  // On a script proxy this runs a trap, so an empty result means that an exception is already
  // pending.
  if (!object->HasOwnProperty(context, key).To(&has)) {
    return OwnRead::kThrew;
  }
  if (!has) {
    return OwnRead::kAbsent;
  }
  // A getter can still throw although the property exists. An explicit undefined counts as present
  // and so reaches the caller's type check instead of its default.
  return object->Get(context, key).ToLocal(out) ? OwnRead::kPresent
                                                : OwnRead::kThrew;
}

// A present own boolean into `out`; false after throwing `error` for
// another type (or when reading threw).
bool ReadOwnBoolean(gin::Arguments* args,
                    v8::Local<v8::Object> options,
                    const char* name,
                    const char* error,
                    bool* out) {
  v8::Local<v8::Value> value;
  switch (ReadOwnProperty(args->isolate(), options, name, &value)) {
    // `*out` is left alone here, so whatever the caller put there beforehand serves as the
    // default.
    case OwnRead::kAbsent:
      return true;
    case OwnRead::kThrew:
      return false;
    case OwnRead::kPresent:
      break;
  }
  // There is no truthiness conversion: 1, "true" and undefined are refused alike.
  if (!value->IsBoolean()) {
    args->ThrowTypeError(error);
    return false;
  }
  *out = value.As<v8::Boolean>()->Value();
  return true;
}

// The process's queue of proxy lookups without a session; kept for the
// process's life, like the browser-process object that would own it.
ProxyLookupQueue* BrowserProxyLookupQueue() {
  // Made on the first lookup that gets this far. The static holds a reference that is not given
  // up, so the raw pointer handed out stays valid.
  static base::NoDestructor<scoped_refptr<ProxyLookupQueue>> queue(
      base::MakeRefCounted<ProxyLookupQueue>(nullptr));
  return queue->get();
}

}  // namespace

void ConfigureHostResolver(gin::Arguments* args) {
  if (!IsReady()) {
    ThrowErrorForArguments(args,
                           app_names::kConfigureHostResolverBeforeReadyError);
    return;
  }
  v8::Local<v8::Value> options_value;
  if (!args->GetNext(&options_value) || !options_value->IsObject()) {
    args->ThrowError();
    return;
  }
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Object> options = options_value.As<v8::Object>();

  // Each call builds a complete configuration from these defaults. An option left out therefore
  // goes back to its default and does not keep what an earlier call set.
  bool insecure_dns_client_enabled =
      base::FeatureList::IsEnabled(net::features::kAsyncDns);
  bool happy_eyeballs_v3_enabled =
      base::FeatureList::IsEnabled(net::features::kHappyEyeballsV3);
  SecureDnsMode secure_dns_mode = network::mojom::kDefaultSecureDnsMode;
  network::mojom::DnsOverHttpsConfig dns_over_https;
  // The test looks at the default mode, as the script's choice is read further down. Built-in
  // templates that do not parse are skipped without an error, whereas a bad one from the script
  // throws.
  if (secure_dns_mode != SecureDnsMode::kOff) {
    for (const std::string& server_template :
         network::mojom::DefaultDnsOverHttpsTemplates()) {
      if (net::DnsOverHttpsServerConfig::FromString(server_template)) {
        dns_over_https.servers.push_back(server_template);
      }
    }
  }
  bool additional_dns_types_enabled = true;

  // The || stops at the first failure, so the second option is not read while an exception from
  // the first is pending.
  if (!ReadOwnBoolean(args, options, app_names::kEnableBuiltInResolver,
                      app_names::kEnableBuiltInResolverError,
                      &insecure_dns_client_enabled) ||
      !ReadOwnBoolean(args, options, app_names::kEnableHappyEyeballs,
                      app_names::kEnableHappyEyeballsError,
                      &happy_eyeballs_v3_enabled)) {
    return;
  }

  v8::Local<v8::Value> value;
  switch (
      ReadOwnProperty(isolate, options, app_names::kSecureDnsMode, &value)) {
    case OwnRead::kThrew:
      return;
    case OwnRead::kPresent: {
      int32_t mode = 0;
      // Goes through a local integer, so the default mode is replaced only after the conversion
      // has worked.
      if (!ConvertStringToEnum3(isolate, value, kSecureDnsModes, &mode)) {
        args->ThrowTypeError(app_names::kSecureDnsModeError);
        return;
      }
      secure_dns_mode = static_cast<SecureDnsMode>(mode);
      break;
    }
    case OwnRead::kAbsent:
      break;
  }

  switch (
      ReadOwnProperty(isolate, options, app_names::kSecureDnsServers, &value)) {
    case OwnRead::kThrew:
      return;
    case OwnRead::kPresent: {
      std::vector<std::string> templates;
      if (!ConvertToStringList(isolate, value, &templates)) {
        args->ThrowTypeError(app_names::kSecureDnsServersError);
        return;
      }
      // The whole list is checked before it is taken over, so one malformed template refuses the
      // others with it.
      for (const std::string& server_template : templates) {
        if (!net::DnsOverHttpsServerConfig::FromString(server_template)) {
          args->ThrowTypeError(app_names::kInvalidDnsTemplatePrefix +
                               server_template);
          return;
        }
      }
      // Replaces the built-in servers and does not add to them; an empty list leaves no servers.
      dns_over_https.servers = std::move(templates);
      break;
    }
    case OwnRead::kAbsent:
      break;
  }

  if (!ReadOwnBoolean(args, options, app_names::kEnableAdditionalDnsQueryTypes,
                      app_names::kEnableAdditionalDnsQueryTypesError,
                      &additional_dns_types_enabled)) {
    return;
  }

  // Values are matched by position, and swapping the two leading booleans would still compile, so
  // check the order against the struct when adding a field.
  network::mojom::StubResolverConfig config{
      insecure_dns_client_enabled, happy_eyeballs_v3_enabled, secure_dns_mode,
      std::move(dns_over_https), additional_dns_types_enabled};
  // The manager keeps the settings for a service made after a crash.
  if (SystemNetworkManager* manager = SystemNetworkManager::GetInstance()) {
    manager->ConfigureStubHostResolver(config);
    return;
  }
  content::GetNetworkService()->ConfigureStubHostResolver(
      config.insecure_dns_client_enabled, config.happy_eyeballs_v3_enabled,
      config.secure_dns_mode, config.dns_over_https_config,
      config.additional_dns_types_enabled);
}

v8::Local<v8::Promise> SetProxy(AppWrapper* /*app*/, gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  if (!IsReady()) {
    std::ignore =
        promise.RejectWithErrorText(app_names::kSetProxyBeforeReadyError);
    return result;
  }
  AppBrowserProcess* browser_process = AppBrowserProcess::Get();
  SystemNetworkManager* manager =
      browser_process ? browser_process->system_network_manager() : nullptr;
  PrefService* local_state =
      browser_process ? browser_process->local_state() : nullptr;
  // Checked together before the options are read, so at this point nothing has been stored.
  if (!manager || !local_state) {
    std::ignore =
        promise.RejectWithErrorText(app_names::kNoSystemNetworkContextError);
    return result;
  }

  // A missing argument, or one that is no object, reads as no options.
  ScriptDictionary options(isolate);
  v8::Local<v8::Value> value;
  if (args->GetNext(&value) && value->IsObject()) {
    options = ScriptDictionary(isolate, value.As<v8::Object>());
  }
  base::Value::Dict dict;
  // Parsed into a fresh dictionary first, so an unknown mode leaves the stored proxy settings as
  // they were.
  if (!ReadProxyOptions(options, &dict)) {
    std::ignore =
        promise.RejectWithErrorText(proxy_option_names::kUnknownModeError);
    return result;
  }
  // The manager hears of the change and sends it to its context first.
  local_state->SetDict(proxy_config::prefs::kProxy, std::move(dict));
  // The preference is stored by now, and a rejection for a missing context does not take it back.
  network::mojom::NetworkContext* context = manager->GetNetworkContext();
  if (!context) {
    std::ignore =
        promise.RejectWithErrorText(app_names::kNoSystemNetworkContextError);
    return result;
  }
  // The promise moves into the reply callback, so it stays pending until the context has answered
  // the reload.
  context->ReloadProxyConfig(base::BindOnce(
      &PendingPromise::ResolveEmptyFromAnyThread, std::move(promise)));
  return result;
}

v8::Local<v8::Promise> ResolveProxy(AppWrapper* /*app*/, gin::Arguments* args) {
  std::string url;
  v8::Local<v8::Value> value;
  // A missing argument skips the conversion and leaves the URL empty; a value that is present but
  // does not convert throws, and then no promise is made.
  if (args->GetNext(&value) && !ConvertToUrl(args->isolate(), value, &url)) {
    args->ThrowError();
    return {};
  }
  PendingPromise promise(args->isolate());
  v8::Local<v8::Promise> result = promise.PromiseObject();
  AppBrowserProcess* browser_process = AppBrowserProcess::Get();
  // Unlike in SetProxy, a missing manager is no rejection here.
  if (!browser_process || !browser_process->system_network_manager()) {
    // Before the system network context exists there is no answer.
    PendingPromise::ResolveFromAnyThread(std::move(promise), std::string());
    return result;
  }
  // The callback owns the promise while the lookup waits its turn in the queue.
  BrowserProxyLookupQueue()->ResolveProxy(
      GURL(url), base::BindOnce(
                     [](PendingPromise promise, const std::string& answer) {
                       PendingPromise::ResolveFromAnyThread(std::move(promise),
                                                            answer);
                     },
                     std::move(promise)));
  return result;
}

}  // namespace vireo
