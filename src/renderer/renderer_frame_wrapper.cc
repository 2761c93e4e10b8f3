// The renderer frame module: page and preload scripts act on their own
// frame (zoom, inserted sheets, script in the main world) and reach the
// other frames of this renderer.

#include "src/renderer/renderer_frame_wrapper.h"

#include <node.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-message.h>
#include <v8-primitive.h>
#include <v8-promise.h>
#include <v8-script.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/unguessable_token.h"
#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/blink/public/platform/web_cache.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/inserted_sheets.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/script_eval_policy.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/common/web_preferences.h"
#include "platform/content/public/renderer/field_spelling.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "platform/gin/per_isolate_data.h"
#include "platform/mojo/bindings/associated.h"
#include "src/bridge/converters/web_cache_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/bridge/shared_js_function.h"
#include "src/common/mojom/web_contents_helper_ipc.h"
#include "src/renderer/renderer_frame_names.h"
#include "src/renderer/world_bridge.h"

namespace vireo {
namespace {

namespace names = renderer_frame_names;

// Builds the message RequireRenderFrame throws, and the one the two script runs reject with, when
// the frame is gone. `member` is the script-side name, so the reader sees the call they made and
// not the C++ method behind it.
std::string TornDownText(const char* member) {
  return std::string(names::kTornDownLead) + member + names::kTornDownTail;
}

// One main-world script request: its promise and the optional callback,
// settled once the script's value (awaited when a promise) is known.
struct ScriptRequest {
  // Made with `new` by the two run methods, because the answer can come after the script's call
  // has returned. Whoever settles it deletes it: the run methods and their posted task when they
  // fail early, RunScripts when no value can be had, and otherwise OnScriptSettled. Nothing may
  // touch the request after RunScripts has been given it.
  explicit ScriptRequest(PendingPromise promise)
      : promise(std::move(promise)) {}
  PendingPromise promise;
  // Stays without a function when the caller passed none; RunResultCallback tests for that, so the
  // settling code need not.
  SharedJsFunction callback;
  // Run as the user's activation of the frame.
  bool gesture = false;
  // When the scripts run: now, in a task of their own, or in a task that
  // holds the document's load event until it ran.
  enum class Mode { kNow, kAsynchronous, kHoldingLoad } mode = Mode::kNow;
  // Both settle functions hold the request; the first to run owns it.
  bool done = false;
};

// Calls the callback, if any, with (result, error) in its own context.
void RunResultCallback(ScriptRequest* request,
                       v8::Local<v8::Value> result,
                       v8::Local<v8::Value> error) {
  // Called by FailRequest and CompleteRequest before they settle the promise, so a callback has
  // run by the time the promise's own reactions do. One of the two values is undefined: (result,
  // undefined) on success, (undefined, error) on failure.
  v8::Isolate* isolate = request->promise.isolate();
  if (!request->callback.HasFunction()) {
    return;
  }
  v8::Local<v8::Function> function = request->callback.LocalFunction(isolate);
  v8::Local<v8::Context> context;
  // A function whose context can't be had is skipped without a word; the promise is still settled
  // by the caller.
  if (!function->GetCreationContext().ToLocal(&context)) {
    return;
  }
  // Entered because settling can start from the page's world or from a posted task, where the
  // current context is not the callback's.
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> argv[] = {result, error};
  (void)function->Call(context, function, 2, argv).IsEmpty();
}

// Tells the callback and rejects the promise with the same text. It does not free the request:
// each caller deletes it right after, and the promise object handed to script lives on without it.
void FailRequest(ScriptRequest* request, const std::string& text) {
  v8::Isolate* isolate = request->promise.isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = request->promise.ContextHandle();
  v8::Local<v8::Value> error;
  {
    // The error is made in the context of the promise, so that `instanceof Error` holds for the
    // caller in its own world. The scope ends before the callback runs, which enters a context of
    // its own.
    v8::Context::Scope context_scope(context);
    error = v8::Exception::Error(gin::StringToV8(isolate, text));
  }
  RunResultCallback(request, v8::Undefined(isolate), error);
  (void)request->promise.RejectWithErrorText(text).IsJust();
}

// The script's value reaches the caller's world: a primitive or an object
// of that world as it is, any other object carried (copied) across, so
// the page's objects never reach an isolated world.
void CompleteRequest(ScriptRequest* request, v8::Local<v8::Value> value) {
  v8::Isolate* isolate = request->promise.isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> destination = request->promise.ContextHandle();
  // An empty handle stands for a run without a value and is a failure; a script that yields
  // undefined arrives as a real value and succeeds.
  if (value.IsEmpty()) {
    FailRequest(request, names::kEmptyResultError);
    return;
  }
  // Decides whether to copy. The number 5 is no object and passes as it is, and so does an object
  // whose creation context is the caller's. An array made in the page and asked for from an
  // isolated world has another context and takes the carrying path.
  v8::Local<v8::Context> source;
  if (value->IsObject() &&
      value.As<v8::Object>()->GetCreationContext().ToLocal(&source) &&
      source != destination) {
    // The fallback text, used when carrying fails without leaving a readable exception message.
    std::string error_text = names::kResultNotCarriedError;
    v8::Local<v8::Value> carried;
    {
      // Kept in a block of its own: the handler must be gone before FailRequest or
      // RunResultCallback calls into script, or it would also take in what the callback throws.
      v8::TryCatch try_catch(isolate);
      const bool passed =
          WorldBridge::CarryValue(source, destination, value, source->Global(),
                                  /*support_dynamic_properties=*/false,
                                  CarryErrorSide::kThrowInSource)
              .ToLocal(&carried) &&
          !try_catch.HasCaught();
      // Carrying counts as failed when it gives no value and also when it gives one but left an
      // exception. The handle is then cleared, and the test after the block relies on that to
      // choose between rejecting and resolving.
      if (!passed) {
        if (!try_catch.Message().IsEmpty()) {
          v8::String::Utf8Value text(isolate, try_catch.Message()->Get());
          if (*text && text.length() > 0) {
            error_text.assign(*text, text.length());
          }
        }
        carried.Clear();
      }
    }
    if (carried.IsEmpty()) {
      FailRequest(request, error_text);
      return;
    }
    // From here on the callback and the promise share the one copy, so both see the same object.
    value = carried;
  }
  RunResultCallback(request, value, v8::Undefined(isolate));
  // The resolver is used inside the scope, which supplies the context for the call. Resolving
  // comes last, after the callback has had its result.
  PromiseResolutionScope scope(request->promise);
  (void)request->promise.ResolverHandle()
      ->Resolve(scope.context(), value)
      .IsJust();
}

// Shared body of the two reactions RunScripts attaches. The function data is a one-element array
// that holds the request pointer; both functions have the same array, so clearing its slot in one
// is seen by the other.
void OnScriptSettled(const v8::FunctionCallbackInfo<v8::Value>& info,
                     bool fulfilled) {
  v8::Local<v8::Array> data = info.Data().As<v8::Array>();
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Value> holder;
  // A slot that no longer holds an External means the request was already settled and freed. This
  // test has to come before the pointer is read.
  if (!data->Get(context, 0).ToLocal(&holder) || !holder->IsExternal()) {
    return;
  }
  auto* request =
      static_cast<ScriptRequest*>(holder.As<v8::External>()->Value());
  if (request->done) {
    return;
  }
  // Set, and the slot cleared, before the result is handed over: handing it over calls the user's
  // callback, and script run from there must find the request already claimed.
  request->done = true;
  // The other settle function must not reach the freed request.
  (void)data->Set(context, 0, v8::Undefined(info.GetIsolate())).IsJust();
  if (fulfilled) {
    CompleteRequest(request, info[0]);
  } else {
    // The page's thrown value stays in its world: only its text crosses.
    std::string text = "Script failed to execute";
    v8::Local<v8::Value> reason = info[0];
    // An Error has its message formatted by V8. Any other reason, such as a rejection with the
    // string "no" or with a plain object, keeps the fixed text, so the value itself is never
    // turned into a string, which could run page code.
    if (reason->IsNativeError()) {
      v8::Local<v8::Message> message =
          v8::Exception::CreateMessage(info.GetIsolate(), reason);
      v8::String::Utf8Value utf8(info.GetIsolate(), message->Get());
      if (*utf8) {
        text.assign(*utf8, utf8.length());
      }
    }
    FailRequest(request, text);
  }
  // Both branches have finished with the promise and the callback here, and neither frees the
  // request itself.
  delete request;
}

// A separate function for each outcome, since a V8 reaction gets the value but no sign of whether
// it was a fulfilment.
void OnScriptFulfilled(const v8::FunctionCallbackInfo<v8::Value>& info) {
  OnScriptSettled(info, true);
}

void OnScriptRejected(const v8::FunctionCallbackInfo<v8::Value>& info) {
  OnScriptSettled(info, false);
}

// One script of a request: its code and the URL it is reported under.
struct ScriptSource {
  // Kept as UTF-16, so RunScripts can give the units to V8 without converting them.
  std::u16string code;
  std::string url;
};

// The trailing optional arguments of a run: a gesture flag (the run
// activates the frame), for isolated worlds a mode text, then the result
// callback. A value of the wrong kind is not
// taken, so a function in the flag's or the mode's place is the callback.
void ReadGestureAndCallback(gin::Arguments* args,
                            ScriptRequest* request,
                            bool read_mode) {
  // Each slot is peeked at and skipped only on a match, so positions shift: (true, fn) sets the
  // flag and takes fn, and (fn) alone takes fn. A value that fits no slot is never skipped and
  // hides what follows: with (null, fn) no callback is taken.
  if (v8::Local<v8::Value> next = args->PeekNext();
      !next.IsEmpty() && next->IsBoolean()) {
    request->gesture = next->IsTrue();
    args->Skip();
  }
  if (v8::Local<v8::Value> next = args->PeekNext();
      read_mode && !next.IsEmpty() && next->IsString()) {
    // Text that is neither known mode leaves the run at kNow, but is skipped all the same, so a
    // callback after it is still found. For main-world runs `read_mode` is false and a string here
    // stays unread.
    const std::string mode = gin::V8ToString(args->isolate(), next);
    if (mode == names::kAsynchronousMode) {
      request->mode = ScriptRequest::Mode::kAsynchronous;
    } else if (mode == names::kAsynchronousHoldingLoadMode) {
      request->mode = ScriptRequest::Mode::kHoldingLoad;
    }
    args->Skip();
  }
  if (v8::Local<v8::Value> next = args->PeekNext();
      !next.IsEmpty() && next->IsFunction()) {
    // Held in a shared handle because the callback may be called long after the arguments of this
    // call are gone.
    request->callback =
        SharedJsFunction::Create(args->isolate(), next.As<v8::Function>());
    args->Skip();
  }
}

// Runs `sources` in order in the frame's world `world_id` and settles
// `request`, which it then owns, with the first one's value (awaited when
// it is a promise). A script that throws ends the run with its message.
void RunScripts(blink::WebLocalFrame* web_frame,
                int32_t world_id,
                const std::vector<ScriptSource>& sources,
                ScriptRequest* request) {
  // Each early return below must both fail and delete the request, as the callers have given it
  // up. The caller also has to have a handle scope open: a script call has one, the posted task
  // opens its own.
  v8::Isolate* isolate = request->promise.isolate();
  v8::Local<v8::Context> world =
      world_id == blink::kMainWorldId
          ? web_frame->MainWorldScriptContext()
          : web_frame->GetScriptContextFromWorldId(world_id);
  // The frame can have no context for the world asked for; the caller then gets a rejection and
  // not an exception.
  if (world.IsEmpty()) {
    FailRequest(request, names::kNoResultError);
    delete request;
    return;
  }
  // An empty list has no first value to answer with, so it is a failure and not an undefined
  // result.
  if (sources.empty()) {
    FailRequest(request, names::kNoResultError);
    delete request;
    return;
  }
  // Comes after the two checks, so a request that can't run does not activate the frame, and
  // before the first script, so that the scripts see the activation.
  if (request->gesture) {
    web_frame->NotifyUserActivation();
  }
  v8::Context::Scope world_scope(world);
  // One handler covers the whole run, so what a page script throws ends here and does not surface
  // in the calling world as an exception.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> value = v8::Undefined(isolate);
  // Later scripts are run for their effect and their values dropped: for the sources "1" and "2"
  // the answer is 1. If the second one throws, the request fails although the first had a value,
  // and what the first did to the page stays done.
  for (size_t i = 0; i < sources.size(); ++i) {
    const ScriptSource& source = sources[i];
    v8::Local<v8::String> code;
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> ran_value;
    v8::ScriptOrigin origin(isolate, gin::StringToV8(isolate, source.url));
    // The chain stops at the first step that gives nothing, so a string V8 will not make, a syntax
    // error and a thrown value all end in the same failure branch.
    const bool ran =
        v8::String::NewFromTwoByte(
            isolate, reinterpret_cast<const uint16_t*>(source.code.data()),
            v8::NewStringType::kNormal, static_cast<int>(source.code.size()))
            .ToLocal(&code) &&
        v8::Script::Compile(world, code, &origin).ToLocal(&script) &&
        script->Run(world).ToLocal(&ran_value);
    if (!ran) {
      std::string text = "Script failed to execute";
      if (!try_catch.Message().IsEmpty()) {
        v8::String::Utf8Value utf8(isolate, try_catch.Message()->Get());
        if (*utf8) {
          text.assign(*utf8, utf8.length());
        }
      }
      // The message has been copied into `text` by now. The exception is cleared before
      // FailRequest goes back into script to call the callback.
      try_catch.Reset();
      FailRequest(request, text);
      delete request;
      return;
    }
    if (i == 0) {
      value = ran_value;
    }
  }
  // A promise (or thenable) is awaited in the script's world; the result
  // is handed over from a later task, after the callback.
  v8::Local<v8::External> holder = v8::External::New(isolate, request);
  // The holder sits in an array and not directly in the function data, because the data of a
  // function can't be changed later, while the array's slot can be emptied once the request is
  // freed.
  v8::Local<v8::Value> cell_values[] = {holder};
  v8::Local<v8::Array> cell = v8::Array::New(isolate, cell_values, 1);
  v8::Local<v8::Function> on_fulfilled;
  v8::Local<v8::Function> on_rejected;
  // A fresh resolver serves for every kind of value: resolved with 5 it fulfils with 5, resolved
  // with a promise it follows that promise. So a plain value and an awaited one reach
  // OnScriptSettled by the same path. The reactions are attached before it is resolved.
  v8::Local<v8::Promise::Resolver> settle;
  if (!v8::Promise::Resolver::New(world).ToLocal(&settle) ||
      !v8::Function::New(world, &OnScriptFulfilled, cell)
           .ToLocal(&on_fulfilled) ||
      !v8::Function::New(world, &OnScriptRejected, cell)
           .ToLocal(&on_rejected) ||
      settle->GetPromise()->Then(world, on_fulfilled, on_rejected).IsEmpty()) {
    // `Then` is the last link of the chain, so on any failure no reaction is attached and the
    // request can be deleted here without a second owner.
    try_catch.Reset();
    FailRequest(request, names::kNoResultError);
    delete request;
    return;
  }
  (void)settle->Resolve(world, value).IsJust();
}

// `new` on the class makes an object without a native part, which the
// binding reads as destroyed.
void ConstructFrame(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A plain call without `new` does nothing. The field count is compared with the one
  // GetConstructor sets, so the two pointers are not written into an object of another shape.
  if (!info.IsConstructCall() ||
      info.This()->InternalFieldCount() != gin::kNumberOfInternalFields) {
    return;
  }
  // Two fields are filled: the type record, which marks the object as one of this class, and a
  // null native pointer.
  int indices[] = {gin::kWrapperInfoIndex, gin::kEncodedValueIndex};
  void* values[] = {&RendererFrameWrapper::kWrapperInfo, nullptr};
  info.This()->SetAlignedPointerInInternalFields(2, indices, values);
}

// Lets a null frame through as null, so the lookups below can pass on the result of a search
// unchecked and have CreateFor turn it into a script null.
content::RenderFrame* LocalRenderFrame(blink::WebLocalFrame* web_frame) {
  return web_frame ? content::RenderFrame::FromWebFrame(web_frame) : nullptr;
}

void FillRendererFrameExports(v8::Isolate* isolate,
                              v8::Local<v8::Context> context,
                              v8::Local<v8::Object> exports) {
  // Made before the frame object. If the class can't be made or stored, the exports stay without a
  // frame object too.
  v8::Local<v8::Function> constructor =
      RendererFrameWrapper::GetConstructor(isolate);
  if (constructor.IsEmpty() ||
      !exports
           ->Set(context, gin::StringToSymbol(isolate, names::kClassName),
                 constructor)
           .FromMaybe(false)) {
    return;
  }
  // The frame of the loading context; none gives a torn-down object.
  v8::Local<v8::Context> creation;
  // The frame is taken from the context the exports object was created in and not from `context`,
  // which serves only for the property writes.
  content::RenderFrame* render_frame = nullptr;
  if (exports->GetCreationContext().ToLocal(&creation)) {
    render_frame =
        LocalRenderFrame(blink::WebLocalFrame::FrameForContext(creation));
  }
  // Without a frame the object is torn down from the start.
  v8::Local<v8::Value> frame =
      RendererFrameWrapper::Wrap(render_frame, isolate);
  (void)exports
      ->Set(context, gin::StringToSymbol(isolate, names::kFrameExport), frame)
      .IsJust();
}

// Has static storage because registration passes on its address and not a copy.
node::node_module g_renderer_frame_record = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillRendererFrameExports>);

}  // namespace

