/*
 * Gives scripts in the main process an object for a frame, and carries calls on it to the
 * browser's frame host and its renderer. Two process-wide maps, one by node id and one by host
 * token, find an existing object before GetOrCreateFor makes a new one. An object stores the
 * host's token and looks the host up again on use, so a host that has gone shows up as null.
 * Script runs wait as numbered promises until the renderer answers, the host changes or goes, or
 * the process ends. Messages go through a pipe that is bound on demand and dropped when the host
 * changes.
 */
#include "src/contents/frame_wrapper.h"

#include <node.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include <map>
#include <unordered_map>

#include "platform/base/feature_list.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/common/content_features.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/per_isolate_data.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/bridge/script_error.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/main_message_port.h"
#include "src/common/mojom/interface_names.h"
#include "src/contents/content_converters.h"
#include "src/contents/frame_names.h"
#include "src/contents/web_request_frame_details.h"

namespace vireo {
namespace {

namespace names = frame_names;

// Objects by the id of the node they stand for; only objects made for a
// host that was not leaving its page are here.
std::unordered_map<int, FrameWrapper*>& FrameTreeNodeIdMap() {
  // The map holds plain pointers and owns nothing: an object enters in its constructor and takes
  // itself out in Destroyed. NoDestructor keeps the map alive through exit, so an object destroyed
  // late can still erase its entry.
  static base::NoDestructor<std::unordered_map<int, FrameWrapper*>> map;
  return *map;
}

// Objects by the global token of the host they stand for now.
std::map<content::GlobalRenderFrameHostToken, FrameWrapper*>& FrameTokenMap() {
  // The key changes during an object's life: FollowNewHost moves the entry when the node gets
  // another host, so the key here must match the object's token_.
  static base::NoDestructor<
      std::map<content::GlobalRenderFrameHostToken, FrameWrapper*>>
      map;
  return *map;
}

// Turns a lookup result into a script value without making a new FrameWrapper. A missing object
// and a wrapper that cannot be made both come out as null.
v8::Local<v8::Value> ObjectOrNull(v8::Isolate* isolate, FrameWrapper* frame) {
  if (!frame) {
    return v8::Null(isolate);
  }
  v8::Local<v8::Object> object =
      frame->EnsureWrapper(isolate, &FrameWrapper::kWrapperInfo);
  if (object.IsEmpty()) {
    return v8::Null(isolate);
  }
  return object;
}

// Rejects `promise` with the error a frame's script threw, rebuilt from
// the parts its renderer reported.
void RejectWithReportedError(PendingPromise& promise,
                             v8::Local<v8::Context> context,
                             const base::Value& parts) {
  // The parts come from another process, so their shape is checked: a value that is not a
  // dictionary, or a key that is missing or not a string, gives an empty string for that part.
  // With only a message reported, the name and stack are passed on empty.
  v8::Isolate* isolate = promise.isolate();
  auto text = [&](const char* key) {
    const std::string* found =
        parts.is_dict() ? parts.GetDict().FindString(key) : nullptr;
    return gin::StringToV8(isolate, found ? *found : std::string());
  };
  v8::Local<v8::Object> error;
  if (!NewScriptError(context, text(content::kScriptErrorNameKey),
                      text(content::kScriptErrorMessageKey),
                      text(content::kScriptErrorStackKey))
           .ToLocal(&error)) {
    return;
  }
  (void)promise.Reject(error).IsJust();
}

// The module functions refuse to run before the application is ready.
bool RequireReady(v8::Isolate* isolate) {
  // On false an Error is already pending on the isolate, so a caller must return at once and its
  // return value is not seen by the script.
  AppLifecycle* lifecycle = AppLifecycle::Get();
  if (lifecycle && lifecycle->IsReady()) {
    return true;
  }
  JsErrorRaiser(isolate).RaiseError(names::kNotReadyError);
  return false;
}

// Makes the frame's object if there is none yet, unlike ExistingFromIds. Ids that match no host
// give undefined here, while FromFrameToken gives null for an unknown token; scripts can tell the
// two apart.
v8::Local<v8::Value> FromId(v8::Isolate* isolate,
                            int32_t render_process_id,
                            int32_t routing_id) {
  if (!RequireReady(isolate)) {
    return v8::Null(isolate);
  }
  FrameWrapper::Created created = FrameWrapper::GetOrCreateFor(
      isolate, content::RenderFrameHost::FromID(render_process_id, routing_id));
  if (created.first.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return created.first;
}

// Text that does not parse as a token, halves that make no valid token, and a token without a host
// in that process all give null, with no error thrown by this function.
v8::Local<v8::Value> FromFrameToken(v8::Isolate* isolate,
                                    int32_t render_process_id,
                                    const std::string& token_text) {
  if (!RequireReady(isolate)) {
    return v8::Null(isolate);
  }
  uint64_t high = 0;
  uint64_t low = 0;
  if (!base::UnguessableToken::ParseHalves(token_text, &high, &low)) {
    return v8::Null(isolate);
  }
  // Two parsed halves are not yet a token: Deserialize can still refuse them, hence the second
  // check.
  std::optional<base::UnguessableToken> token =
      base::UnguessableToken::Deserialize(high, low);
  if (!token) {
    return v8::Null(isolate);
  }
  FrameWrapper::Created created = FrameWrapper::GetOrCreateFor(
      isolate,
      content::RenderFrameHost::FromFrameToken(render_process_id, *token));
  if (created.first.IsEmpty()) {
    return v8::Null(isolate);
  }
  return created.first;
}

// Looks up without creating: a frame that exists but that no script has asked for gives null. An
// unknown id pair arrives in FindByToken as a null host, which it accepts. The lookup goes by the
// host's token, not the node's id.
v8::Local<v8::Value> ExistingFromIds(v8::Isolate* isolate,
                                     int32_t render_process_id,
                                     int32_t routing_id) {
  if (!RequireReady(isolate)) {
    return v8::Null(isolate);
  }
  return ObjectOrNull(
      isolate, FrameWrapper::FindByToken(content::RenderFrameHost::FromID(
                   render_process_id, routing_id)));
}

// Finds just what is in the node-id map, so an object first made while its host was running unload
// handlers is not found this way.
v8::Local<v8::Value> ExistingFromNodeId(v8::Isolate* isolate,
                                        int32_t frame_tree_node_id) {
  if (!RequireReady(isolate)) {
    return v8::Null(isolate);
  }
  return ObjectOrNull(isolate,
                      FrameWrapper::FindByTreeNodeId(frame_tree_node_id));
}

// Runs once the module's exports object exists. If the constructor cannot be made or stored, it
// leaves before the functions are added.
void FillFrameExports(v8::Isolate* isolate,
                      v8::Local<v8::Context> context,
                      v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> constructor =
      FrameWrapper::GetConstructor(isolate, context);
  // The class is stored under a symbol rather than a string key, so it stays apart from the
  // string-named functions set below.
  if (constructor.IsEmpty() ||
      !exports
           ->Set(context, gin::StringToSymbol(isolate, names::kClassName),
                 constructor)
           .FromMaybe(false)) {
    return;
  }
  SetExportMethod(isolate, exports, names::kFromId, &FromId);
  SetExportMethod(isolate, exports, names::kFromFrameToken, &FromFrameToken);
  SetExportMethod(isolate, exports, names::kExistingFromIds, &ExistingFromIds);
  SetExportMethod(isolate, exports, names::kExistingFromNodeId,
                  &ExistingFromNodeId);
}

// Registration passes this record's address, so it lives at namespace level and not on a stack.
node::node_module g_frame_module =
    VIREO_MODULE_BINDING_RECORD(names::kModuleName,
                                InitializeModuleBinding<&FillFrameExports>);

// Runs on the first read of a property made by SetLazyFrameProperty. The host is looked up now,
// not when the property was defined, so a frame that went away in between is passed on as a null
// host.
void ResolveLazyFrame(v8::Local<v8::Name> /*name*/,
                      const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Index 0 is the process id and index 1 the routing id, in the order SetLazyFrameProperty stores
  // them. The unchecked casts to Int32 below rely on both being made with Integer::New from an
  // int.
  v8::Local<v8::Array> ids = info.Data().As<v8::Array>();
  v8::Local<v8::Value> process_id;
  v8::Local<v8::Value> routing_id;
  if (!ids->Get(context, 0).ToLocal(&process_id) ||
      !ids->Get(context, 1).ToLocal(&routing_id)) {
    return;
  }
  // The engine keeps the answer as the property's value.
  info.GetReturnValue().Set(ConvertFrameToV8(
      isolate,
      content::RenderFrameHost::FromID(process_id.As<v8::Int32>()->Value(),
                                       routing_id.As<v8::Int32>()->Value())));
}

}  // namespace

// Needs an entered context, as the property is defined in the isolate's current one. Only the two
// ids are kept with the property, so defining it costs no frame object; false means that it could
// not be defined.
bool SetLazyFrameProperty(v8::Isolate* isolate,
                          v8::Local<v8::Object> object,
                          std::string_view name,
                          int render_process_id,
                          int routing_id) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> id_values[] = {
      v8::Integer::New(isolate, render_process_id),
      v8::Integer::New(isolate, routing_id)};
  v8::Local<v8::Array> ids = v8::Array::New(isolate, id_values, 2);
  return object
      ->SetLazyDataProperty(context, gin::StringToV8(isolate, name),
                            &ResolveLazyFrame, ids)
      .FromMaybe(false);
}

void RegisterFrameModule() {
  InstallWebRequestFrameDetails();
  RegisterModuleBinding(&g_frame_module);
}

// The address of this record, not its content, marks script objects as frames; the same address
// must go to EnsureWrapper, the constructor and the template lookup.
gin::WrapperInfo FrameWrapper::kWrapperInfo = {};

// static
FrameWrapper::Created FrameWrapper::GetOrCreateFor(
    v8::Isolate* isolate,
    content::RenderFrameHost* frame_host) {
  if (!frame_host) {
    return {};
  }
  // During a cross-process navigation a node can have two hosts. If node 7 has current host A and
  // a waiting host B, asking for A finds the object under 7, while asking for B searches by B's
  // token, so B is not answered with A's object.
  FrameWrapper* wrapper =
      frame_host->IsCurrentHostOfNode()
          ? FindByTreeNodeId(frame_host->GetFrameTreeNodeId())
          : FindByToken(frame_host);
  // An object that is already known may have to make its script wrapper again; the native half
  // stays the same, and with it the pending runs and the channel.
  if (wrapper) {
    v8::Local<v8::Object> object =
        wrapper->EnsureWrapper(isolate, &kWrapperInfo);
    if (object.IsEmpty()) {
      return {};
    }
    return {object, wrapper};
  }
  // The constructor enters the new object in the lookups, so from here on other callers can find
  // it.
  wrapper = new FrameWrapper(isolate, frame_host);
  v8::Local<v8::Object> object = wrapper->EnsureWrapper(isolate, &kWrapperInfo);
  if (object.IsEmpty()) {
    return {};
  }
  // This strong handle keeps the script object from being collected while no script refers to it.
  // Destroyed releases it.
  wrapper->pin_.Reset(isolate, object);
  return {object, wrapper};
}

// static
FrameWrapper* FrameWrapper::FindByTreeNodeId(int frame_tree_node_id) {
  auto found = FrameTreeNodeIdMap().find(frame_tree_node_id);
  return found == FrameTreeNodeIdMap().end() ? nullptr : found->second;
}

// static
FrameWrapper* FrameWrapper::FindByToken(content::RenderFrameHost* frame_host) {
  if (!frame_host) {
    return nullptr;
  }
  return FindByGlobalToken(frame_host->GetGlobalFrameToken());
}

// static
FrameWrapper* FrameWrapper::FindByGlobalToken(
    const content::GlobalRenderFrameHostToken& token) {
  auto found = FrameTokenMap().find(token);
  return found == FrameTokenMap().end() ? nullptr : found->second;
}

// static
v8::Local<v8::Function> FrameWrapper::GetConstructor(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context) {
  // One description serves all calls and is not destroyed at exit. The callback slot is left
  // empty, as frames come from GetOrCreateFor and not from script construction.
  static const base::NoDestructor<ConstructorClass> kClass(ConstructorClass{
      &kWrapperInfo,
      names::kClassName,
      NativeFunctionCallback(),
      &FrameWrapper::FillPrototypeTemplate,
      gin::kNumberOfInternalFields,
  });
  return GetConstructorFunction(isolate, context, *kClass);
}

// Takes a non-null host; GetOrCreateFor has checked it. A host that is running its unload handlers
// gives an object that starts out detached and stays out of the node-id map, so it cannot take the
// place of the object for the node's current page. The emplace calls leave an existing entry as it
// is.
FrameWrapper::FrameWrapper(v8::Isolate* isolate,
                           content::RenderFrameHost* frame_host)
    : isolate_(isolate),
      frame_tree_node_id_(frame_host->GetFrameTreeNodeId()),
      token_(frame_host->GetGlobalFrameToken()),
      detached_(
          frame_host->GetLifecycleState() ==
          content::RenderFrameHost::LifecycleState::kRunningUnloadHandlers) {
  if (!detached_) {
    FrameTreeNodeIdMap().emplace(frame_tree_node_id_, this);
  }
  FrameTokenMap().emplace(token_, this);
}

// The order matters: the waiting runs are cleared before Destroyed, whose FailPendingScripts would
// otherwise reject them and so run script in the middle of destruction. Once the weak pointers are
// invalidated, callbacks still on their way no longer reach this object.
FrameWrapper::~FrameWrapper() {
  // No script may run now: waiting runs are dropped unsettled.
  StopWatchingProcess();
  pending_scripts_.clear();
  Destroyed();
  weak_factory_.InvalidateWeakPtrs();
  ResetChannel();
  pin_.Reset();
}

// The host is found again through the token on each call instead of being kept as a pointer, which
// could dangle after the host is deleted. For the same reason, don't hold the result across a step
// that may run script.
content::RenderFrameHost* FrameWrapper::LiveFrameHost() const {
  if (render_frame_disposed_) {
    return nullptr;
  }
  return content::RenderFrameHost::FromFrameToken(token_.child_id,
                                                  token_.frame_token);
}

// On false the Error is already pending on the isolate. Members return a placeholder such as -1,
// an empty string or null after it, and the script sees the Error rather than that value.
bool FrameWrapper::RequireLiveFrame() {
  // A token that finds no host any more counts as disposed too.
  if (LiveFrameHost()) {
    return true;
  }
  JsErrorRaiser(isolate_).RaiseError(names::kFrameDisposedError);
  return false;
}

// Both ends are dropped together: a far end left over from an old pipe must not be handed to a
// host after a new pipe is bound.
void FrameWrapper::ResetChannel() {
  renderer_channel_.reset();
  pending_channel_receiver_.reset();
}

// Can be called repeatedly. The first call binds a pipe, later ones keep it, and the far end is
// handed over once, since PassPipe leaves pending_channel_receiver_ invalid. Without a host the
// far end stays here for a later call; messages already written to the pipe wait in it.
void FrameWrapper::ConnectRendererChannel() {
  if (render_frame_disposed_) {
    LOG(INFO) << names::kNotConnectingLog;
    return;
  }
  if (!renderer_channel_) {
    pending_channel_receiver_ = renderer_channel_.BindNewPipeAndPassReceiver();
    // The handler holds a weak pointer, so a pipe that breaks after this object has gone calls
    // nothing.
    renderer_channel_.set_disconnect_handler(base::BindOnce(
        &FrameWrapper::OnRendererChannelLost, weak_factory_.GetWeakPtr()));
  }
  // The host's interface provider keeps the end until the renderer frame
  // exists, so it goes as soon as there is a host.
  content::RenderFrameHost* host = LiveFrameHost();
  if (host && pending_channel_receiver_.is_valid()) {
    host->GetRemoteInterfaces()->GetInterface(
        mojom::kMainToRendererIpcName, pending_channel_receiver_.PassPipe());
  }
}

// Clears the broken pipe so that the next ConnectRendererChannel binds a fresh one; no
// reconnection happens here.
void FrameWrapper::OnRendererChannelLost() {
  ResetChannel();
}

// The old token is erased before token_ changes, as it is the map key. The disposed flag must be
// cleared before ConnectRendererChannel, which otherwise returns early, and the old pipe dropped,
// as it leads to the old renderer. The runs are rejected last because their reactions may call
// back into this object, which by then has its new host and channel.
void FrameWrapper::FollowNewHost(content::RenderFrameHost* frame_host) {
  FrameTokenMap().erase(token_);
  token_ = frame_host->GetGlobalFrameToken();
  FrameTokenMap().emplace(token_, this);
  render_frame_disposed_ = false;
  ResetChannel();
  ConnectRendererChannel();
  // The old host's runs go with it.
  FailPendingScripts(names::kFrameGoneDuringScriptError);
}

// Keeps the map entries and the pin, unlike Destroyed, because the node still exists and
// FollowNewHost may give this object a host again. The flags are set before the runs fail, so
// script that reacts to a rejection already sees the frame as disposed.
void FrameWrapper::NoteRenderFrameGone() {
  render_frame_disposed_ = true;
  detached_ = true;
  ResetChannel();
  FailPendingScripts(names::kFrameGoneDuringScriptError);
}

void FrameWrapper::Destroyed() {
  // Several objects can carry the same node id. If A is listed under node 7 and B was made for
  // another host of node 7, destroying B must leave A's entry, hence the comparison with this.
  auto by_node = FrameTreeNodeIdMap().find(frame_tree_node_id_);
  if (by_node != FrameTreeNodeIdMap().end() && by_node->second == this) {
    FrameTreeNodeIdMap().erase(by_node);
  }
  FrameTokenMap().erase(token_);
  render_frame_disposed_ = true;
  detached_ = true;
  ResetChannel();
  // From here on the script object lives just as long as scripts refer to it. The rejections come
  // last, as their reactions may run script.
  pin_.Reset();
  FailPendingScripts(names::kFrameGoneDuringScriptError);
}

// Called from native code, so it opens its own handle scope and enters the context in which the
// script object was made; the event object is then created in that same context. If the wrapper or
// the event cannot be made, nothing is emitted.
void FrameWrapper::EmitDomReady() {
  v8::Isolate* isolate = isolate_;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> object = EnsureWrapper(isolate, &kWrapperInfo);
  if (object.IsEmpty()) {
    return;
  }
  v8::Context::Scope context_scope(object->GetCreationContextChecked());
  v8::Local<v8::Object> event = NewEventObject(isolate).first;
  if (event.IsEmpty()) {
    return;
  }
  EmitEventWithArgs(isolate, object, names::kDomReadyEvent, event);
}

gin::ObjectTemplateBuilder FrameWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // The class's instance template is made with its constructor.
  CHECK(!GetConstructor(isolate, isolate->GetCurrentContext()).IsEmpty());
  // The builder starts from the class's stored instance template instead of a new one, so wrappers
  // made with it share the prototype that FillPrototypeTemplate fills.
  v8::Local<v8::ObjectTemplate> instance =
      gin::PerIsolateData::From(isolate)->GetObjectTemplate(&kWrapperInfo);
  CHECK(!instance.IsEmpty());
  return gin::ObjectTemplateBuilder(isolate, names::kClassName, instance);
}

