/*
 * Turns the reports of the platform's updater into events on one script object and runs the
 * quit-and-install sequence. Filling the module's exports creates that object, whose constructor
 * makes it the delegate in `g_delegate`; a report made to the delegate then lands in one of the
 * On... methods, which emits on the script object. A downloaded update also hands the script a
 * function that leads to QuitAndInstall, which closes the open windows and is run again by
 * OnAllWindowsClosed. Everything shares the main isolate and belongs on the UI thread.
 */
#include "src/api/app/modules/auto_updater_module.h"

#include <node.h>
#include <v8.h>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "src/api/app/modules/auto_updater_names.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"

namespace vireo {
namespace {

namespace names = auto_updater_names;

// Not owned. The updater's constructor sets it and its destructor clears it, so readers must
// expect null outside that span.
AutoUpdaterDelegate* g_delegate = nullptr;

// The quit-and-install function offered with a downloaded update; its
// arguments are ignored.
void RunQuitAndInstall(AutoUpdaterWrapper* updater, gin::Arguments* args) {
  // Promise jobs queued by listeners of the quit event run when the outermost such scope closes,
  // not at some later script call.
  v8::MicrotasksScope microtasks(args->isolate(),
                                 args->GetContext()->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kRunMicrotasks);
  updater->QuitAndInstall();
}

void FillAutoUpdaterExports(v8::Isolate* isolate,
                            v8::Local<v8::Context> context,
                            v8::Local<v8::Object> exports) {
  v8::Local<v8::Object> updater = AutoUpdaterWrapper::Create(isolate);
  // An updater that cannot be made ends the process here, so the module is never seen without its
  // export.
  CHECK(!updater.IsEmpty());
  // Set answers Nothing when it throws; FromMaybe turns that into false, so a throw and a plain
  // refusal both end the process.
  CHECK(exports
            ->Set(context, gin::StringToSymbol(isolate, names::kUpdaterExport),
                  updater)
            .FromMaybe(false));
}

// Registration hands out this record's address, so it needs static storage.
node::node_module g_auto_updater_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillAutoUpdaterExports>);

}  // namespace

void SetUpdaterDelegate(AutoUpdaterDelegate* delegate) {
  g_delegate = delegate;
}

AutoUpdaterDelegate* GetUpdaterDelegate() {
  return g_delegate;
}

gin::WrapperInfo AutoUpdaterWrapper::kWrapperInfo;

// static
v8::Local<v8::Object> AutoUpdaterWrapper::Create(v8::Isolate* isolate) {
  // The constructor already makes the object the delegate, before it has a script object.
  auto* updater = new AutoUpdaterWrapper;
  // Until the wrapper exists, the updater is its own: the wrapper deletes
  // it once collected.
  return updater->EnsureWrapper(isolate, &kWrapperInfo);
}

AutoUpdaterWrapper::AutoUpdaterWrapper() {
  // The last updater made wins: a second one takes the reports over from the first.
  SetUpdaterDelegate(this);
}

AutoUpdaterWrapper::~AutoUpdaterWrapper() {
  // The delegate may have been replaced meanwhile. If updater A was followed by B, deleting A must
  // leave B in place.
  if (GetUpdaterDelegate() == this) {
    SetUpdaterDelegate(nullptr);
  }
  // Deleted while still waiting for windows: the registry would otherwise keep a pointer to a dead
  // observer.
  if (observing_windows_) {
    WindowRegistry::GetInstance()->RemoveObserver(this);
  }
}

gin::ObjectTemplateBuilder AutoUpdaterWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // Only the inherited emitter methods.
  return BuildObjectTemplate(isolate, &kWrapperInfo, names::kClassName);
}

const char* AutoUpdaterWrapper::GetTypeName() {
  return names::kClassName;
}

void AutoUpdaterWrapper::EmitPlain(const char* name) {
  v8::Isolate* isolate = GetMainIsolate();
  // Reports come from native code, which may have no handle scope open for the handles made below.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  // Without a script object there is nobody to tell, so the report is dropped.
  if (wrapper.IsEmpty()) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (event_object) {
    EmitEventWithArgs(isolate, wrapper, name, event);
  }
}