// Its address is the key under which the class's templates are kept per isolate, and the mark in
// each object's first field, so there must be one of it.
gin::WrapperInfo RendererFrameWrapper::kWrapperInfo = {};

void RegisterRendererFrameModule() {
  RegisterModuleBinding(&g_renderer_frame_record);
}

// The observer base keeps the link to the frame; methods read it through render_frame() on each
// call and never keep the pointer across calls.
RendererFrameWrapper::RendererFrameWrapper(content::RenderFrame* render_frame)
    : content::RenderFrameObserver(render_frame) {}

RendererFrameWrapper::~RendererFrameWrapper() = default;

// static
v8::Local<v8::Value> RendererFrameWrapper::CreateFor(
    content::RenderFrame* render_frame,
    v8::Isolate* isolate) {
  // The lookup methods end here, so for script "no such frame" is null. The loading code calls
  // Wrap directly because it wants an object even without a frame.
  if (!render_frame) {
    return v8::Null(isolate);
  }
  return Wrap(render_frame, isolate);
}

// static
v8::Local<v8::Value> RendererFrameWrapper::Wrap(
    content::RenderFrame* render_frame,
    v8::Isolate* isolate) {
  // Makes a new object on each call: two reads of the same parent give two script objects that are
  // not equal by ===. Compare frames by their token text. As a gin wrappable, the native part
  // belongs to its script object.
  auto* wrapper = new RendererFrameWrapper(render_frame);
  v8::Local<v8::Object> object = wrapper->EnsureWrapper(isolate, &kWrapperInfo);
  if (object.IsEmpty()) {
    return v8::Null(isolate);
  }
  return object;
}

