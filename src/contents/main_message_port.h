#ifndef SRC_CONTENTS_MAIN_MESSAGE_PORT_H_
#define SRC_CONTENTS_MAIN_MESSAGE_PORT_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/mojo/bindings/connector.h"
#include "src/bridge/wrapped_object_base.h"

namespace gin {
class Arguments;
}  // namespace gin

namespace vireo {

// One end of an entangled pair of message ports in the main process: the
// main script posts structured-clone messages (with further ports) to its
// peer, wherever the peer lives. Incoming messages wait until `start`; a
// started port stays alive without script references until it is closed
// or transferred. UI thread.
class MainMessagePort : public WrappedObjectBase, public mojo::MessageReceiver {
 public:
  static gin::WrapperInfo kWrapperInfo;
  using PortAndObject = std::pair<v8::Local<v8::Object>, MainMessagePort*>;

  // A new port with its wrapper, not entangled; (empty, null) on failure.
  static PortAndObject Create(v8::Isolate* isolate);
  // Two new ports entangled with each other, as a script object with the
  // two under the pair's property names.
  static v8::Local<v8::Object> CreateChannel(v8::Isolate* isolate);

  void PostMessage(gin::Arguments* args);
  void Start();
  void Close();

  void Entangle(blink::MessagePortDescriptor port);
  blink::MessagePortChannel Disentangle();
  bool IsEntangled() const;

  // mojo::MessageReceiver:
  bool Accept(mojo::Message* message) override;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  explicit MainMessagePort(v8::Isolate* isolate);
  ~MainMessagePort() override;

  bool HasPendingActivity() const;
  void Pin();
  void Unpin();

  v8::Isolate* const isolate_;
  std::unique_ptr<mojo::Connector> connector_;
  bool started_ = false;
  bool closed_ = false;
  v8::Global<v8::Object> pin_;
  blink::MessagePortDescriptor port_;
  base::WeakPtrFactory<MainMessagePort> weak_factory_{this};
};

// A script transfer list: an array of objects, in order; false (and
// `out` untouched) for anything else.
bool ConvertArrayToObjectList(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              std::vector<v8::Local<v8::Object>>* out);
// An array of live main-process ports, in order; false otherwise.
bool ConvertArrayToMessagePorts(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value,
    std::vector<MainMessagePort::PortAndObject>* out);

// Carrying ports across a message boundary.
class PortTransfer {
 public:
  // The channels of `ports`, disentangled in order; raises the script
  // Error and sets `threw` for a null, unentangled (closed or transferred)
  // or repeated port, leaving every port as it was.
  static std::vector<blink::MessagePortChannel> PortsFromArray(
      v8::Isolate* isolate,
      const std::vector<MainMessagePort::PortAndObject>& ports,
      bool* threw);
  // New ports, not started, entangled with `channels` (emptied).
  static std::vector<MainMessagePort::PortAndObject> PortsToArray(
      v8::Isolate* isolate,
      std::vector<blink::MessagePortChannel>& channels);
};

// Registers the message-channel module (browser process only).
void RegisterMessageChannelModule();

}  // namespace vireo

#endif  // SRC_CONTENTS_MAIN_MESSAGE_PORT_H_
