/*
 * Raises a cancelable event on the script object of a browser context's session and returns the
 * prevented flag, converting the callback and details only once that object is at hand.
 */
#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <span>
#include <string>

#include "platform/gin/converter.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/emit_on_wrapper.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/session/session_wrapper.h"

namespace vireo {

// static
bool SessionWrapper::EmitCancelable(content::BrowserContext* browser_context,
                                    std::string_view name,
                                    base::Value::Dict details,
                                    NativeFunctionCallback callback,
                                    bool* listened) {
  // Cleared before the early returns, so the caller reads false when there is no session or script
  // object.
  if (listened) {
    *listened = false;
  }
  SessionWrapper* session = FromBrowserContext(browser_context);
  // Returning early destroys the by-value `callback` without running it.
  if (!session) {
    return false;
  }
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper =
      session->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return false;
  }
  // The answer function and converted details are created in the current context, so the script
  // object's own is entered first.
  v8::Context::Scope context_scope(wrapper->GetCreationContextChecked());
  // Counted before the emit, because a listener may remove itself while it runs.
  if (listened) {
    v8::Local<v8::Value> args[] = {gin::StringToV8(isolate, name)};
    v8::Local<v8::Value> count =
        InvokeJsMethod(isolate, wrapper, "listenerCount",
                       std::span<v8::Local<v8::Value>>(args));
    *listened = count->IsNumber() && count.As<v8::Number>()->Value() > 0;
  }
  v8::Local<v8::Function> answer = CreateFunctionFromNativeCallback(
      isolate, std::move(callback), NativeFunctionUse::kOnce);
  v8::Local<v8::Value> script_details =
      ConvertBaseValueToV8(isolate, base::Value(std::move(details)));
  return EmitOnWrapperIn(isolate, session, name, script_details, answer);
}

}  // namespace vireo