const char* FrameWrapper::GetTypeName() {
  return names::kClassName;
}

// static
void FrameWrapper::FillPrototypeTemplate(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, names::kClassName};
  auto method = [&](auto function) {
    return CreateMethodTemplate(isolate, function, options);
  };
  // Accessors run their method on each read, so values such as the URL are current, and many of
  // them throw once the frame is gone. The kIsDestroyed method reads the disposed flag alone,
  // without a host lookup: it can still say false when the token already finds no host and the
  // other members throw.
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(names::kRunScriptInWindow,
                method(&FrameWrapper::RunScriptInWindow))
      .SetValue(names::kCollectRendererScriptStack,
                method(&FrameWrapper::CollectRendererScriptStack))
      .SetValue(names::kReload, method(&FrameWrapper::Reload))
      .SetValue(names::kIsDestroyed,
                method(&FrameWrapper::IsRenderFrameDisposed))
      .SetValue(names::kSend, method(&FrameWrapper::SendMessage))
      .SetValue(names::kPostMessage, method(&FrameWrapper::PostMessage))
      .SetAccessor(names::kDetached, method(&FrameWrapper::IsDetached))
      .SetAccessor(names::kFrameTreeNodeId,
                   method(&FrameWrapper::GetFrameTreeNodeId))
      .SetAccessor(names::kName, method(&FrameWrapper::GetName))
      .SetAccessor(names::kFrameToken, method(&FrameWrapper::GetFrameToken))
      .SetAccessor(names::kOsProcessId, method(&FrameWrapper::GetOsProcessId))
      .SetAccessor(names::kProcessId, method(&FrameWrapper::GetProcessId))
      .SetAccessor(names::kRoutingId, method(&FrameWrapper::GetRoutingId))
      .SetAccessor(names::kUrl, method(&FrameWrapper::GetUrl))
      .SetAccessor(names::kOrigin, method(&FrameWrapper::GetOrigin))
      .SetAccessor(names::kVisibilityState,
                   method(&FrameWrapper::GetVisibilityState))
      .SetAccessor(names::kTop, method(&FrameWrapper::GetTop))
      .SetAccessor(names::kParent, method(&FrameWrapper::GetParent))
      .SetAccessor(names::kFrames, method(&FrameWrapper::GetFrames))
      .SetAccessor(names::kFramesInSubtree,
                   method(&FrameWrapper::GetFramesInSubtree))
      .SetAccessor(names::kLifecycleStateDescription,
                   method(&FrameWrapper::GetLifecycleStateDescription))
      .Build();
}

