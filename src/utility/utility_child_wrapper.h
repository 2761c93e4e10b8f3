#ifndef SRC_UTILITY_UTILITY_CHILD_WRAPPER_H_
#define SRC_UTILITY_UTILITY_CHILD_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/process/process.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/content/public/browser/service_process_host.h"
#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/connector.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/url_loader.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/browser/url_loader_network_observer.h"
#include "src/common/mojom/utility_ipc.h"

namespace gin {
class Arguments;
}

namespace vireo {

// How the child gets one of its standard streams.
enum class StdioMode : int32_t {
  kPipe = 0,
  kInherit = 1,
  kIgnore = 2,
};

// The main script's object for one utility child that runs a script under
// Node.js: launches the child unsandboxed with its standard streams, sends
// it the start request and tells the script of its life as events
// ("stdout" and "stderr" with the read ends of piped streams, then
// "spawn"; "error" for a fatal engine error; "exit" once with the exit
// code); posts messages to the child's port and receives its messages as
// "message" events. A launched child's object holds its own wrapper until
// the child ends. Lives on the UI thread.
class UtilityChildWrapper : public WrappedObjectBase,
                            public mojo::MessageReceiver,
                            public mojom::UtilityToMainIpc,
                            public content::ServiceProcessHost::Observer {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // Prepares the standard streams and, when they could be made, launches
  // the child; `params` has its script, arguments and options filled.
  UtilityChildWrapper(std::unique_ptr<mojom::UtilityStartParams> params,
                      std::u16string display_name,
                      const std::map<int, StdioMode>& stdio,
                      std::map<std::string, std::string> environment,
                      base::FilePath current_directory,
                      bool answer_authentication_in_main);
  UtilityChildWrapper(const UtilityChildWrapper&) = delete;
  UtilityChildWrapper& operator=(const UtilityChildWrapper&) = delete;
  ~UtilityChildWrapper() override;

  // The module function: reads the options, makes the object and returns
  // its wrapper; empty after raising an error.
  static v8::Local<v8::Value> CreateFromOptions(gin::Arguments* args);
  // The live object whose child has `pid`, or null.
  static UtilityChildWrapper* FromProcessId(base::ProcessId pid);

  // Set when a standard stream could not be prepared: nothing launched.
  const std::string& launch_error() const { return launch_error_; }

  void Pin(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);

  // Browser shutdown: the child is treated as ended with `exit_code`.
  void OnProcessGone(int64_t exit_code);

  // Script members.
  void PostMessage(gin::Arguments* args);
  bool Kill();
  v8::Local<v8::Value> GetProcessId(v8::Isolate* isolate);

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // mojo::MessageReceiver:
  bool Accept(mojo::Message* message) override;

  // mojom::UtilityToMainIpc:
  void ReportFatalError(const std::string& location,
                        const std::string& report) override;

  // content::ServiceProcessHost::Observer:
  void OnServiceProcessTerminatedNormally(
      const content::ServiceProcessInfo& info) override;
  void OnServiceProcessCrashed(
      const content::ServiceProcessInfo& info) override;

 private:
  // False (with `launch_error_` set) when a stream cannot be made.
  bool PrepareStdio(const std::map<int, StdioMode>& stdio,
                    content::ServiceProcessHost::Options* options);
  // The child's loader factory and host resolver on the system network
  // context, into `params`.
  void ConnectNetwork(mojom::UtilityStartParams* params,
                      bool answer_authentication_in_main);
  void OnLaunched(const base::Process& process);
  void OnServiceDisconnected(uint32_t reason, const std::string& description);
  void OnServiceProcessTerminated(const content::ServiceProcessInfo& info);
  // The one road to the end; later calls do nothing.
  void FinishChild(int64_t exit_code);
  void ClosePort();

  // Emits `name` with `args` on the wrapper; dropped without one.
  template <typename... Args>
  void Emit(const char* name, const Args&... args);

  v8::Global<v8::Object> pin_;
  base::ProcessId process_id_ = 0;
  // Kept from the launch, so a kill never reaches a later process of the
  // same id.
  base::Process process_;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  // Set when the read ends are emitted: the script closes them then.
  bool streams_handed_ = false;
  bool port_closed_ = false;
  bool terminated_ = false;
  std::string launch_error_;
  std::unique_ptr<mojo::Connector> connector_;
  blink::MessagePortDescriptor port_;
  mojo::Receiver<mojom::UtilityToMainIpc> client_receiver_{this};
  mojo::Remote<mojom::MainToUtilityIpc> service_remote_;
  bool service_failed_ = false;
  // Present only when the browser answers the child's authentication.
  std::unique_ptr<UrlLoaderNetworkObserver> network_observer_;
  base::WeakPtrFactory<UtilityChildWrapper> weak_factory_{this};
};

// Links the main script's module into Node.js's bindings; browser process.
void RegisterUtilityProcessModule();

}  // namespace vireo

#endif  // SRC_UTILITY_UTILITY_CHILD_WRAPPER_H_
