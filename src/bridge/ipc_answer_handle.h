#ifndef SRC_BRIDGE_IPC_ANSWER_HANDLE_H_
#define SRC_BRIDGE_IPC_ANSWER_HANDLE_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <string>
#include <utility>

#include "platform/base/functional/callback.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// What the main script answers a page's message through: holds the reply
// callback until the script answers once. Collected unanswered, it still
// answers, with an error object. UI thread.
class IpcAnswerHandle : public WrappedObjectBase {
 public:
  using ReplyCallback = base::OnceCallback<void(blink::CloneableMessage)>;
  static gin::WrapperInfo kWrapperInfo;

  // The wrapper and the handle; (empty, null) when no wrapper could be
  // made (the callback then went with the handle, unrun).
  static std::pair<v8::Local<v8::Object>, IpcAnswerHandle*> Create(
      v8::Isolate* isolate,
      ReplyCallback callback);

  // Answers `value`: false when answered already, or when the value does
  // not clone (the script exception is then pending and the handle may
  // answer again).
  bool SendReply(v8::Isolate* isolate, v8::Local<v8::Value> value);
  // Answers an error object carrying `message`.
  void SendError(const std::string& message);

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  IpcAnswerHandle(v8::Isolate* isolate, ReplyCallback callback);
  ~IpcAnswerHandle() override;

  v8::Isolate* const isolate_;
  ReplyCallback callback_;
};

}  // namespace vireo

#endif  // SRC_BRIDGE_IPC_ANSWER_HANDLE_H_