// An argument error throws, while a frame that is gone rejects the returned promise. The script's
// value or exception arrives later in OnScriptRun under the run's number.
v8::Local<v8::Value> FrameWrapper::RunScriptInWindow(
    gin::Arguments* args,
    const std::u16string& script) {
  v8::Isolate* isolate = args->isolate();
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  bool user_gesture = false;
  // The gesture flag may be left out and is then false. Anything passed must be a real boolean: an
  // explicit undefined is present but not a boolean, so it throws.
  if (v8::Local<v8::Value> gesture = args->PeekNext(); !gesture.IsEmpty()) {
    if (!gesture->IsBoolean()) {
      args->ThrowTypeError(names::kBadGestureError);
      return v8::Undefined(isolate);
    }
    user_gesture = gesture.As<v8::Boolean>()->Value();
  }
  content::RenderFrameHost* host = LiveFrameHost();
  if (!host) {
    (void)promise.RejectWithErrorText(names::kFrameDisposedError).IsJust();
    return result;
  }
  // Kept here rather than in the callback: a renderer that ends never
  // answers, and its runs reject then.
  const uint32_t id = ++last_script_;
  // The promise is stored and the process watched before the script is sent, so an answer or a
  // process exit finds the run already in the map.
  pending_scripts_.emplace(id, std::move(promise));
  WatchProcess(host->GetProcess());
  host->ExecuteJavaScriptInWorld(
      script, /*world_id=*/0, user_gesture, /*wait_for_promise=*/true,
      /*honor_js_content_settings=*/true,
      base::BindOnce(&FrameWrapper::OnScriptRun, weak_factory_.GetWeakPtr(),
                     id));
  return result;
}