// static
v8::Local<v8::Function> RendererFrameWrapper::GetConstructor(
    v8::Isolate* isolate) {
  // Order matters for a first call: the template is completed with its name, field count and
  // methods before it is stored and before GetFunction makes a class from it. Changes to a
  // template after that do not reach classes already made.
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  v8::Local<v8::FunctionTemplate> templ =
      data->GetFunctionTemplate(&kWrapperInfo);
  if (templ.IsEmpty()) {
    // Made per isolate, instantiated per context: each world gets its own
    // class and prototype, so no world reaches another's through them.
    templ = v8::FunctionTemplate::New(isolate, &ConstructFrame);
    templ->SetClassName(gin::StringToSymbol(isolate, names::kClassName));
    // Has to agree with the count ConstructFrame tests for; with another number that function
    // would leave the fields of a `new` object unset.
    templ->InstanceTemplate()->SetInternalFieldCount(
        gin::kNumberOfInternalFields);
    FillPrototypeTemplate(isolate, templ->PrototypeTemplate());
    // Stored twice under the same key: the function template for later calls of this method, the
    // instance template for MakeTemplateBuilder.
    data->SetFunctionTemplate(&kWrapperInfo, templ);
    data->SetObjectTemplate(&kWrapperInfo, templ->InstanceTemplate());
  }
  v8::Local<v8::Function> function;
  // The current context chooses the class. Within one context V8 returns the same function again,
  // and in another it makes a new one from the shared template.
  if (!templ->GetFunction(isolate->GetCurrentContext()).ToLocal(&function)) {
    return {};
  }
  return function;
}

