/*
 * Binds a browser context to one script-visible session object and serves that object's methods. A
 * session is found or made through GetOrCreate; a new one registers itself on the context in its
 * constructor, is pinned against garbage collection, runs its init hook and is announced to the
 * app, in that order. The context holds just a weak reference, while the session holds a raw
 * pointer to the context, so the context must outlive it. Most methods forward to helpers that
 * take the context, and sub-objects such as cookies are made on first read and then cached.
 */
#include "src/session/session_wrapper.h"

#include <v8-exception.h>

#include <vector>

#include "platform/base/check.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/supports_user_data.h"
#include "platform/gin/per_isolate_data.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/preload_script_list.h"
#include "src/net/protocol_wrapper.h"
#include "src/net/proxy_lookup_queue.h"
#include "src/net/web_request_wrapper.h"
#include "src/session/app_download_manager_delegate.h"
#include "src/session/cookies_names.h"
#include "src/session/cookies_wrapper.h"
#include "src/session/net_log_wrapper.h"
#include "src/session/service_worker_names.h"
#include "src/session/session_converters.h"
#include "src/session/session_names.h"
#include "src/session/session_network_settings.h"
#include "src/session/session_service_workers_wrapper.h"
#include "src/session/session_storage_clearing.h"

namespace vireo {

namespace names = session_names;

namespace {

// Attached to a browser context; never owns the session, so a session
// that is gone reads as none.
struct SessionUserData : public base::SupportsUserData::Data {
  explicit SessionUserData(base::WeakPtr<SessionWrapper> session)
      : session(std::move(session)) {}
  base::WeakPtr<SessionWrapper> session;
};

// Calling the constructor from script always throws; sessions are made from native code through
// GetOrCreate.
void ConstructFromScript(gin::Arguments* args) {
  ThrowErrorForArguments(args, names::kConstructorError);
}

// Null until SetAppObjectGetter is called. Sessions made before then work normally but are not
// announced.
SessionWrapper::AppObjectGetter g_app_object_getter = nullptr;

}  // namespace

// Its address identifies the class: the same pointer is used to make wrappers, to register the
// constructor and to look up the instance template.
gin::WrapperInfo SessionWrapper::kWrapperInfo = {};
// Just the address matters, as the key for the context's user data; the value 0 is never read.
const char SessionWrapper::kUserDataKey = 0;

// static
SessionWrapper* SessionWrapper::FromBrowserContext(
    content::BrowserContext* browser_context) {
  // The cast relies on this key being used for SessionUserData and nothing else, since user data
  // carries no type of its own.
  auto* data = static_cast<SessionUserData*>(
      browser_context->GetUserData(&kUserDataKey));
  // Null has two causes: no session was ever attached, or the attached one has been destroyed. In
  // the second case the record is still on the context, but its weak pointer is dead.
  return data ? data->session.get() : nullptr;
}

// static
SessionWrapper::Created SessionWrapper::GetOrCreate(
    v8::Isolate* isolate,
    AppBrowserContext* browser_context) {
  // Keeps to one session per context. An existing session is returned with its wrapper and is
  // neither initialized nor announced a second time.
  if (SessionWrapper* existing = FromBrowserContext(browser_context)) {
    v8::Local<v8::Object> wrapper =
        existing->EnsureWrapper(isolate, &kWrapperInfo);
    // An empty result means that no wrapper could be had; callers must check for it before using
    // either half of the pair.
    if (wrapper.IsEmpty()) {
      return {};
    }
    return {wrapper, existing};
  }
  // The constructor attaches the session to the context, so script that runs from the init hook
  // below and asks for the same context gets this session, not a second one.
  auto* session = new SessionWrapper(isolate, browser_context);
  v8::Local<v8::Object> wrapper =
      session->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    // `EnsureWrapper` deleted the session.
    return {};
  }
  // The order matters. Pinning comes first because the next two calls run script, during which the
  // wrapper could otherwise be collected. The init hook comes before the announcement so that
  // listeners see a session that is already set up.
  session->Pin(isolate, wrapper);
  session->RunInitHook(isolate, wrapper);
  session->AnnounceToApp(isolate, wrapper);
  return {wrapper, session};
}