// A missing id means that the run was already rejected by FailPendingScripts, for example after a
// navigation, so a late answer is dropped. A success resolves, a thrown exception rejects with a
// rebuilt error, and other kinds reject with the converted value.
void FrameWrapper::OnScriptRun(uint32_t id,
                               content::JavaScriptExecutionResultType kind,
                               base::Value value) {
  auto found = pending_scripts_.find(id);
  if (found == pending_scripts_.end()) {
    return;
  }
  // The promise leaves the map before it settles, because reactions may start or fail other runs
  // and change the map. The process watch ends with the last waiting run.
  PendingPromise promise = std::move(found->second);
  pending_scripts_.erase(found);
  if (pending_scripts_.empty()) {
    StopWatchingProcess();
  }
  v8::Isolate* isolate = promise.isolate();
  v8::HandleScope handle_scope(isolate);
  PromiseResolutionScope scope(promise);
  if (kind == content::JavaScriptExecutionResultType::kErrorException) {
    RejectWithReportedError(promise, scope.context(), value);
    return;
  }
  v8::Local<v8::Value> converted = ConvertBaseValueToV8(isolate, value);
  // A value that cannot be converted settles the promise with undefined rather than leaving it
  // waiting.
  if (converted.IsEmpty()) {
    converted = v8::Undefined(isolate);
  }
  if (kind == content::JavaScriptExecutionResultType::kSuccess) {
    (void)promise.ResolverHandle()
        ->Resolve(scope.context(), converted)
        .IsJust();
    return;
  }
  (void)promise.Reject(converted).IsJust();
}