gin::ObjectTemplateBuilder RendererFrameWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // The instance template is made with the class.
  CHECK(!GetConstructor(isolate).IsEmpty());
  // Filled by the GetConstructor call above. Because objects made natively use the instance
  // template of the class, they get its prototype, and `instanceof` works for them.
  v8::Local<v8::ObjectTemplate> instance =
      gin::PerIsolateData::From(isolate)->GetObjectTemplate(&kWrapperInfo);
  CHECK(!instance.IsEmpty());
  return gin::ObjectTemplateBuilder(isolate, names::kClassName, instance);
}

const char* RendererFrameWrapper::GetTypeName() {
  return names::kClassName;
}

// static
void RendererFrameWrapper::FillPrototypeTemplate(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  // Shared by the `method` helper for the bindings that act on a frame object.
  // CallFunctionInObjectFrame is static and is bound without these options.
  const MethodBindingOptions options{true, names::kClassName};
  auto method = [&](auto function) {
    return CreateMethodTemplate(isolate, function, options);
  };
  // The script name and the C++ name of a member often differ, as with kSetName and
  // ForwardTextToFrame, so look a member up here first. The frame token is the one entry bound as
  // an accessor; the others, the parent and opener lookups included, are bound as methods.
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(names::kSetName,
                method(&RendererFrameWrapper::ForwardTextToFrame))
      .SetValue(names::kSetZoomLevel,
                method(&RendererFrameWrapper::ApplyZoomLevel))
      .SetValue(names::kGetZoomLevel,
                method(&RendererFrameWrapper::ReadZoomLevel))
      .SetValue(names::kSetZoomFactor,
                method(&RendererFrameWrapper::ApplyZoomFactor))
      .SetValue(names::kGetZoomFactor,
                method(&RendererFrameWrapper::ReadZoomFactor))
      .SetValue(names::kGetWebPreference,
                method(&RendererFrameWrapper::GetWebPreference))
      .SetValue(names::kSetVisualZoomLevelLimits,
                method(&RendererFrameWrapper::ApplyPageScaleLimits))
      .SetValue(names::kInsertText,
                method(&RendererFrameWrapper::CommitTextInFrame))
      .SetValue(names::kInsertCss,
                method(&RendererFrameWrapper::AddStyleSheetText))
      .SetValue(names::kRemoveInsertedCss,
                method(&RendererFrameWrapper::RemoveAddedStyleSheet))
      .SetValue(names::kGetEvalAllowed,
                method(&RendererFrameWrapper::QueryScriptPolicy))
      .SetValue(names::kExecuteJavaScript,
                method(&RendererFrameWrapper::RunScriptInMainWorld))
      .SetValue(names::kCallFunctionInFrameOfObject,
                CreateMethodTemplate(
                    isolate, &RendererFrameWrapper::CallFunctionInObjectFrame))
      .SetValue(names::kExecuteJavaScriptInIsolatedWorld,
                method(&RendererFrameWrapper::RunScriptsInIsolatedWorld))
      .SetValue(names::kSetIsolatedWorldInfo,
                method(&RendererFrameWrapper::ConfigureIsolatedWorld))
      .SetValue(names::kGetResourceUsage,
                method(&RendererFrameWrapper::CollectResourceStats))
      .SetValue(names::kClearCache,
                method(&RendererFrameWrapper::PurgeResourceCache))
      .SetValue(names::kGetFrameForToken,
                method(&RendererFrameWrapper::FindFrameByToken))
      .SetValue(names::kGetFrameForSelector,
                method(&RendererFrameWrapper::FindFrameBySelector))
      .SetValue(names::kGetFrameForName,
                method(&RendererFrameWrapper::FindFrameByName))
      .SetValue(names::kGetFrameForObject,
                method(&RendererFrameWrapper::FindFrameForObject))
      .SetAccessor(names::kFrameToken,
                   method(&RendererFrameWrapper::FrameTokenText))
      .SetValue(names::kOpener, method(&RendererFrameWrapper::OpenerFrame))
      .SetValue(names::kParent, method(&RendererFrameWrapper::ParentFrame))
      .SetValue(names::kTop, method(&RendererFrameWrapper::TopFrame))
      .SetValue(names::kFirstChild,
                method(&RendererFrameWrapper::FirstChildFrame))
      .SetValue(names::kNextSibling,
                method(&RendererFrameWrapper::NextSiblingFrame))
      .SetValue(names::kSetSpellCheckProvider,
                method(&RendererFrameWrapper::InstallSpellCheckProvider))
      .SetValue(names::kIsWordMisspelled,
                method(&RendererFrameWrapper::CheckSpellingOfWord))
      .SetValue(names::kGetWordSuggestions,
                method(&RendererFrameWrapper::ListSpellingSuggestions))
      .Build();
}

