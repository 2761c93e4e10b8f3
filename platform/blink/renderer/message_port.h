#ifndef PLATFORM_BLINK_RENDERER_MESSAGE_PORT_H_
#define PLATFORM_BLINK_RENDERER_MESSAGE_PORT_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <memory>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/mojo/bindings/connector.h"

namespace blink {

// A page's end of an entangled pair of message ports: `postMessage(data,
// transfer)`, `start()`, `close()`, and "message" events (to `onmessage`,
// which starts the port, or to listeners added with `addEventListener`)
// whose event carries `data` and `ports`. A started, entangled port stays
// alive without script references. Lives on its context's thread; owned
// by its script object.
class MessagePort : public mojo::MessageReceiver {
 public:
  // How messages' values are written and read: the embedder's structured
  // clone, shared with the other ends of its ports. Set before the first
  // port; none refuses every value.
  using Serializer = bool (*)(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              TransferableMessage* message);
  using Deserializer = v8::Local<v8::Value> (*)(v8::Isolate* isolate,
                                                const TransferableMessage&);
  static void SetSerializer(Serializer serializer, Deserializer deserializer);

  // A new port object of `context` entangled with `channel`, not started.
  static v8::Local<v8::Object> Create(v8::Local<v8::Context> context,
                                      MessagePortChannel channel);
  // The port behind `value`; null for anything else.
  static MessagePort* FromObject(v8::Local<v8::Value> value);
  // Puts `MessageChannel` (with `port1` and `port2`) on the global.
  static void InstallMessageChannel(v8::Local<v8::Context> context);
  // Closes every port of `isolate`, whose scripts end for good (a worker's
  // that stops): their other ends hear `close`, and their objects, which
  // no script reaches any more, let go of them. On `isolate`'s thread,
  // before it goes.
  static void CloseAllOf(v8::Isolate* isolate);

  bool IsEntangled() const;
  // Gives up the pipe for a transfer; the port stays, closed for good.
  MessagePortChannel Disentangle();

  // mojo::MessageReceiver:
  bool Accept(mojo::Message* message) override;

 private:
  MessagePort(v8::Isolate* isolate, MessagePortChannel channel);
  ~MessagePort() override;

  static void PostMessageCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void StartCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void CloseCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void OnCollected(const v8::WeakCallbackInfo<MessagePort>& info);

  void Start();
  void Close();
  void Dispatch(const char* type, v8::Local<v8::Object> event);
  void UpdatePin();

  v8::Isolate* const isolate_;
  std::unique_ptr<mojo::Connector> connector_;
  bool started_ = false;
  bool closed_ = false;
  v8::Global<v8::Object> wrapper_;  // Weak unless pinned.
  bool pinned_ = false;
  base::WeakPtrFactory<MessagePort> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_MESSAGE_PORT_H_
