#ifndef SRC_BROWSER_MAIN_MESSAGE_PORT_H_
#define SRC_BROWSER_MAIN_MESSAGE_PORT_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/connector.h"
#include "src/bridge/exit_cleanup_registrant.h"
#include "src/bridge/wrapped_object_base.h"

namespace gin {
class Arguments;
}

namespace vireo {

// One end of an entangled pair of message ports that a script holds (in
// the browser and in utility children): posts structured-clone messages
// with transferred ports to its peer, and, once started, emits what the
// peer posts as "message" events with `{data, ports}`. A started port holds
// its own wrapper until it is closed or transferred. Lives on the main
// thread.
class MainMessagePort : public WrappedObjectBase,
                        public ExitCleanupRegistrant,
                        public mojo::MessageReceiver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // A new port with its wrapper, not entangled; null when no wrapper can
  // be made.
  static MainMessagePort* Create(v8::Isolate* isolate);

  MainMessagePort(const MainMessagePort&) = delete;
  MainMessagePort& operator=(const MainMessagePort&) = delete;

  // Script methods.
  void PostMessage(gin::Arguments* args);
  void Start();
  void Close();

  void Entangle(blink::MessagePortDescriptor port);
  blink::MessagePortChannel Disentangle();
  bool IsEntangled() const;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // mojo::MessageReceiver:
  bool Accept(mojo::Message* message) override;

 private:
  MainMessagePort();
  ~MainMessagePort() override;

  bool HasPendingActivity() const;
  void Pin();
  void Unpin();

  std::unique_ptr<mojo::Connector> connector_;
  bool started_ = false;
  bool closed_ = false;
  v8::Global<v8::Object> pin_;
  blink::MessagePortDescriptor port_;
  base::WeakPtrFactory<MainMessagePort> weak_factory_{this};
};

// Ports of a transfer list with their script objects.
using MessagePortList =
    std::vector<std::pair<v8::Local<v8::Object>, MainMessagePort*>>;

// A list of objects from an array; false (and `out` untouched) when
// `value` is not an array or an element is not an object.
bool ConvertArrayToObjectList(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              std::vector<v8::Local<v8::Object>>* out);
// The live ports of an array; false (and `out` untouched) when an element
// is not one.
bool ConvertArrayToMessagePorts(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                MessagePortList* out);

// Ports crossing a message boundary.
class PortTransfer {
 public:
  // Disentangles `ports` into channels. An item that is null, not
  // entangled or repeated raises an Error, sets `threw` and gives none.
  static std::vector<blink::MessagePortChannel> PortsFromArray(
      v8::Isolate* isolate,
      const MessagePortList& ports,
      bool* threw);
  // A new, not yet started port for each channel; empties `channels`.
  static MessagePortList PortsToArray(
      v8::Isolate* isolate,
      std::vector<blink::MessagePortChannel>* channels);
};

// Reads a post method's optional transfer list (`value` may be empty or
// undefined) into `channels`; false after raising the list's error.
// `self` (may be null) is the posting port, which cannot travel.
bool ReadTransferList(v8::Isolate* isolate,
                      v8::Local<v8::Value> value,
                      const MainMessagePort* self,
                      std::vector<blink::MessagePortChannel>* channels);

// The script array of `ports`' objects.
v8::Local<v8::Value> PortListToV8(v8::Isolate* isolate,
                                  const MessagePortList& ports);

// Decodes a port connector's `message` and emits it on `wrapper` as a
// message event with its data and ports (dropped without a wrapper). False
// when the message does not decode.
bool EmitPortMessage(v8::Isolate* isolate,
                     mojo::Message* message,
                     v8::Local<v8::Object> wrapper);

// Links the message-channel module into Node.js's bindings.
void RegisterMessageChannelModule();

}  // namespace vireo

#endif  // SRC_BROWSER_MAIN_MESSAGE_PORT_H_