content::RenderFrame* RendererFrameWrapper::RequireRenderFrame(
    v8::Isolate* isolate,
    const char* member) {
  // Tests the web frame as well, so callers use GetWebFrame() without a test of their own. On null
  // a script exception is already pending: the caller should return at once, and whatever value it
  // returns is not seen by script.
  content::RenderFrame* frame = render_frame();
  if (!frame || !frame->GetWebFrame()) {
    JsErrorRaiser(isolate).RaiseError(TornDownText(member));
    return nullptr;
  }
  return frame;
}

void RendererFrameWrapper::ForwardTextToFrame(gin::Arguments* args,
                                              const std::string& name) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kSetName);
  if (frame) {
    // Kept by the same page-windows object that FindFrameByName puts its question to.
    frame->GetWebFrame()->page_windows()->set_name(name);
  }
}

// Answers from a fixed list of keys. A known key gives a boolean, an unknown one null, so script
// can tell "off" from "not offered". To offer another preference, add its key to the tests below.
v8::Local<v8::Value> RendererFrameWrapper::GetWebPreference(
    gin::Arguments* args,
    const std::string& key) {
  v8::Isolate* isolate = args->isolate();
  content::RenderFrame* frame =
      RequireRenderFrame(isolate, names::kGetWebPreference);
  if (!frame) {
    return v8::Undefined(isolate);
  }
  const content::WebPreferences& prefs = frame->GetWebPreferences();
  // Reads the field by name. The cast to a plain value lets both arms of the conditional below
  // have one type.
  auto flag = [&](const char* field) {
    return v8::Boolean::New(isolate, content::GetEmbedderField(prefs, field))
        .As<v8::Value>();
  };
  // Handled apart from the other keys because the stored flag alone does not decide it: a frame
  // with an opener answers false whatever its preferences say.
  if (key == names::kIsWebViewPreference) {
    // A window a page opened is no embedder's view.
    return frame->GetWebFrame()->page_windows()->has_opener()
               ? v8::False(isolate).As<v8::Value>()
               : flag(names::kIsWebViewPreference);
  }
  if (key == names::kHiddenPagePreference ||
      key == names::kNodeIntegrationPreference ||
      key == names::kGuestFrameSupportPreference) {
    return flag(key.c_str());
  }
  return v8::Null(isolate);
}

void RendererFrameWrapper::ApplyPageScaleLimits(gin::Arguments* args,
                                                double minimum,
                                                double maximum) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kSetVisualZoomLevelLimits);
  if (frame) {
    // Script numbers are doubles and the frame takes floats, so a limit such as 1.1 is rounded to
    // the nearest float.
    frame->GetWebFrame()->set_page_scale_limits(static_cast<float>(minimum),
                                                static_cast<float>(maximum));
  }
}

void RendererFrameWrapper::CommitTextInFrame(gin::Arguments* args,
                                             const std::string& text) {
  v8::Isolate* isolate = args->isolate();
  content::RenderFrame* frame = RequireRenderFrame(isolate, names::kInsertText);
  // Null both for a torn-down frame, where the exception is already raised, and for a frame
  // without a document, where the call quietly does nothing.
  blink::PageDocument* document =
      frame ? frame->GetWebFrame()->document() : nullptr;
  if (!document) {
    return;
  }
  // Typed into the focused field, with its input event, as the user's
  // typing is.
  v8::Local<v8::Context> realm = document->context();
  // The strings and numbers below are made for the page's realm. The page's input handlers run
  // inside the call, and the handler after this line keeps what they throw away from the script
  // that asked for the insertion.
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  // Passed by position: the text is the eighth of nine values, and the number in the call below
  // must change together with this list.
  v8::Local<v8::Value> argv[] = {
      document->document(),         gin::StringToV8(isolate, "edit"),
      v8::Integer::New(isolate, 0), v8::Integer::New(isolate, 0),
      gin::StringToV8(isolate, ""), gin::StringToV8(isolate, "insertText"),
      gin::StringToV8(isolate, ""), gin::StringToV8(isolate, text),
      gin::StringToV8(isolate, "")};
  (void)document->realm()->Call("dispatchInput", 9, argv).IsEmpty();
  // Asked for after the insertion, as the text of the focused field may have changed.
  content::ScheduleFocusedFieldCheck(frame);
}

// Refreshes the policy and then asks the main world's context, in that order; asked first, the
// context would answer from the earlier policy. The answer is the reverse of "refused". A
// torn-down frame gives false along with its exception.
bool RendererFrameWrapper::QueryScriptPolicy(gin::Arguments* args) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kEvalAllowedName);
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  if (!web_frame) {
    return false;
  }
  // A policy the page added since its scripts started counts too.
  blink::ApplyDocumentEvalPolicy(web_frame);
  v8::HandleScope handle_scope(args->isolate());
  v8::Local<v8::Context> main = web_frame->MainWorldScriptContext();
  return !blink::IsEvalRefused(main);
}