// static
SessionWrapper::Created SessionWrapper::ForPartition(
    v8::Isolate* isolate,
    const std::string& partition,
    base::Value::Dict options) {
  AppBrowserContext* context = nullptr;
  const std::string_view prefix = names::kPersistPrefix;
  // Three cases: an empty name selects the default context; a name with the prefix is looked up by
  // what follows the prefix; any other name is looked up whole, with the flag set to true. The
  // prefix alone therefore looks up an empty name, not the default context.
  if (partition.empty()) {
    context = AppBrowserContext::DefaultWithOptions(std::move(options));
  } else if (partition.starts_with(prefix)) {
    context = AppBrowserContext::ForPartition(partition.substr(prefix.size()),
                                              false, std::move(options));
  } else {
    context =
        AppBrowserContext::ForPartition(partition, true, std::move(options));
  }
  return GetOrCreate(isolate, context);
}

// static
std::optional<SessionWrapper::Created> SessionWrapper::ForStoragePath(
    v8::Isolate* isolate,
    const base::FilePath& path,
    base::Value::Dict options) {
  // Thrown, not rejected: a promise nobody holds would end the application
  // under Node's default rejection mode.
  if (path.empty()) {
    // An empty optional tells the caller that a script error has been raised. That differs from an
    // engaged optional holding an empty pair, which means that the wrapper could not be made.
    JsErrorRaiser(isolate).RaiseError(names::kEmptyPathError);
    return std::nullopt;
  }
  // A relative path is refused outright instead of being resolved against the working directory.
  if (!path.IsAbsolute()) {
    JsErrorRaiser(isolate).RaiseError(names::kRelativePathError);
    return std::nullopt;
  }
  return GetOrCreate(
      isolate, AppBrowserContext::ForStoragePath(path, std::move(options)));
}

// static
v8::Local<v8::Function> SessionWrapper::GetConstructor(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context) {
  // Built once on first use and never destroyed, so the reference handed over below stays valid
  // until the process ends.
  static const base::NoDestructor<ConstructorClass> kClass(ConstructorClass{
      &kWrapperInfo,
      names::kClassName,
      base::BindRepeating(&ConstructFromScript),
      &SessionWrapper::FillPrototypeTemplate,
      gin::kNumberOfInternalFields,
  });
  return GetConstructorFunction(isolate, context, *kClass);
}

SessionWrapper::SessionWrapper(v8::Isolate* isolate,
                               AppBrowserContext* browser_context)
    : isolate_(isolate),
      emulation_token_(base::UnguessableToken::Create()),
      browser_context_(browser_context) {
  // The destructor and nearly all methods dereference the context without a test, so a null one
  // has to stop here.
  CHECK(browser_context_);
  // Paired with RemoveObserver in the destructor.
  browser_context_->GetDownloadManager()->AddObserver(this);
  AppDownloadManagerDelegate::AttachTo(browser_context_);
  PreloadScriptList::AttachTo(browser_context_);
  ProtocolWrapper::Created protocol = ProtocolWrapper::Create(
      isolate, browser_context_->scheme_handler_registry());
  // A failure here does not stop the session from being made; protocol_ stays empty and
  // GetProtocol then returns undefined.
  if (!protocol.first.IsEmpty()) {
    protocol_.Reset(isolate, protocol.first);
  }
  // Replaces whatever record an earlier, destroyed session left under this key. From this point
  // FromBrowserContext finds the session.
  browser_context_->SetUserData(
      &kUserDataKey,
      std::make_unique<SessionUserData>(weak_factory_.GetWeakPtr()));
  ObserveSpellchecker();
}

