/*
 * Connects a script object to the developer-tools target of one web contents. `SendCommand`
 * numbers a command, parks its promise in `pending_` and dispatches JSON; `HandleProtocolMessage`
 * matches an answer to its promise by that number and emits messages without one as events.
 * `agent_host_` is the attachment state: set by a successful `Attach`, required by `SendCommand`
 * and cleared when the attachment ends. Script may run while promises settle or events are
 * emitted, so shared state is updated before either happens.
 */
#include "src/devtools/debugger_wrapper.h"

#include <v8-exception.h>
#include <v8-primitive.h>
#include <v8-promise.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/converter.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/emit_on_wrapper.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/devtools/devtools_names.h"

namespace vireo {

namespace names = devtools_names;

namespace {

// The depth to which a protocol message may nest. A deeper one fails to parse and is dropped
// without an event or a settled promise.
constexpr size_t kNestingLimit = 200;

}  // namespace

gin::WrapperInfo DebuggerWrapper::kWrapperInfo;

// static
v8::Local<v8::Object> DebuggerWrapper::Create(
    v8::Isolate* isolate,
    content::WebContents* web_contents) {
  // Not deleted here: the object's life is tied to the wrapper made on the next line.
  auto* debugger = new DebuggerWrapper(isolate, web_contents);
  return debugger->EnsureWrapper(isolate, &kWrapperInfo);
}

DebuggerWrapper::DebuggerWrapper(v8::Isolate* isolate,
                                 content::WebContents* web_contents)
    : content::WebContentsObserver(web_contents),
      isolate_(isolate),
      web_contents_(web_contents) {}

DebuggerWrapper::~DebuggerWrapper() {
  // A debugger that goes while attached leaves its target first, quietly;
  // its waiting promises stay pending.
  if (agent_host_) {
    agent_host_->DetachClient(this);
    agent_host_ = nullptr;
  }
}

gin::ObjectTemplateBuilder DebuggerWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kDebuggerClass};
  using W = DebuggerWrapper;
  return BuildObjectTemplate(isolate, &kWrapperInfo, names::kDebuggerClass)
      .SetMethod(names::kAttachMethod,
                 CreateMethodTemplate(isolate, &W::Attach, options))
      .SetMethod(names::kIsAttachedMethod,
                 CreateMethodTemplate(isolate, &W::IsAttached, options))
      .SetMethod(names::kDetachMethod,
                 CreateMethodTemplate(isolate, &W::Detach, options))
      .SetMethod(names::kSendCommandMethod,
                 CreateMethodTemplate(isolate, &W::SendCommand, options));
}

const char* DebuggerWrapper::GetTypeName() {
  return names::kDebuggerClass;
}

void DebuggerWrapper::Attach(gin::Arguments* args) {
  JsErrorRaiser errors(args->isolate());
  std::string version;
  v8::Local<v8::Value> value;
  // The version is optional, but one that is given must equal the host's exactly: if the host
  // reports 1.3, then 1.2 is refused. It is checked before the attachment state, so a wrong
  // version is the error reported even when already attached.
  if (args->GetNext(&value) && !value->IsUndefined()) {
    if (!gin::ConvertFromV8(args->isolate(), value, &version) ||
        version != content::DevToolsAgentHost::GetProtocolVersion()) {
      // Converted again for the message alone; a value that is not a string leaves this empty, and
      // the message then ends with its fixed text.
      std::string shown;
      gin::ConvertFromV8(args->isolate(), value, &shown);
      errors.RaiseError(std::string(names::kVersionNotSupported) + shown);
      return;
    }
  }
  if (agent_host_) {
    errors.RaiseError(names::kAlreadyAttached);
    return;
  }
  scoped_refptr<content::DevToolsAgentHost> host =
      content::DevToolsAgentHost::GetOrCreateFor(web_contents());
  if (!host) {
    errors.RaiseError(names::kNoTarget);
    return;
  }
  if (!host->AttachClient(this)) {
    errors.RaiseError(names::kAttachFailed);
    return;
  }
  // Stored only after the client was accepted, so a failed attempt leaves the debugger detached
  // and `Attach` can be tried again.
  agent_host_ = std::move(host);
}

bool DebuggerWrapper::IsAttached() {
  return agent_host_ && agent_host_->IsAttached();
}

// Ends the same way as a target that closes by itself: waiting promises are rejected and the
// detach event is emitted. Does nothing when not attached.
void DebuggerWrapper::Detach() {
  if (!agent_host_) {
    return;
  }
  agent_host_->DetachClient(this);
  HandleHostClosed(agent_host_.get());
}

