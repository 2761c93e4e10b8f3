/*
 * Fills the net module's exports object and registers the module under its name from net_names.
 * The online state, header checks and file URL conversion are synchronous wrappers over the
 * network library, while ResolveHost returns a promise that is moved into a ResolveHostClient's
 * completion callback. CreateUrlLoader is exported here as well but is declared with the URL
 * loader request.
 */
#include "src/api/net/net_module.h"

#include <node.h>
#include <v8.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/base/network_change_notifier.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/url/gurl.h"
#include "src/api/net/url_loader_request.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/process_type_flags.h"
#include "src/common/net/net_names.h"
#include "src/net/resolve_host_client.h"
#include "src/session/resolve_host_options.h"
#include "src/utility/utility_network_bundle.h"

namespace vireo {
namespace {

namespace names = net_names;

// An unknown connection type counts as online, since only a reported lack of connection makes
// IsOffline true.
bool IsOnline() {
  return !net::NetworkChangeNotifier::IsOffline();
}

bool IsValidHeaderName(const std::string& name) {
  return net::HttpUtil::IsValidHeaderName(name);
}

bool IsValidHeaderValue(const std::string& value) {
  return net::HttpUtil::IsValidHeaderValue(value);
}

v8::Local<v8::Value> FileUrlToFilePath(v8::Isolate* isolate,
                                       const std::string& url) {
  base::FilePath path;
  // A string that is not a usable file URL raises an error; the undefined returned along with it
  // is only a filler.
  if (!net::FileURLToFilePath(GURL(url), &path)) {
    JsErrorRaiser(isolate).RaiseError(names::kFileUrlConversionFailed);
    return v8::Undefined(isolate);
  }
  // Passed on as UTF-16, which V8 strings can hold directly, whatever encoding the platform uses
  // for paths.
  return ConvertWideStringToV8(isolate, path.AsUTF16Unsafe());
}

v8::Local<v8::Value> ResolveHost(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::string host;
  // Peeking tests the type before the argument is consumed, so a number such as 5 throws instead
  // of being turned into "5". The handle is empty when no argument was given, hence that test
  // before IsString.
  if (!args->PeekNext().IsEmpty() && args->PeekNext()->IsString()) {
    args->GetNext(&host);
  } else {
    args->ThrowError();
    return v8::Undefined(isolate);
  }
  std::optional<network::mojom::ResolveHostParameters> parameters;
  // Bad arguments throw at once, before a promise exists; the failure further down rejects the
  // promise instead.
  if (!ReadResolveHostOptionsParameter(args, &parameters)) {
    args->ThrowError();
    return v8::Undefined(isolate);
  }
  PendingPromise promise(isolate);
  // Taken now because the promise itself is moved into the completion callback below and cannot be
  // used here afterwards.
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  // Stays null in the main process, which selects Start over StartWith at the end.
  network::mojom::HostResolver* child_resolver = nullptr;
  if (!InMainProcess()) {
    // A utility child asks the resolver the browser made for it; one
    // launched without a network context has none.
    child_resolver = UtilityNetworkBundle::Get()->GetHostResolver();
    if (!child_resolver) {
      promise.RejectWithErrorText(net::ErrorToString(net::ERR_FAILED));
      return handle;
    }
  }
  // The client gets its own heap copy of the options, or null when none were read.
  auto client = base::MakeRefCounted<ResolveHostClient>(
      nullptr, std::move(host),
      parameters
          ? std::make_unique<network::mojom::ResolveHostParameters>(*parameters)
          : nullptr,
      base::BindOnce(&CompleteResolveHostPromise, std::move(promise)));
  if (child_resolver) {
    client->StartWith(child_resolver);
  } else {
    client->Start();
  }
  return handle;
}

void FillNetExports(v8::Isolate* isolate,
                    v8::Local<v8::Context> /*context*/,
                    v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kIsOnline, &IsOnline);
  SetExportMethod(isolate, exports, names::kIsValidHeaderName,
                  &IsValidHeaderName);
  SetExportMethod(isolate, exports, names::kIsValidHeaderValue,
                  &IsValidHeaderValue);
  SetExportMethod(isolate, exports, names::kCreateUrlLoader, &CreateUrlLoader);
  SetExportMethod(isolate, exports, names::kFileUrlToFilePath,
                  &FileUrlToFilePath);
  SetExportMethod(isolate, exports, names::kResolveHost, &ResolveHost);
}

// Registration is given this record's address, so it has static storage instead of living inside
// the function.
node::node_module g_net_module =
    VIREO_MODULE_BINDING_RECORD(names::kNetModule,
                                InitializeModuleBinding<&FillNetExports>);

}  // namespace

void RegisterNetModule() {
  RegisterModuleBinding(&g_net_module);
}

}  // namespace vireo