// The steps that need the context come first, as the pointer is cleared midway. The context and
// its download manager must therefore still be alive when a session is destroyed.
SessionWrapper::~SessionWrapper() {
  browser_context_->GetDownloadManager()->RemoveObserver(this);
  // Goes early because the dictionary observer points back at this session and could still be
  // called with an event.
  StopObservingSpellchecker();
  // From here on FromBrowserContext gives null, so nothing run by the remaining steps can reach a
  // half-destroyed session through the context.
  weak_factory_.InvalidateWeakPtrs();
  browser_context_ = nullptr;
  isolate_ = nullptr;
  protocol_.Reset();
  cookies_.Reset();
  service_workers_.Reset();
  extensions_.Reset();
  web_request_.Reset();
  pin_.Reset();
}

gin::ObjectTemplateBuilder SessionWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // A session made before the module's first use still gets the class's
  // prototype: the class's instance template is made here then.
  CHECK(!GetConstructor(isolate, isolate->GetCurrentContext()).IsEmpty());
  // Depends on the GetConstructor call above, which makes the instance template this looks up;
  // swapping the two would trip the check below on a session made early.
  v8::Local<v8::ObjectTemplate> instance =
      gin::PerIsolateData::From(isolate)->GetObjectTemplate(&kWrapperInfo);
  CHECK(!instance.IsEmpty());
  return gin::ObjectTemplateBuilder(isolate, names::kClassName, instance);
}

const char* SessionWrapper::GetTypeName() {
  return names::kClassName;
}

// static
void SessionWrapper::FillPrototypeTemplate(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, names::kClassName};
  // Built once because it serves both as a method and as the getter of the storage path accessor,
  // which keeps the two forms in agreement.
  v8::Local<v8::FunctionTemplate> storage_path =
      CreateMethodTemplate(isolate, &SessionWrapper::GetStoragePath, options);
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(
          names::kSetCertificateVerifyProc,
          CreateMethodTemplate(
              isolate, &SessionWrapper::InstallCertVerifyProcedure, options))
      .SetValue(
          names::kSetPermissionRequestHandler,
          CreateMethodTemplate(
              isolate, &SessionWrapper::InstallPermissionRequestHook, options))
      .SetValue(
          names::kSetPermissionCheckHandler,
          CreateMethodTemplate(
              isolate, &SessionWrapper::InstallPermissionCheckHook, options))
      .SetValue(
          names::kSetDevicePermissionHandler,
          CreateMethodTemplate(
              isolate, &SessionWrapper::InstallDevicePermissionHook, options))
      .SetValue(names::kSetUsbProtectedClassesHandler,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::InstallUsbClassHook, options))
      .SetValue(names::kSetBluetoothPairingHandler,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::InstallPairingHook, options))
      .SetValue(names::kSetDisplayMediaRequestHandler,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::InstallDisplayMediaHook, options))
      .SetValue(
          names::kIsPersistent,
          CreateMethodTemplate(isolate, &SessionWrapper::IsPersistent, options))
      .SetValue(
          names::kSetSslConfig,
          CreateMethodTemplate(isolate, &SessionWrapper::SetSslConfig, options))
      .SetValue(names::kRegisterPreloadScript,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::RegisterPreloadScript, options))
      .SetValue(names::kUnregisterPreloadScript,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::UnregisterPreloadScript, options))
      .SetValue(names::kGetPreloadScripts,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::GetPreloadScripts, options))
      .SetValue(names::kGetStoragePath, storage_path)
      .SetAccessor(names::kStoragePath, storage_path)
      .SetAccessor(
          names::kProtocol,
          CreateMethodTemplate(isolate, &SessionWrapper::GetProtocol, options))
      .SetValue(names::kClearStorageData,
                CreateMethodTemplate(isolate, &SessionWrapper::ClearStorageData,
                                     options))
      .SetValue(names::kFlushStorageData,
                CreateMethodTemplate(isolate, &SessionWrapper::FlushStorageData,
                                     options))
      .SetValue(
          names::kResolveHost,
          CreateMethodTemplate(isolate, &SessionWrapper::ResolveHost, options))
      .SetValue(names::kClearHostResolverCache,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::ClearHostResolverCache, options))
      .SetValue(names::kClearAuthCache,
                CreateMethodTemplate(isolate, &SessionWrapper::ClearAuthCache,
                                     options))
      .SetValue(names::kEnableNetworkEmulation,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::EnableNetworkEmulation, options))
      .SetValue(names::kDisableNetworkEmulation,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::DisableNetworkEmulation, options))
      .SetValue(names::kCloseAllConnections,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::CloseAllConnections, options))
      .SetValue(
          names::kSetUserAgent,
          CreateMethodTemplate(isolate, &SessionWrapper::SetUserAgent, options))
      .SetValue(
          names::kGetUserAgent,
          CreateMethodTemplate(isolate, &SessionWrapper::GetUserAgent, options))
      .SetAccessor(names::kWebRequest,
                   CreateMethodTemplate(isolate, &SessionWrapper::GetWebRequest,
                                        options))
      .SetAccessor(
          cookies_names::kCookiesAccessor,
          CreateMethodTemplate(isolate, &SessionWrapper::GetCookies, options))
      .SetAccessor(
          service_worker_names::kServiceWorkersAccessor,
          CreateMethodTemplate(
              isolate, &SessionWrapper::GetServiceWorkerContext, options))
      .SetAccessor(names::kExtensionsAccessor,
                   CreateMethodTemplate(isolate, &SessionWrapper::GetExtensions,
                                        options))
      .SetAccessor(
          names::kNetLogAccessor,
          CreateMethodTemplate(isolate, &SessionWrapper::GetNetLog, options))
      .Build();
  // Further groups of methods are added to the same prototype, each by its own function. A new
  // group needs a call here, or its methods never appear on sessions.
  FillDownloadMethods(isolate, prototype);
  FillCacheMethods(isolate, prototype);
  FillSharedDictionaryMethods(isolate, prototype);
  FillBrowsingDataMethods(isolate, prototype);
  FillProxyMethods(isolate, prototype);
  FillSpellcheckMethods(isolate, prototype);
}