// If runs 3 and 4 wait and a reaction to 3 starts run 5, then 5 goes into the emptied member map
// and is not rejected by this loop. The watch is stopped first for the same reason: stopping it
// afterwards would end the watch that run 5 had just begun.
void FrameWrapper::FailPendingScripts(const char* text) {
  StopWatchingProcess();
  // Reactions run as each settles and may run more scripts: those wait on
  // their own.
  std::map<uint32_t, PendingPromise> failed = std::move(pending_scripts_);
  // A moved-from map has no guaranteed content, so it is cleared explicitly.
  pending_scripts_.clear();
  for (auto& [id, promise] : failed) {
    (void)promise.RejectWithErrorText(text).IsJust();
  }
}

// One pointer is enough: waiting runs share one process, since FollowNewHost rejects the old
// host's runs. Returning early for the same process avoids adding this observer twice. The process
// must not be null.
void FrameWrapper::WatchProcess(content::RenderProcessHost* process) {
  if (process == watched_process_) {
    return;
  }
  StopWatchingProcess();
  watched_process_ = process;
  watched_process_->AddObserver(this);
}

void FrameWrapper::StopWatchingProcess() {
  if (watched_process_) {
    watched_process_->RemoveObserver(this);
    watched_process_ = nullptr;
  }
}

