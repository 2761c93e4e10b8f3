#ifndef SRC_UTILITY_MAIN_PROCESS_PORT_H_
#define SRC_UTILITY_MAIN_PROCESS_PORT_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>
#include <v8-value.h>

#include <memory>

#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/connector.h"
#include "src/bridge/exit_cleanup_registrant.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// A utility child's end of the port entangled with the browser's utility
// process object: one per process, entangled by the script service when the
// start request arrives and paused until the script starts delivery.
// Messages arrive as "message" events with an object holding the data.
// Destroyed with the script environment. Lives on the main thread.
class MainProcessPort : public WrappedObjectBase,
                        public ExitCleanupRegistrant,
                        public mojo::MessageReceiver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The process's one port, made on first use.
  static MainProcessPort* GetInstance();

  MainProcessPort(const MainProcessPort&) = delete;
  MainProcessPort& operator=(const MainProcessPort&) = delete;

  // The port's script object, the same on every call: it holds itself, so
  // its listeners stay while the process runs. Empty when none can be made.
  v8::Local<v8::Object> GetWrapper(v8::Isolate* isolate);

  // Takes over `port` (the previous one is dropped); delivery stays paused.
  void Entangle(blink::MessagePortDescriptor port);
  // Disentangles for good; also the connector's error handler.
  void Close();

  // Script methods. A value that does not serialise has its error raised.
  void PostMessage(v8::Local<v8::Value> value);
  void Start();
  void Pause();

  bool is_closed() const { return port_closed_; }

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // mojo::MessageReceiver:
  bool Accept(mojo::Message* message) override;

 private:
  MainProcessPort();
  ~MainProcessPort() override;

  bool IsEntangled() const;

  bool port_closed_ = false;
  std::unique_ptr<mojo::Connector> connector_;
  blink::MessagePortDescriptor port_;
  v8::Global<v8::Object> pin_;
};

// Links the port module into Node.js's bindings; utility processes.
void RegisterMainProcessPortModule();

}  // namespace vireo

#endif  // SRC_UTILITY_MAIN_PROCESS_PORT_H_