// Opens no handle scope: the caller already needs one to hold `error`.
void AutoUpdaterWrapper::EmitError(v8::Local<v8::Value> error,
                                   const std::string& message) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (!wrapper.IsEmpty()) {
    EmitEventWithArgs(isolate, wrapper, names::kErrorEvent, error, message);
  }
}

void AutoUpdaterWrapper::OnError(const std::string& message) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  // The text goes out twice, inside the Error and as a second argument of its own.
  EmitError(v8::Exception::Error(gin::StringToV8(isolate, message)), message);
}

void AutoUpdaterWrapper::OnErrorWithCode(const std::string& message,
                                         int32_t code,
                                         const std::string& domain) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> error =
      v8::Exception::Error(gin::StringToV8(isolate, message));
  v8::Local<v8::Object> object = error.As<v8::Object>();
  // Both properties are in place before any listener sees the Error. If either cannot be set, no
  // event is emitted.
  if (!object
           ->Set(context, gin::StringToV8(isolate, names::kErrorCode),
                 v8::Integer::New(isolate, code))
           .FromMaybe(false) ||
      !object
           ->Set(context, gin::StringToV8(isolate, names::kErrorDomain),
                 gin::StringToV8(isolate, domain))
           .FromMaybe(false)) {
    return;
  }
  EmitError(error, message);
}

void AutoUpdaterWrapper::OnCheckStarted() {
  EmitPlain(names::kCheckingForUpdateEvent);
}

void AutoUpdaterWrapper::OnUpdateFound() {
  EmitPlain(names::kUpdateAvailableEvent);
}

void AutoUpdaterWrapper::OnNoUpdate() {
  EmitPlain(names::kUpdateNotAvailableEvent);
}

void AutoUpdaterWrapper::OnUpdateDownloaded(const std::string& release_notes,
                                            const std::string& release_name,
                                            base::Time release_date,
                                            const std::string& update_url) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  v8::Local<v8::Value> date;
  // Script dates count milliseconds from the Unix epoch, so 1.5 seconds after it becomes 1500.
  // Script object and date are both settled before an event object is made.
  if (wrapper.IsEmpty() ||
      !v8::Date::New(context, release_date.InMillisecondsFSinceUnixEpoch())
           .ToLocal(&date)) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (!event_object) {
    return;
  }
  // The wrapper outlives every script function: the exports hold it.
  v8::Local<v8::Function> quit_and_install = CreateFunctionFromNativeCallback(
      isolate, base::BindRepeating(&RunQuitAndInstall, base::Unretained(this)));
  // Listeners receive the arguments in this order: event, notes, name, date, URL, function.
  EmitEventWithArgs(isolate, wrapper, names::kUpdateDownloadedEvent, event,
                    release_notes, release_name, date, update_url,
                    quit_and_install);
}

void AutoUpdaterWrapper::QuitAndInstall() {
  // Emitted on each pass: once for the request and, if windows had to close first, again when
  // OnAllWindowsClosed comes back here.
  EmitPlain(names::kBeforeQuitForUpdateEvent);
  WindowRegistry* windows = WindowRegistry::GetInstance();
  if (windows->IsEmpty()) {
    // Installing is the platform updater's, which does nothing here.
    return;
  }
  // Calling again while windows are still closing must not add the observer twice. Observing
  // starts before CloseAll so that a closing reported during that call is not missed.
  if (!observing_windows_) {
    observing_windows_ = true;
    windows->AddObserver(this);
  }
  windows->CloseAll();
}

void AutoUpdaterWrapper::OnAllWindowsClosed() {
  // Later window closings are not this install's.
  observing_windows_ = false;
  // The flag and the registration are both undone before the second pass, so if a window is open
  // again by then, QuitAndInstall can register anew and wait once more.
  WindowRegistry::GetInstance()->RemoveObserver(this);
  QuitAndInstall();
}

void RegisterAutoUpdaterModule() {
  RegisterModuleBinding(&g_auto_updater_module);
}

}  // namespace vireo