// The process is gone though its host object remains, so no answer can come. FailPendingScripts
// also takes this observer off the host.
void FrameWrapper::RenderProcessExited(
    content::RenderProcessHost* /*host*/,
    const content::ChildProcessTerminationInfo& /*info*/) {
  FailPendingScripts(names::kProcessEndedDuringScriptError);
}

void FrameWrapper::RenderProcessHostDestroyed(
    content::RenderProcessHost* host) {
  // The host is about to be deleted, so the pointer is cleared before the runs fail; a reaction
  // that starts another run must not find the old host in it.
  if (host == watched_process_) {
    host->RemoveObserver(this);
    watched_process_ = nullptr;
  }
  FailPendingScripts(names::kProcessEndedDuringScriptError);
}

// The promise travels inside the callback rather than in pending_scripts_, so FailPendingScripts
// does not reach it. A frame that is gone is reported ahead of the feature being off.
v8::Local<v8::Value> FrameWrapper::CollectRendererScriptStack(
    v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  content::RenderFrameHost* host = LiveFrameHost();
  if (!host) {
    (void)promise.RejectWithErrorText(names::kFrameDisposedError).IsJust();
    return result;
  }
  if (!base::FeatureList::IsEnabled(features::kCollectRendererCallStacks)) {
    (void)promise.RejectWithErrorText(names::kCallStacksOffError).IsJust();
    return result;
  }
  host->GetProcess()->CollectJavaScriptCallStack(
      base::BindOnce(&FrameWrapper::OnCallStackCollected,
                     weak_factory_.GetWeakPtr(), std::move(promise)));
  return result;
}