// Unlike the other sub-objects, this one is made in the constructor, so a read never creates it;
// undefined means that its creation failed back then.
v8::Local<v8::Value> SessionWrapper::GetProtocol(v8::Isolate* isolate) {
  if (protocol_.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return protocol_.Get(isolate);
}

// Made on the first read and kept, so script gets the identical object each time and can compare
// it or hang listeners on it. A failure is not stored: the read returns undefined and the next one
// tries again.
v8::Local<v8::Value> SessionWrapper::GetCookies(v8::Isolate* isolate) {
  if (cookies_.IsEmpty()) {
    CookiesWrapper::Created cookies =
        CookiesWrapper::Create(isolate, browser_context_);
    if (cookies.first.IsEmpty()) {
      return v8::Undefined(isolate);
    }
    cookies_.Reset(isolate, cookies.first);
  }
  return cookies_.Get(isolate);
}

// Caches on first read in the same way as GetCookies; the cached handle is dropped in the
// destructor.
v8::Local<v8::Value> SessionWrapper::GetServiceWorkerContext(
    v8::Isolate* isolate) {
  if (service_workers_.IsEmpty()) {
    SessionServiceWorkersWrapper::Created workers =
        SessionServiceWorkersWrapper::Create(isolate, browser_context_);
    if (workers.first.IsEmpty()) {
      return v8::Undefined(isolate);
    }
    service_workers_.Reset(isolate, workers.first);
  }
  return service_workers_.Get(isolate);
}

namespace {
// Shared by all sessions. While it is null, the extensions accessor reads as undefined.
SessionWrapper::ExtensionsObjectMaker g_extensions_maker = nullptr;
}  // namespace

// static
void SessionWrapper::SetExtensionsObjectMaker(ExtensionsObjectMaker maker) {
  // Takes effect for sessions whose extensions object has not been made yet, including those that
  // already returned undefined. A session that has cached its object keeps it.
  g_extensions_maker = maker;
}

v8::Local<v8::Value> SessionWrapper::GetExtensions(v8::Isolate* isolate) {
  if (extensions_.IsEmpty()) {
    // A missing maker and a maker that returns an empty handle end the same way, with undefined
    // and nothing cached.
    v8::Local<v8::Object> extensions =
        g_extensions_maker ? g_extensions_maker(isolate, browser_context_)
                           : v8::Local<v8::Object>();
    if (extensions.IsEmpty()) {
      return v8::Undefined(isolate);
    }
    extensions_.Reset(isolate, extensions);
  }
  return extensions_.Get(isolate);
}

// Create returns a bare object here instead of a pair, so the emptiness test is on the handle
// itself; the caching is otherwise that of GetCookies.
v8::Local<v8::Value> SessionWrapper::GetNetLog(v8::Isolate* isolate) {
  if (net_log_.IsEmpty()) {
    v8::Local<v8::Object> log =
        NetLogWrapper::Create(isolate, browser_context_);
    if (log.IsEmpty()) {
      return v8::Undefined(isolate);
    }
    net_log_.Reset(isolate, log);
  }
  return net_log_.Get(isolate);
}

// The wrapper is made when script first asks for it, so a session whose web requests are never
// looked at pays nothing for it.
v8::Local<v8::Value> SessionWrapper::GetWebRequest(v8::Isolate* isolate) {
  if (web_request_.IsEmpty()) {
    WebRequestWrapper::Created web_request =
        WebRequestWrapper::Create(isolate, browser_context_);
    if (web_request.first.IsEmpty()) {
      return v8::Undefined(isolate);
    }
    web_request_.Reset(isolate, web_request.first);
  }
  return web_request_.Get(isolate);
}

v8::Local<v8::Promise> SessionWrapper::ClearStorageData(gin::Arguments* args) {
  // The namespace has to be spelled out: inside the class the bare name finds this very method,
  // which hides the free function. The other forwarders written with vireo:: need it for the same
  // reason.
  return vireo::ClearStorageData(browser_context_, args);
}

void SessionWrapper::FlushStorageData() {
  vireo::FlushStorageData(browser_context_);
}

v8::Local<v8::Value> SessionWrapper::ResolveHost(gin::Arguments* args) {
  return ResolveSessionHost(browser_context_, args);
}

v8::Local<v8::Promise> SessionWrapper::ClearHostResolverCache(
    v8::Isolate* isolate) {
  return vireo::ClearHostResolverCache(browser_context_, isolate);
}

v8::Local<v8::Promise> SessionWrapper::ClearAuthCache(v8::Isolate* isolate) {
  return vireo::ClearAuthCache(browser_context_, isolate);
}

void SessionWrapper::EnableNetworkEmulation(gin::Arguments* args) {
  // The token is created once in the constructor and passed to both the enabling and the disabling
  // call, so the two refer to the same emulation and sessions don't share one.
  vireo::EnableNetworkEmulation(browser_context_, emulation_token_, args);
}

void SessionWrapper::DisableNetworkEmulation() {
  vireo::DisableNetworkEmulation(browser_context_, emulation_token_);
}

v8::Local<v8::Promise> SessionWrapper::CloseAllConnections(
    v8::Isolate* isolate) {
  return vireo::CloseAllConnections(browser_context_, isolate);
}

void SessionWrapper::SetUserAgent(gin::Arguments* args) {
  SetSessionUserAgent(browser_context_, args);
}

// Reads from the context, not from a copy in the session, so there is no second value to keep in
// step.
std::string SessionWrapper::GetUserAgent() {
  return GetSessionUserAgent(browser_context_);
}

// Keeps the wrapper reachable even when script holds no reference to it. Without this, a session
// still in use by its context could be collected; the handle is released in the destructor.
void SessionWrapper::Pin(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
  pin_.Reset(isolate, wrapper);
}

void SessionWrapper::RunInitHook(v8::Isolate* isolate,
                                 v8::Local<v8::Object> wrapper) {
  // An exception takes Node's uncaught-exception path; the session stays.
  CallJsMethodWithArgs(isolate, wrapper, names::kInitHook);
}

// static
void SessionWrapper::SetAppObjectGetter(AppObjectGetter getter) {
  // Concerns sessions made afterwards; those that already exist are not announced later.
  g_app_object_getter = getter;
}

// Gives up quietly if there is no getter, no app object or no event object. The session has been
// pinned and initialized by then and is returned to the caller either way.
void SessionWrapper::AnnounceToApp(v8::Isolate* isolate,
                                   v8::Local<v8::Object> wrapper) {
  if (!g_app_object_getter) {
    return;
  }
  v8::Local<v8::Object> app = g_app_object_getter(isolate);
  if (app.IsEmpty()) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (!event_object) {
    return;
  }
  // Emitted on the app, with the new session's wrapper as the argument after the event. The
  // outcome is not looked at, so a listener can't prevent the session from being made.
  EmitEventWithArgs(isolate, app, names::kSessionCreatedEvent, event, wrapper);
}

bool SessionWrapper::IsPersistent() {
  return !browser_context_->IsOffTheRecord();
}

void SessionWrapper::SetSslConfig(network::mojom::SSLConfigPtr config) {
  browser_context_->ApplySslSettings(std::move(config));
}

// Returns the script's id, or an empty string together with a raised error. Both checks come
// before the append, so a refused script leaves the list as it was.
std::string SessionWrapper::RegisterPreloadScript(v8::Isolate* isolate,
                                                  PreloadScript script) {
  std::vector<PreloadScript>& scripts =
      PreloadScriptList::FromBrowserContext(browser_context_)->scripts();
  // Ids have to be unique because UnregisterPreloadScript removes by id and stops at the first
  // match. The scripts hang on the context, not on the session.
  for (const PreloadScript& existing : scripts) {
    if (existing.id == script.id) {
      JsErrorRaiser(isolate).RaiseError(names::kDuplicatePreloadIdError +
                                        script.id);
      return std::string();
    }
  }
  // A relative path is an error unless the script allows it; with that permission it is logged and
  // then registered all the same.
  if (!script.file_path.IsAbsolute()) {
    const std::string path = script.file_path.AsUTF8Unsafe();
    if (!script.allow_relative_path) {
      JsErrorRaiser(isolate).RaiseError(names::kRelativePreloadPathError +
                                        path);
      return std::string();
    }
    LOG(ERROR) << names::kRelativePreloadPathLog << path;
  }
  scripts.push_back(std::move(script));
  // The id is read back from the list because the parameter was moved from on the line above.
  return scripts.back().id;
}

void SessionWrapper::UnregisterPreloadScript(v8::Isolate* isolate,
                                             const std::string& id) {
  std::vector<PreloadScript>& scripts =
      PreloadScriptList::FromBrowserContext(browser_context_)->scripts();
  for (auto it = scripts.begin(); it != scripts.end(); ++it) {
    if (it->id == id) {
      scripts.erase(it);
      // Leaving at once is needed, as the erase invalidates the iterator that the loop would
      // advance. An unknown id falls out of the loop and raises an error.
      return;
    }
  }
  JsErrorRaiser(isolate).RaiseError(names::kUnknownPreloadIdError + id);
}

v8::Local<v8::Value> SessionWrapper::GetPreloadScripts(v8::Isolate* isolate) {
  // A copy, not a reference, so the conversion works on a fixed snapshot even if the list changes
  // meanwhile. Changing the returned array does not change what is registered.
  const std::vector<PreloadScript> scripts =
      PreloadScriptList::FromBrowserContext(browser_context_)->scripts();
  return ConvertRecordListToArray(isolate, scripts);
}

// Gives null, not an empty string, for an off-the-record context, so script can test for it
// directly; this is the same condition that makes IsPersistent return false.
v8::Local<v8::Value> SessionWrapper::GetStoragePath(v8::Isolate* isolate) {
  if (browser_context_->IsOffTheRecord()) {
    return v8::Null(isolate);
  }
  return gin::ConvertToV8(isolate, browser_context_->GetPath());
}

}  // namespace vireo
