#include "src/api/app/app_wrapper.h"

#include <v8.h>

#include "platform/base/json/json_writer.h"
#include "platform/base/no_destructor.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "src/api/app/app_names.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/method_binding.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/app_main_parts.h"

namespace vireo {
namespace {

// The launch information as a script object; an empty object when it does
// not convert.
v8::Local<v8::Value> DictToV8(v8::Isolate* isolate,
                              const base::Value::Dict& dict) {
  std::string json;
  v8::Local<v8::Value> value;
  if (!base::JSONWriter::Write(base::Value(dict.Clone()), &json) ||
      !v8::JSON::Parse(isolate->GetCurrentContext(),
                       gin::StringToV8(isolate, json))
           .ToLocal(&value)) {
    return v8::Object::New(isolate);
  }
  return value;
}

}  // namespace

gin::WrapperInfo AppWrapper::kWrapperInfo;

// static
AppWrapper* AppWrapper::Get() {
  static AppWrapper* instance = new AppWrapper;
  return instance;
}

AppWrapper::AppWrapper() {
  AppLifecycle::Get()->AddObserver(this);
}

AppWrapper::~AppWrapper() {
  if (AppLifecycle* lifecycle = AppLifecycle::Get()) {
    lifecycle->RemoveObserver(this);
  }
}

gin::ObjectTemplateBuilder AppWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, app_names::kTypeName};
  return WrappedObjectBase::MakeTemplateBuilder(isolate)
      .SetMethod(app_names::kWhenReady,
                 CreateMethodTemplate(isolate, &AppWrapper::WhenReady, options))
      .SetMethod(app_names::kIsReady,
                 CreateMethodTemplate(isolate, &AppWrapper::IsReady, options))
      .SetMethod(app_names::kQuit,
                 CreateMethodTemplate(isolate, &AppWrapper::Quit, options))
      .SetMethod(app_names::kGetName,
                 CreateMethodTemplate(isolate, &AppWrapper::GetName, options))
      .SetMethod(
          app_names::kGetVersion,
          CreateMethodTemplate(isolate, &AppWrapper::GetVersion, options));
}

const char* AppWrapper::GetTypeName() {
  return app_names::kTypeName;
}

template <typename... Args>
bool AppWrapper::Emit(std::string_view name, const Args&... args) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return false;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (!event_object) {
    return false;
  }
  EmitEventWithArgs(isolate, wrapper, name, event, args...);
  return event_object->IsDefaultPrevented();
}

void AppWrapper::BeforeQuitRequested(bool* prevent) {
  if (Emit(app_names::kBeforeQuitEvent)) {
    *prevent = true;
  }
}

void AppWrapper::QuitImminent(bool* prevent) {
  if (Emit(app_names::kWillQuitEvent)) {
    *prevent = true;
  }
}

void AppWrapper::LastWindowClosed() {
  Emit(app_names::kWindowAllClosedEvent);
}

void AppWrapper::QuitStarted() {
  AppMainParts* parts = AppMainParts::Get();
  Emit(app_names::kQuitEvent, parts ? parts->StoredExitCode() : 0);
}

void AppWrapper::LaunchStarting() {
  Emit(app_names::kWillFinishLaunchingEvent);
}

void AppWrapper::LaunchFinished(base::Value::Dict launch_info) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  Emit(app_names::kReadyEvent, DictToV8(isolate, launch_info));
}

void AppWrapper::AccessibilityChanged() {
  // No accessibility modes on this build: support is never on.
  Emit(app_names::kAccessibilitySupportChangedEvent, false);
}

v8::Local<v8::Promise> AppWrapper::WhenReady(v8::Isolate* isolate) {
  return AppLifecycle::Get()->GetReadyPromise(isolate);
}

bool AppWrapper::IsReady() {
  return AppLifecycle::Get()->IsReady();
}

void AppWrapper::Quit() {
  AppLifecycle::Get()->RequestQuit();
}

std::string AppWrapper::GetName() {
  return AppLifecycle::GetAppName();
}

std::string AppWrapper::GetVersion() {
  return AppLifecycle::GetAppVersion();
}

}  // namespace vireo