void RendererFrameWrapper::ApplyZoomLevel(gin::Arguments* args, double level) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kSetZoomLevel);
  if (!frame) {
    return;
  }
  // The browser hears of it for the page's zoom; not awaited.
  if (mojo::AssociatedInterfaceChannel* channel =
          frame->GetRemoteAssociatedInterfaces()) {
    // Lives for this block only: it is bound, sends one message and is dropped. Without a channel,
    // or when binding fails, the message is left out and the level is still set below.
    mojo::AssociatedRemote<mojom::WebContentsHelperIpc> helper;
    channel->GetFrameAssociatedInterface(frame->GetRoutingID(), &helper);
    if (helper.is_bound()) {
      helper->ApplyTransientZoom(level);
    }
  }
  // Set here at once, without waiting for the browser, so a ReadZoomLevel right after this call
  // sees the new level.
  frame->GetWebFrame()->set_zoom_level(level);
}

double RendererFrameWrapper::ReadZoomLevel(gin::Arguments* args) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kGetZoomLevel);
  // The 0 for a torn-down frame is a filler; the exception is what script sees.
  return frame ? frame->GetWebFrame()->zoom_level() : 0;
}

// Tested before the frame is, so a bad factor is reported as such even on a torn-down object. The
// conversion takes a logarithm, which has no finite value at 0 and none below it.
void RendererFrameWrapper::ApplyZoomFactor(gin::Arguments* args,
                                           double factor) {
  // NaN fails the test too.
  if (!(factor > 0)) {
    JsErrorRaiser(args->isolate()).RaiseError(names::kBadZoomFactorError);
    return;
  }
  // Levels are steps of a factor of 1.2: factor 1 becomes level 0 and 1.44 becomes level 2. As the
  // work is left to ApplyZoomLevel, a torn-down frame is reported under the level setter's name.
  ApplyZoomLevel(args, blink::ZoomFactorToZoomLevel(factor));
}

double RendererFrameWrapper::ReadZoomFactor(gin::Arguments* args) {
  // Guarded under the level reader's name, as it reads the level.
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kGetZoomLevel);
  // The inverse of the setter's conversion: level 0 reads as factor 1, level 2 as 1.44. What was
  // set can come back with a small rounding difference, so don't compare for equality.
  return blink::ZoomLevelToZoomFactor(frame ? frame->GetWebFrame()->zoom_level()
                                            : 0);
}

std::string RendererFrameWrapper::AddStyleSheetText(gin::Arguments* args,
                                                    const std::string& text) {
  v8::Isolate* isolate = args->isolate();
  // Author is the default and holds when no options object is given, when it has no origin, and
  // for any text but the user origin's name; an unknown origin raises no error.
  blink::StyleSheetOrigin origin = blink::StyleSheetOrigin::kAuthor;
  if (v8::Local<v8::Value> options = args->PeekNext();
      !options.IsEmpty() && options->IsObject()) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Value> value;
    std::string name;
    // The read can run a getter of the options object, so it comes before the frame is fetched and
    // checked; the frame pointer is not held across script.
    if (options.As<v8::Object>()
            ->Get(context, gin::StringToV8(isolate, names::kCssOriginKey))
            .ToLocal(&value) &&
        value->IsString() && gin::ConvertFromV8(isolate, value, &name) &&
        name == names::kCssOriginUser) {
      origin = blink::StyleSheetOrigin::kUser;
    }
  }
  content::RenderFrame* frame = RequireRenderFrame(isolate, names::kInsertCss);
  if (!frame) {
    return std::string();
  }
  // Returns the key of the new sheet. It is the caller's one handle on it and has to be given to
  // RemoveAddedStyleSheet to take the sheet out.
  return frame->GetWebFrame()->inserted_sheets()->Insert(text, origin);
}

void RendererFrameWrapper::RemoveAddedStyleSheet(gin::Arguments* args,
                                                 const std::string& key) {
  // `key` is a text AddStyleSheetText returned, looked up in the sheets of this frame; a key from
  // another frame's object is asked of the wrong list.
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kRemoveInsertedCss);
  if (frame) {
    frame->GetWebFrame()->inserted_sheets()->Remove(key);
  }
}

v8::Local<v8::Value> RendererFrameWrapper::RunScriptInMainWorld(
    gin::Arguments* args,
    const std::u16string& code) {
  v8::Isolate* isolate = args->isolate();
  // The promise is made before the frame is checked, because this method reports a torn-down frame
  // by rejection, where most others throw.
  auto* request = new ScriptRequest(PendingPromise(isolate));
  // Taken now, since RunScripts may delete the request before it returns; reading the promise from
  // it at the end would touch freed memory.
  v8::Local<v8::Promise> result = request->promise.PromiseObject();
  content::RenderFrame* frame = render_frame();
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  // The optional arguments are not read yet at this point, so a callback is not told; the
  // rejection is the sole report.
  if (!web_frame) {
    (void)request->promise
        .RejectWithErrorText(TornDownText(names::kExecuteJavaScript))
        .IsJust();
    delete request;
    return result;
  }
  ReadGestureAndCallback(args, request, /*read_mode=*/false);
  // A list of one, so the main world shares the compile, run and await steps with isolated worlds.
  RunScripts(web_frame, blink::kMainWorldId, {{code, std::string()}}, request);
  return result;
}

