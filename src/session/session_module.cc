/*
 * Provides the script-facing session module: its exports, and the hooks through which other parts
 * of the browser reach sessions. RegisterSessionModule installs the hooks and links the binding
 * record, whose initializer later fills the exports with the class and two lookup functions. Both
 * lookups refuse to run before the application is ready, then read their first argument, then the
 * options, and return the session's script object or null. MakeSessionWebRequest takes the
 * opposite direction, from a browser context to a script object, creating the session if needed.
 */
#include "src/session/session_module.h"

#include <node.h>
#include <v8.h>

#include <optional>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/gin/arguments.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_lifecycle.h"
#include "src/net/protocol_loader_factories.h"
#include "src/net/web_request_wrapper.h"
#include "src/session/frame_network_hints_handler.h"
#include "src/session/session_names.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace names = session_names;

namespace {

// Throws the not-ready error unless the application is ready.
bool RefuseBeforeReady(gin::Arguments* args) {
  // No lifecycle object counts as not ready. When this returns true an exception is pending, so
  // the caller must return at once without reading arguments.
  AppLifecycle* lifecycle = AppLifecycle::Get();
  if (lifecycle && lifecycle->IsReady()) {
    return false;
  }
  JsErrorRaiser(args->isolate()).RaiseTypeError(names::kNotReadyError);
  args->Return(v8::Null(args->isolate()));
  return true;
}

// The options argument after the first; a missing one or one that is no
// object gives no options.
base::Value::Dict ReadOptions(gin::Arguments* args) {
  // Reads from wherever the argument cursor stands, so the caller must have moved past the first
  // argument.
  base::Value::Dict options;
  v8::Local<v8::Value> value;
  if (args->GetNext(&value)) {
    ConvertV8ToDictionaryValue(args->isolate(), value, &options);
  }
  return options;
}

void SessionModuleFromPartition(gin::Arguments* args) {
  if (RefuseBeforeReady(args)) {
    return;
  }
  std::string partition;
  if (!args->GetNext(&partition)) {
    ThrowErrorForNextArgument(args);
    return;
  }
  // Options are read only here, after the partition was taken, because both share the same cursor.
  SessionWrapper::Created session = SessionWrapper::ForPartition(
      args->isolate(), partition, ReadOptions(args));
  if (session.first.IsEmpty()) {
    args->Return(v8::Null(args->isolate()));
    return;
  }
  args->SetReturnValue(session.first);
}

void SessionModuleFromPath(gin::Arguments* args) {
  if (RefuseBeforeReady(args)) {
    return;
  }
  base::FilePath path;
  // Only looks at the argument, since the path conversion is a separate function that needs the
  // raw value. The cursor stays on it for the error, and an empty handle means no argument was
  // passed.
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty() || !ConvertToFilePath(args->isolate(), value, &path)) {
    ThrowErrorForNextArgument(args);
    return;
  }
  // Without this step ReadOptions would take the path itself as the options.
  args->Skip();
  std::optional<SessionWrapper::Created> session =
      SessionWrapper::ForStoragePath(args->isolate(), path, ReadOptions(args));
  // No result and a result without a script object both come out as null.
  if (!session || session->first.IsEmpty()) {
    args->Return(v8::Null(args->isolate()));
    return;
  }
  args->SetReturnValue(session->first);
}

void FillSessionExports(v8::Isolate* isolate,
                        v8::Local<v8::Context> context,
                        v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> constructor =
      SessionWrapper::GetConstructor(isolate, context);
  // A failed or throwing Set counts as false. The two functions are then left out as well, so the
  // exports never offer them without the class.
  if (constructor.IsEmpty() ||
      !exports
           ->Set(context, gin::StringToSymbol(isolate, names::kClassName),
                 constructor)
           .FromMaybe(false)) {
    return;
  }
  SetExportMethod(isolate, exports, names::kFromPartition,
                  base::BindRepeating(&SessionModuleFromPartition));
  SetExportMethod(isolate, exports, names::kFromPath,
                  base::BindRepeating(&SessionModuleFromPath));
}

// Has static storage because Node.js keeps a pointer to the record once it is linked.
node::node_module g_session_module =
    VIREO_MODULE_BINDING_RECORD(names::kModuleName,
                                InitializeModuleBinding<&FillSessionExports>);

// The session's web-request object, made with the session when a load
// comes before any script asked for either.
WebRequestWrapper* MakeSessionWebRequest(
    content::BrowserContext* browser_context) {
  // The caller may be native code with no script running, so the isolate is locked first and a
  // handle scope opened before any handle is made.
  v8::Isolate* isolate = GetMainIsolate();
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  // An existing session is reused, so script and network loads share one web-request object. The
  // cast relies on the context being an AppBrowserContext.
  SessionWrapper* session = SessionWrapper::FromBrowserContext(browser_context);
  if (!session) {
    session = SessionWrapper::GetOrCreate(
                  isolate, static_cast<AppBrowserContext*>(browser_context))
                  .second;
  }
  if (!session) {
    return nullptr;
  }
  v8::Local<v8::Value> object = session->GetWebRequest(isolate);
  return static_cast<WebRequestWrapper*>(
      UnwrapWrappedObject(isolate, object, &WebRequestWrapper::kWrapperInfo));
}

}  // namespace

void RegisterSessionModule() {
  WebRequestWrapper::SetSessionObjectMaker(&MakeSessionWebRequest);
  // Protocol answers may name the session whose context fetches for them.
  SetSessionContextReader([](v8::Isolate* isolate,
                             v8::Local<v8::Value> value) -> AppBrowserContext* {
    // A value that is no session unwraps to null, and the reader then reports no context.
    auto* session = static_cast<SessionWrapper*>(
        UnwrapWrappedObject(isolate, value, &SessionWrapper::kWrapperInfo));
    return session ? session->browser_context() : nullptr;
  });
  AppBrowserClient::SetNetworkHintsBinder(&BindPerFrameHostInterface);
  RegisterModuleBinding(&g_session_module);
}

}  // namespace vireo