// Failures found here reject the returned promise instead of throwing. The attachment is checked
// before the arguments, so a detached debugger reports the missing target even for a bad method
// name.
v8::Local<v8::Promise> DebuggerWrapper::SendCommand(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  PendingPromise promise(isolate);
  // Taken now because `promise` is moved into the map below, while the caller still needs the
  // script object.
  v8::Local<v8::Promise> result = promise.PromiseObject();
  if (!agent_host_) {
    promise.RejectWithErrorText(names::kNoTarget);
    return result;
  }
  std::string method;
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value) || !value->IsString() ||
      !gin::ConvertFromV8(isolate, value, &method)) {
    promise.RejectWithErrorText(names::kInvalidMethod);
    return result;
  }
  base::Value::Dict params;
  if (args->GetNext(&value)) {
    if (!ConvertV8ToDictionaryValue(isolate, value, &params)) {
      // Parameters that do not convert are treated as absent; the reset discards anything the
      // failed conversion may have written.
      params = base::Value::Dict();
    }
  }
  std::string session_id;
  if (args->GetNext(&value) && value->IsString()) {
    gin::ConvertFromV8(isolate, value, &session_id);
    // A missing or non-string session id leaves the command without one, whereas an explicit empty
    // string is an error.
    if (session_id.empty()) {
      promise.RejectWithErrorText(names::kEmptySession);
      return result;
    }
  }
  // Numbering starts at 1 and is not reset by detaching. After commands 1 and 2, a detach and a
  // new attach, the next is 3, so a late answer to command 2 cannot settle a newer promise.
  const int32_t id = ++last_command_id_;
  base::Value::Dict command;
  command.Set(names::kIdMember, id);
  command.Set(names::kMethodMember, method);
  if (!params.empty()) {
    command.Set(names::kParamsMember, std::move(params));
  }
  if (!session_id.empty()) {
    command.Set(names::kSessionIdMember, session_id);
  }
  std::string json;
  if (!base::JSONWriter::Write(base::Value(std::move(command)), &json)) {
    // A command that cannot be written is refused at once rather than
    // left waiting for an answer that never comes.
    promise.RejectWithErrorText(names::kUnserialisableParams);
    return result;
  }
  pending_.emplace(id, std::move(promise));
  // Dispatch may answer at once: the promise is in the map before.
  agent_host_->DispatchProtocolMessage(this, json);
  return result;
}

void DebuggerWrapper::HandleProtocolMessage(content::DevToolsAgentHost*,
                                            std::string_view message) {
  v8::Isolate* isolate = isolate_;
  v8::HandleScope handle_scope(isolate);
  // Invalid characters are replaced rather than failing the whole message, so an answer containing
  // them still reaches its promise.
  std::optional<base::Value> parsed = base::JSONReader::Read(
      message, base::JSON_REPLACE_INVALID_CHARACTERS, kNestingLimit);
  if (!parsed || !parsed->is_dict()) {
    return;
  }
  base::Value::Dict& dict = parsed->GetDict();
  const base::Value* id = dict.Find(names::kIdMember);
  if (id && id->is_int()) {
    auto it = pending_.find(id->GetInt());
    // No one is waiting for this number, for example because a detach already rejected its
    // promise.
    if (it == pending_.end()) {
      return;
    }
    // Taken out of the map before it is settled: a reaction may send another command or detach,
    // and both change `pending_`.
    PendingPromise promise = std::move(it->second);
    pending_.erase(it);
    if (const base::Value::Dict* error = dict.FindDict(names::kErrorMember)) {
      const std::string* text = error->FindString(names::kErrorTextMember);
      // An error without a text still rejects, with an empty message.
      promise.RejectWithErrorText(text ? *text : std::string());
      return;
    }
    base::Value::Dict* found = dict.FindDict(names::kResultMember);
    // An answer with neither an error nor a result resolves to an empty object, so script receives
    // an object and not undefined.
    const base::Value result(found ? std::move(*found) : base::Value::Dict());
    PromiseResolutionScope scope(promise);
    v8::Local<v8::Value> converted = ConvertBaseValueToV8(isolate, result);
    if (converted.IsEmpty()) {
      converted = v8::Object::New(isolate);
    }
    promise.ResolverHandle()->Resolve(scope.context(), converted).Check();
    return;
  }
  const std::string* method = dict.FindString(names::kMethodMember);
  if (!method) {
    return;
  }
  const std::string method_name = *method;
  const std::string* session = dict.FindString(names::kSessionIdMember);
  // Listeners get an empty string when the event names no session, so the argument is present
  // either way.
  const std::string session_id = session ? *session : std::string();
  base::Value::Dict* found = dict.FindDict(names::kParamsMember);
  const base::Value params(found ? std::move(*found) : base::Value::Dict());
  v8::Local<v8::Value> converted = ConvertBaseValueToV8(isolate, params);
  if (converted.IsEmpty()) {
    converted = v8::Object::New(isolate);
  }
  EmitOnWrapperIn(isolate_, this, names::kMessageEvent, method_name, converted,
                  session_id);
}

void DebuggerWrapper::HandleHostClosed(content::DevToolsAgentHost*) {
  // Cleared first: a command sent from a reaction below is refused at once.
  agent_host_ = nullptr;
  // The promises are rejected from a local map, so a reaction that touches `pending_` cannot
  // disturb the loop. The clear is needed because a moved-from map is not guaranteed to be empty.
  std::map<int32_t, PendingPromise> pending = std::move(pending_);
  pending_.clear();
  for (auto& [id, promise] : pending) {
    promise.RejectWithErrorText(names::kDetachedWhileWaiting);
  }
  // Emitted once the old attachment is fully cleared, so a listener may call `Attach` again
  // straight away.
  EmitOnWrapperIn(isolate_, this, names::kDetachEvent,
                  std::string(names::kDetachReason));
}

void DebuggerWrapper::RenderFrameHostChanged(
    content::RenderFrameHost*,
    content::RenderFrameHost* new_frame) {
  if (!agent_host_ || !agent_host_->IsInspectingCurrentMainFrame(new_frame)) {
    return;
  }
  // The host follows the contents' new main frame itself.
}

}  // namespace vireo
