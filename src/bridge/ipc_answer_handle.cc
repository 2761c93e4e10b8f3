/*
 * Gives script a one-shot way to answer a message. `Create` pairs a native handle with its script
 * wrapper, and script's answer arrives in `SendReply`, which serialises the value and runs the
 * callback. A handle destroyed with its callback still held sends an error object down the same
 * path, so a set `callback_` is what marks a message as unanswered.
 */
#include "src/bridge/ipc_answer_handle.h"

#include <v8-primitive.h>

#include "platform/gin/converter.h"
#include "src/bridge/ipc_names.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/method_binding.h"

namespace vireo {

gin::WrapperInfo IpcAnswerHandle::kWrapperInfo;

// static
std::pair<v8::Local<v8::Object>, IpcAnswerHandle*> IpcAnswerHandle::Create(
    v8::Isolate* isolate,
    ReplyCallback callback) {
  auto* handle = new IpcAnswerHandle(isolate, std::move(callback));
  v8::Local<v8::Object> wrapper = handle->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return {};
  }
  return {wrapper, handle};
}

IpcAnswerHandle::IpcAnswerHandle(v8::Isolate* isolate, ReplyCallback callback)
    : isolate_(isolate), callback_(std::move(callback)) {}

IpcAnswerHandle::~IpcAnswerHandle() {
  if (callback_) {
    SendError(kNoAnswerSentError);
  }
}

bool IpcAnswerHandle::SendReply(v8::Isolate* isolate,
                                v8::Local<v8::Value> value) {
  if (!callback_) {
    return false;
  }
  blink::CloneableMessage message;
  // Serialised before the callback is taken: a value that does not clone leaves `callback_` set,
  // so a later answer or the destructor's error can still use it.
  if (!SerializeForIpc(isolate, value, &message)) {
    return false;
  }
  // Moving out of the callback leaves it null, which turns a second answer away above.
  std::move(callback_).Run(std::move(message));
  return true;
}

void IpcAnswerHandle::SendError(const std::string& message) {
  // The isolate it was made in: the main isolate in the browser.
  v8::Isolate* isolate = isolate_;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Building the error object needs a current context; without one the callback stays unrun.
  if (context.IsEmpty()) {
    return;
  }
  v8::Local<v8::Object> error = v8::Object::New(isolate);
  if (!error
           ->Set(context, gin::StringToV8(isolate, kAnswerErrorKey),
                 gin::StringToV8(isolate, message))
           .FromMaybe(false)) {
    return;
  }
  SendReply(isolate, error);
}

gin::ObjectTemplateBuilder IpcAnswerHandle::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, kAnswerHandleTypeName};
  return WrappedObjectBase::MakeTemplateBuilder(isolate).SetMethod(
      kSendReplyMethod,
      CreateMethodTemplate(isolate, &IpcAnswerHandle::SendReply, options));
}

const char* IpcAnswerHandle::GetTypeName() {
  return kAnswerHandleTypeName;
}

}  // namespace vireo