void FrameWrapper::OnCallStackCollected(
    PendingPromise promise,
    const std::string& stack,
    const std::optional<base::UnguessableToken>& frame_token) {
  // The frame may have been disposed while the process was collecting, so this is tested again
  // before the answer is used.
  if (render_frame_disposed_) {
    (void)promise.RejectWithErrorText(names::kDisposedDuringCollectionError)
        .IsJust();
    return;
  }
  v8::Isolate* isolate = promise.isolate();
  v8::HandleScope handle_scope(isolate);
  PromiseResolutionScope scope(promise);
  v8::Local<v8::Value> value = v8::Undefined(isolate);
  // The stack belongs to whatever frame was running script in the process, and several frames can
  // share one. It is handed out only if its token equals this object's present one; with another
  // token the promise resolves to undefined and a log line is written, and with no token it
  // resolves to undefined quietly.
  if (frame_token && *frame_token == token_.frame_token) {
    value = gin::StringToV8(isolate, stack);
  } else if (frame_token) {
    LOG(ERROR) << names::kStackOfOtherFrameLog;
  }
  (void)promise.ResolverHandle()->Resolve(scope.context(), value).IsJust();
}

// A false result without an exception comes from the host's own Reload; a frame that is gone
// throws instead.
bool FrameWrapper::Reload() {
  if (!RequireLiveFrame()) {
    return false;
  }
  return LiveFrameHost()->Reload();
}

// The value is serialised before the frame is checked, because reading it can run getters, and
// those may change the frame's state. A value that cannot be cloned is therefore reported even
// when the frame is gone as well.
void FrameWrapper::SendMessage(v8::Isolate* isolate,
                               bool internal,
                               const std::string& channel,
                               v8::Local<v8::Value> value) {
  blink::CloneableMessage message;
  bool serialized = false;
  {
    // The serialiser's error for a value without a clone gives way to the
    // module's; a getter's own error, or one of depth or size, reaches the
    // caller as it is.
    v8::TryCatch try_catch(isolate);
    serialized = ConvertV8ToCloneableMessage(isolate, value, &message);
    // Termination and foreign errors are rethrown unchanged. A could-not-clone error is swallowed
    // when the TryCatch closes, and the module's own error is raised after that, outside the
    // scope, so that it reaches the caller.
    if (!serialized &&
        (try_catch.HasTerminated() ||
         (try_catch.HasCaught() &&
          !IsCouldNotCloneError(isolate, try_catch.Exception())))) {
      try_catch.ReThrow();
      return;
    }
  }
  if (!serialized) {
    JsErrorRaiser(isolate).RaiseError(names::kNotClonableError);
    return;
  }
  if (!RequireLiveFrame()) {
    return;
  }
  SendToRenderer(internal, channel, std::move(message));
}

// Takes a channel, a value and an optional transfer list; a list left out or undefined means no
// ports.
void FrameWrapper::PostMessage(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::string channel;
  v8::Local<v8::Value> value;
  if (!args->GetNext(&channel) || !args->GetNext(&value)) {
    ThrowErrorForNextArgument(args);
    return;
  }
  blink::TransferableMessage message;
  if (!SerializeForIpc(isolate, value, &message)) {
    return;
  }
  MessagePortList ports;
  v8::Local<v8::Value> transfer = args->PeekNext();
  if (!transfer.IsEmpty() && !transfer->IsUndefined() &&
      !ConvertArrayToMessagePorts(isolate, transfer, &ports)) {
    JsErrorRaiser(isolate).RaiseError(names::kBadTransferListError);
    return;
  }
  // Checked before the ports leave their objects: a post to a gone frame
  // leaves the script's ports as they were.
  if (!RequireLiveFrame()) {
    return;
  }
  // PortsFromArray reports failure through this flag with its exception pending, so the message
  // must not be sent in that case.
  bool threw = false;
  message.ports = PortTransfer::PortsFromArray(isolate, ports, &threw);
  if (threw) {
    return;
  }
  // Rebinds the pipe if it was lost since the last message.
  ConnectRendererChannel();
  if (renderer_channel_) {
    renderer_channel_->DeliverTransferable(channel, std::move(message));
  }
}

// True means that the message was written to the pipe, not that the renderer has received it.
// Connecting first replaces a pipe lost earlier, so one disconnect does not stop later messages.
bool FrameWrapper::SendToRenderer(bool internal,
                                  const std::string& channel,
                                  blink::CloneableMessage message) {
  if (!LiveFrameHost()) {
    return false;
  }
  ConnectRendererChannel();
  if (!renderer_channel_) {
    return false;
  }
  renderer_channel_->DeliverMessage(internal, channel, std::move(message));
  return true;
}

