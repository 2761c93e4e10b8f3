/*
 * Lets script-level tests fake the connection type and inspect the latest URL loader request.
 * SetConnectionType and RemoveNotifier share one notifier held in a function-local static, while
 * GetConnectionType reads the process-wide state. Filling the exports also installs RecordRequest
 * as an observer; it overwrites one stored dictionary, which script fetches through
 * lastUrlLoaderRequest. Requests made before the exports are filled are therefore not recorded.
 */
#include "src/api/net/test/net_test_controls.h"

#include <node.h>
#include <v8.h>

#include <memory>
#include <optional>

#include "platform/base/values.h"
#include "platform/content/public/browser/network_service_instance.h"
#include "platform/network/net/base/network_change_notifier.h"
#include "src/api/net/url_loader_request.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/module_binding.h"

namespace vireo {
namespace {

// The notifier the controls hold: the one the network service started,
// taken over at the first call, or one of their own.
std::unique_ptr<net::NetworkChangeNotifier>& Notifier() {
  // The holder is never deleted, so no destructor runs for it at process exit. What it holds may
  // be null, and while it is, each call tries the takeover again.
  static std::unique_ptr<net::NetworkChangeNotifier>* const notifier =
      new std::unique_ptr<net::NetworkChangeNotifier>;
  if (!*notifier) {
    *notifier = content::TakeNetworkChangeNotifierForTesting();
  }
  return *notifier;
}

// A connection type outside the engine's stops nothing: it is kept as
// given, and only 6 means offline. The machine's changes no longer count.
void SetConnectionType(int type) {
  auto connection =
      static_cast<net::NetworkChangeNotifier::ConnectionType>(type);
  // Still null when there was nothing to take over, for example after removeNotifier. A new
  // notifier then starts with the wanted type, so no separate change is needed.
  if (!Notifier()) {
    Notifier() = std::make_unique<net::NetworkChangeNotifier>(connection);
    return;
  }
  Notifier()->SetConnectionTypeForTesting(connection);
}

void RemoveNotifier() {
  // Notifier() first takes over the one the network service started, so even a first call destroys
  // that one and does not just clear an empty holder.
  Notifier().reset();
}

// 0 (unknown) without a notifier.
int GetConnectionType() {
  return net::NetworkChangeNotifier::GetConnectionType();
}

// What the last request of `createUrlLoader` carried, field by field.
std::optional<base::Value::Dict>& LastRequest() {
  static std::optional<base::Value::Dict>* const last =
      new std::optional<base::Value::Dict>;
  return *last;
}

void RecordRequest(const network::ResourceRequest& request,
                   uint32_t load_options) {
  base::Value::Dict record;
  // base::Value has no unsigned type. A double holds any uint32_t exactly, while an int would turn
  // 4294967295 into -1.
  record.Set("loadOptions", static_cast<double>(load_options));
  record.Set("loadFlags", request.load_flags);
  record.Set("credentialsMode", request.credentials_mode);
  record.Set("mode", request.mode);
  record.Set("destination", request.destination);
  record.Set("priority", request.priority);
  record.Set("priorityIncremental", request.priority_incremental);
  record.Set("referrerPolicy", request.referrer_policy);
  record.Set("referrer", request.referrer.spec());
  record.Set("initiator", request.request_initiator);
  record.Set("siteForCookies", request.site_for_cookies.spec());
  // Without trusted_params the key is left out, so script sees undefined, which differs from a
  // recorded false.
  if (request.trusted_params) {
    record.Set("hasUserActivation",
               request.trusted_params->has_user_activation);
  }
  std::string body = "none";
  if (request.request_body) {
    const auto& elements = request.request_body->elements();
    // Only a body of exactly one chunked pipe element is "chunked". Any other body, even one with
    // no elements, is "bytes", and "none" means there was no body object.
    body =
        elements.size() == 1 && elements[0].type() ==
                                    network::DataElement::Tag::kChunkedDataPipe
            ? "chunked"
            : "bytes";
  }
  record.Set("body", body);
  LastRequest() = std::move(record);
}

v8::Local<v8::Value> GetLastUrlLoaderRequest(v8::Isolate* isolate) {
  if (!LastRequest()) {
    return v8::Null(isolate);
  }
  // Cloned because a Dict can be moved but not copied implicitly, and the stored record must
  // survive for later reads.
  return ConvertBaseValueToV8(isolate, base::Value(LastRequest()->Clone()));
}

void FillNetTestingExports(v8::Isolate* isolate,
                           v8::Local<v8::Context> /*context*/,
                           v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "setConnectionType", &SetConnectionType);
  SetExportMethod(isolate, exports, "removeNotifier", &RemoveNotifier);
  SetExportMethod(isolate, exports, "getConnectionType", &GetConnectionType);
  // Nothing in these controls takes the observer off again once it is installed.
  SetUrlLoaderRequestObserverForTesting(&RecordRequest);
  SetExportMethod(isolate, exports, "lastUrlLoaderRequest",
                  &GetLastUrlLoaderRequest);
}

node::node_module g_net_testing_module = VIREO_MODULE_BINDING_RECORD(
    "net_test",
    InitializeModuleBinding<&FillNetTestingExports>);

}  // namespace

void RegisterNetTestingModule() {
  RegisterModuleBinding(&g_net_testing_module);
}

}  // namespace vireo