v8::Local<v8::Value> RendererFrameWrapper::RunScriptsInIsolatedWorld(
    gin::Arguments* args,
    int32_t world_id,
    v8::Local<v8::Array> records) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Same order as in RunScriptInMainWorld: promise first, then the frame test, then the optional
  // arguments, so a torn-down frame rejects and does not throw.
  auto* request = new ScriptRequest(PendingPromise(isolate));
  v8::Local<v8::Promise> result = request->promise.PromiseObject();
  content::RenderFrame* frame = render_frame();
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  if (!web_frame) {
    (void)request->promise
        .RejectWithErrorText(
            TornDownText(names::kExecuteJavaScriptInIsolatedWorld))
        .IsJust();
    delete request;
    return result;
  }
  // Read before the records, although it comes after them in the call, so that an invalid record
  // below can be reported to the callback as well.
  ReadGestureAndCallback(args, request, /*read_mode=*/true);
  std::vector<ScriptSource> sources;
  sources.reserve(records->Length());
  // All records are read and copied before any script runs: if the third of three is invalid, the
  // first two don't run either. The copies also let a later task run without the caller's array.
  for (uint32_t i = 0; i < records->Length(); ++i) {
    v8::Local<v8::Value> record;
    v8::Local<v8::Value> code;
    v8::Local<v8::Value> url;
    ScriptSource source;
    // A record must be an object with a string as its code; the chain stops at the first test that
    // fails, so later steps never use an empty handle.
    const bool read =
        records->Get(context, i).ToLocal(&record) && record->IsObject() &&
        record.As<v8::Object>()
            ->Get(context, gin::StringToV8(isolate, names::kScriptCodeKey))
            .ToLocal(&code) &&
        code->IsString() && gin::ConvertFromV8(isolate, code, &source.code);
    if (!read) {
      FailRequest(request, names::kInvalidScriptError);
      delete request;
      return result;
    }
    // The URL is optional. A value that is no string is passed over and the script runs under an
    // empty one.
    if (record.As<v8::Object>()
            ->Get(context, gin::StringToV8(isolate, names::kScriptUrlKey))
            .ToLocal(&url) &&
        url->IsString()) {
      gin::ConvertFromV8(isolate, url, &source.url);
    }
    sources.push_back(std::move(source));
  }
  // The scripts run inside this call, and the promise is returned afterwards; its reactions still
  // come later.
  if (request->mode == ScriptRequest::Mode::kNow) {
    RunScripts(web_frame, world_id, sources, request);
    return result;
  }
  // Later, in a task; the held load event waits for it.
  blink::PageDocument* document = web_frame->document();
  // Asks for a document too, as there is nothing to hold without one. The value is computed once
  // and sent with the task, so the release below matches the hold taken here.
  const bool holds_load =
      request->mode == ScriptRequest::Mode::kHoldingLoad && document;
  if (holds_load) {
    document->DelayLoadEvent();
  }
  // The frame goes along as a weak pointer, since it can be gone when the task runs. The sources
  // are moved, and the request passes to the task, so neither may be used after this call.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](base::WeakPtr<blink::WebLocalFrame> frame,
             blink::PageDocument* document, bool holds_load, int32_t world_id,
             std::vector<ScriptSource> sources, ScriptRequest* request) {
            // A task starts with no handle scope from a script call, and both the failure path and
            // RunScripts make handles.
            v8::HandleScope handle_scope(request->promise.isolate());
            // A frame can outlive its document: after a navigation it shows another one, and
            // scripts meant for the old page must not run there. The remembered pointer is only
            // compared at this point.
            if (!frame || frame->document() != document) {
              FailRequest(request, names::kNoResultError);
              delete request;
              return;
            }
            RunScripts(frame.get(), world_id, sources, request);
            // Released when the scripts have run to their end. A promise they return is awaited
            // for the result, not for the load event.
            if (holds_load) {
              document->ResumeLoadEvent();
            }
          },
          web_frame->GetWeakPtr(), document, holds_load, world_id,
          std::move(sources), request));
  return result;
}

void RendererFrameWrapper::ConfigureIsolatedWorld(gin::Arguments* args,
                                                  int32_t world_id,
                                                  v8::Local<v8::Object> info) {
  v8::Isolate* isolate = args->isolate();
  // Needed only to refuse calls on a torn-down object; the frame itself is not used, as the
  // settings belong to the process.
  if (!RequireRenderFrame(isolate, names::kSetIsolatedWorldInfo)) {
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // A key that is absent, undefined or whose getter throws gives empty text, which the checks
  // below take as "not given".
  auto read = [&](const char* key) {
    v8::Local<v8::Value> value;
    std::string text;
    if (info->Get(context, gin::StringToV8(isolate, key)).ToLocal(&value) &&
        !value->IsUndefined()) {
      gin::ConvertFromV8(isolate, value, &text);
    }
    return text;
  };
  const std::string origin = read(names::kWorldSecurityOriginKey);
  const std::string policy = read(names::kWorldCspKey);
  const std::string name = read(names::kWorldNameKey);
  // A policy needs an origin, while an origin or a name may stand alone. The test comes before
  // anything is stored, so a refused call leaves the world's earlier settings as they were.
  if (!policy.empty() && origin.empty()) {
    JsErrorRaiser(isolate).RaiseError(names::kPolicyWithoutOriginError);
    return;
  }
  blink::WebIsolatedWorldInfo world;
  world.security_origin = GURL(origin);
  world.content_security_policy = policy;
  world.human_readable_name = name;
  // Replaces the settings for `world_id` as a whole and for all frames of this process: a second
  // call with just a name does not keep the origin of the first.
  blink::WebLocalFrame::SetIsolatedWorldInfoForProcess(world_id, world);
}

// static
void RendererFrameWrapper::CallFunctionInObjectFrame(
    v8::Local<v8::Object> object,
    v8::Local<v8::Function> function) {
  // The object serves only to choose the context; the function gets neither it nor any other
  // argument, and null as its receiver.
  v8::Local<v8::Context> context;
  if (!object->GetCreationContext().ToLocal(&context)) {
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  // An object whose context has no frame in this renderer ends the call without an error, and the
  // function is not called.
  if (!LocalRenderFrame(blink::WebLocalFrame::FrameForContext(context))) {
    return;
  }
  // What the function throws stops here and its return value is dropped, so the caller can't tell
  // a failed call from a finished one.
  v8::TryCatch try_catch(isolate);
  (void)function->Call(context, v8::Null(isolate), 0, nullptr).IsEmpty();
}

v8::Local<v8::Value> RendererFrameWrapper::ParentFrame(gin::Arguments* args) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kParent);
  if (!frame) {
    return v8::Null(args->isolate());
  }
  // A parent in another renderer is not reachable from here.
  return CreateFor(LocalRenderFrame(frame->GetWebFrame()->Parent()),
                   args->isolate());
}