// Reads the stored id and needs no host, so it still answers after the frame is gone.
uint32_t FrameWrapper::GetFrameTreeNodeId() const {
  return static_cast<uint32_t>(frame_tree_node_id_);
}

std::string FrameWrapper::GetName() {
  if (!RequireLiveFrame()) {
    return std::string();
  }
  return LiveFrameHost()->GetFrameName();
}

// The value comes from token_, yet a live host is still required, so a disposed frame throws
// instead of giving a stale token.
std::string FrameWrapper::GetFrameToken() {
  if (!RequireLiveFrame()) {
    return std::string();
  }
  return token_.frame_token.ToString();
}

int FrameWrapper::GetOsProcessId() {
  if (!RequireLiveFrame()) {
    return -1;
  }
  return static_cast<int>(LiveFrameHost()->GetProcess()->GetProcessPid());
}

int FrameWrapper::GetProcessId() {
  if (!RequireLiveFrame()) {
    return -1;
  }
  return LiveFrameHost()->GetProcess()->GetID();
}

int FrameWrapper::GetRoutingId() {
  if (!RequireLiveFrame()) {
    return -1;
  }
  return LiveFrameHost()->GetRoutingID();
}

std::string FrameWrapper::GetUrl() {
  if (!RequireLiveFrame()) {
    return std::string();
  }
  return LiveFrameHost()->GetLastCommittedURL().spec();
}

std::string FrameWrapper::GetOrigin() {
  if (!RequireLiveFrame()) {
    return std::string();
  }
  return LiveFrameHost()->GetLastCommittedOrigin().Serialize();
}

// A hidden page that is still painting is reported to scripts as plainly hidden. For a frame that
// is gone, the hidden default merely fills the return value behind the pending Error.
std::string FrameWrapper::GetVisibilityState() {
  content::PageVisibilityState state = content::PageVisibilityState::kHidden;
  if (RequireLiveFrame()) {
    state = LiveFrameHost()->GetVisibilityState();
  }
  switch (state) {
    case content::PageVisibilityState::kVisible:
      return names::kVisible;
    case content::PageVisibilityState::kHidden:
    case content::PageVisibilityState::kHiddenButPainting:
      return names::kHidden;
  }
  return std::string();
}

v8::Local<v8::Value> FrameWrapper::GetTop(v8::Isolate* isolate) {
  if (!RequireLiveFrame()) {
    return v8::Null(isolate);
  }
  return ConvertFrameToV8(isolate, LiveFrameHost()->GetMainFrame());
}

v8::Local<v8::Value> FrameWrapper::GetParent(v8::Isolate* isolate) {
  if (!RequireLiveFrame()) {
    return v8::Null(isolate);
  }
  return ConvertFrameToV8(isolate, LiveFrameHost()->GetParent());
}

// The walk covers the whole subtree, so direct children are picked by their parent. With children
// A and B, and C under A, the result holds A and B but not C.
std::vector<v8::Local<v8::Value>> FrameWrapper::GetFrames(
    v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> frames;
  if (!RequireLiveFrame()) {
    return frames;
  }
  content::RenderFrameHost* self = LiveFrameHost();
  std::vector<content::RenderFrameHost*> children;
  self->ForEachRenderFrameHost([&](content::RenderFrameHost* host) {
    if (host->GetParent() == self) {
      children.push_back(host);
    }
  });
  // Conversion can create script objects, so it runs after the walk over the frame tree has
  // finished.
  for (content::RenderFrameHost* child : children) {
    frames.push_back(ConvertFrameToV8(isolate, child));
  }
  return frames;
}

// Includes this frame itself along with its descendants at any depth. With children A and B, and C
// under A, that makes four entries.
std::vector<v8::Local<v8::Value>> FrameWrapper::GetFramesInSubtree(
    v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> frames;
  if (!RequireLiveFrame()) {
    return frames;
  }
  std::vector<content::RenderFrameHost*> hosts;
  LiveFrameHost()->ForEachRenderFrameHost(
      [&](content::RenderFrameHost* host) { hosts.push_back(host); });
  for (content::RenderFrameHost* host : hosts) {
    frames.push_back(ConvertFrameToV8(isolate, host));
  }
  return frames;
}

// Does not throw for a frame that is gone, unlike the neighbouring getters: it gives an empty
// string.
std::string FrameWrapper::GetLifecycleStateDescription() {
  content::RenderFrameHost* host = LiveFrameHost();
  if (!host) {
    return std::string();
  }
  return content::RenderFrameHost::LifecycleStateToString(
      host->GetLifecycleState());
}

}  // namespace vireo
