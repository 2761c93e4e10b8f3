#include "src/api/net/test/net_test_controls.h"

#include <node.h>
#include <v8.h>

#include <memory>

#include "platform/network/net/base/network_change_notifier.h"
#include "src/bridge/module_binding.h"

namespace vireo {
namespace {

// The notifier the controls made; none until the first call.
std::unique_ptr<net::NetworkChangeNotifier>& Notifier() {
  static std::unique_ptr<net::NetworkChangeNotifier>* const notifier =
      new std::unique_ptr<net::NetworkChangeNotifier>;
  return *notifier;
}

// A connection type outside the engine's stops nothing: it is kept as
// given, and only 6 means offline.
void SetConnectionType(int type) {
  auto connection =
      static_cast<net::NetworkChangeNotifier::ConnectionType>(type);
  if (!Notifier()) {
    Notifier() = std::make_unique<net::NetworkChangeNotifier>(connection);
    return;
  }
  Notifier()->SetConnectionType(connection);
}

void RemoveNotifier() {
  Notifier().reset();
}

void FillNetTestingExports(v8::Isolate* isolate,
                           v8::Local<v8::Context> /*context*/,
                           v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "setConnectionType", &SetConnectionType);
  SetExportMethod(isolate, exports, "removeNotifier", &RemoveNotifier);
}

node::node_module g_net_testing_module = VIREO_MODULE_BINDING_RECORD(
    "net_test",
    InitializeModuleBinding<&FillNetTestingExports>);

}  // namespace

void RegisterNetTestingModule() {
  RegisterModuleBinding(&g_net_testing_module);
}

}  // namespace vireo