v8::Local<v8::Value> RendererFrameWrapper::TopFrame(gin::Arguments* args) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kTop);
  if (!frame) {
    return v8::Null(args->isolate());
  }
  // Climbs through the parents this renderer can reach. With A over B over C all here, C ends at
  // A. With A elsewhere the climb stops at B, which is no main frame, and the answer is null. A
  // main frame finds itself.
  blink::WebLocalFrame* top = frame->GetWebFrame();
  while (top->Parent()) {
    top = top->Parent();
  }
  // Under a parent of another renderer the top lives there too.
  return CreateFor(top->IsMainFrame() ? LocalRenderFrame(top) : nullptr,
                   args->isolate());
}

v8::Local<v8::Value> RendererFrameWrapper::CollectResourceStats(
    gin::Arguments* args) {
  // The cache belongs to the process, so no frame is required and the method also works on a
  // torn-down object.
  blink::WebCacheResourceTypeStats stats;
  blink::WebCache::GetResourceTypeStats(&stats);
  return ConvertWebFrameRecordToV8(args->isolate(), stats);
}

void RendererFrameWrapper::PurgeResourceCache(gin::Arguments* args) {
  // Cleared first, so that the collection asked for next can also free what the cache had kept
  // alive. Other frames of this process lose their cached resources too.
  blink::WebCache::Clear();
  args->isolate()->MemoryPressureNotification(
      v8::MemoryPressureLevel::kCritical);
}

v8::Local<v8::Value> RendererFrameWrapper::FindFrameByToken(
    gin::Arguments* args,
    const std::string& token) {
  // Any spelling of the token finds it; text that is none finds nothing.
  uint64_t high = 0;
  // The text is parsed to two 64-bit halves, made into a token and written out again, because the
  // search compares text: the round trip brings differing spellings to one form. Either step can
  // refuse, which gives null and not an exception.
  uint64_t low = 0;
  std::optional<base::UnguessableToken> parsed;
  if (base::UnguessableToken::ParseHalves(token, &high, &low)) {
    parsed = base::UnguessableToken::Deserialize(high, low);
  }
  if (!parsed) {
    return v8::Null(args->isolate());
  }
  // Static search, not tied to this object's frame, so it needs no living frame of its own.
  return CreateFor(
      LocalRenderFrame(blink::PageWindows::FindByToken(parsed->ToString())),
      args->isolate());
}

std::string RendererFrameWrapper::FrameTokenText(gin::Arguments* args) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kFrameToken);
  // The text FindFrameByToken takes; script can keep it and ask for the frame again later, when
  // the object itself may be torn down.
  return frame ? frame->GetWebFrame()->page_windows()->frame_token()
               : std::string();
}

v8::Local<v8::Value> RendererFrameWrapper::FindFrameByName(
    gin::Arguments* args,
    const std::string& name) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kGetFrameForName);
  if (!frame) {
    return v8::Null(args->isolate());
  }
  // Asked through this frame's own page windows, so unlike the token search it needs a living
  // frame.
  return CreateFor(
      LocalRenderFrame(frame->GetWebFrame()->page_windows()->FindByName(name)),
      args->isolate());
}

v8::Local<v8::Value> RendererFrameWrapper::FindFrameBySelector(
    gin::Arguments* args,
    const std::string& selector) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kGetFrameForSelector);
  if (!frame) {
    return v8::Null(args->isolate());
  }
  // A selector that leads to no frame of this renderer gives null, through the same chain as the
  // other lookups.
  return CreateFor(
      LocalRenderFrame(
          frame->GetWebFrame()->page_windows()->ChildForSelector(selector)),
      args->isolate());
}

v8::Local<v8::Value> RendererFrameWrapper::FindFrameForObject(
    gin::Arguments* args,
    v8::Local<v8::Object> object) {
  v8::Local<v8::Context> context;
  // Goes by where the object was created, not by who holds it now: an object of a child frame
  // passed up to its parent still finds the child. This object's own frame plays no part and may
  // be gone.
  if (!object->GetCreationContext().ToLocal(&context)) {
    return v8::Null(args->isolate());
  }
  return CreateFor(
      LocalRenderFrame(blink::WebLocalFrame::FrameForContext(context)),
      args->isolate());
}

v8::Local<v8::Value> RendererFrameWrapper::OpenerFrame(gin::Arguments* args) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kOpener);
  if (!frame) {
    return v8::Null(args->isolate());
  }
  // Null for a frame that has no opener to be found here, the same answer as for the other
  // relations.
  return CreateFor(
      LocalRenderFrame(frame->GetWebFrame()->page_windows()->OpenerFrame()),
      args->isolate());
}

v8::Local<v8::Value> RendererFrameWrapper::FirstChildFrame(
    gin::Arguments* args) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kFirstChild);
  if (!frame) {
    return v8::Null(args->isolate());
  }
  // The same list NextSiblingFrame walks, so starting here and asking each result for its next
  // sibling visits the children in list order until null.
  std::vector<blink::WebLocalFrame*> children =
      frame->GetWebFrame()->page_windows()->ChildFrames();
  return CreateFor(children.empty() ? nullptr : LocalRenderFrame(children[0]),
                   args->isolate());
}

v8::Local<v8::Value> RendererFrameWrapper::NextSiblingFrame(
    gin::Arguments* args) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kNextSibling);
  if (!frame) {
    return v8::Null(args->isolate());
  }
  blink::WebLocalFrame* web_frame = frame->GetWebFrame();
  blink::WebLocalFrame* parent = web_frame->Parent();
  // A top frame has no siblings, and under a parent in another renderer there is no list to read;
  // both answer null.
  if (!parent) {
    return v8::Null(args->isolate());
  }
  std::vector<blink::WebLocalFrame*> siblings =
      parent->page_windows()->ChildFrames();
  // The position is found anew on each call, so frames added or removed in between are taken into
  // account. In [A, B, C], B gives C, and C gives null as the end follows it. The test for "not
  // found" stands first, because stepping past the end iterator is not allowed.
  auto at = std::find(siblings.begin(), siblings.end(), web_frame);
  return CreateFor(at == siblings.end() || at + 1 == siblings.end()
                       ? nullptr
                       : LocalRenderFrame(*(at + 1)),
                   args->isolate());
}

}  // namespace vireo
