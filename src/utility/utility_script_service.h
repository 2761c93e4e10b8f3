#ifndef SRC_UTILITY_UTILITY_SCRIPT_SERVICE_H_
#define SRC_UTILITY_UTILITY_SCRIPT_SERVICE_H_

#include <memory>

#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "src/bridge/node_runtime_host.h"
#include "src/common/mojom/utility_ipc.h"

namespace net {
class NetworkChangeNotifier;
}  // namespace net

namespace vireo {

class IsolateHost;
class ProcessBindings;

// The service of a utility child that runs one script under Node.js: takes
// the browser's start request, starts Node.js on the main thread with the
// request's script, arguments and options, entangles the child's port and
// keeps the network endpoints for the script. When the script ends the
// process, the service channel closes with the exit code as its reason.
// Made by the utility client when the browser asks for the service; lives
// on the main thread for the process's life.
class UtilityScriptService : public mojom::MainToUtilityIpc {
 public:
  // Binds `receiver` when it is valid.
  explicit UtilityScriptService(
      mojo::PendingReceiver<mojom::MainToUtilityIpc> receiver);
  UtilityScriptService(const UtilityScriptService&) = delete;
  UtilityScriptService& operator=(const UtilityScriptService&) = delete;
  // Without an exit of the script: stops its environment quietly.
  ~UtilityScriptService() override;

  // mojom::MainToUtilityIpc: only the first request of the process starts.
  void StartNode(std::unique_ptr<mojom::UtilityStartParams> params,
                 mojo::PendingRemote<mojom::UtilityToMainIpc> report) override;

 private:
  // The environment's process-exit handler; ends the process.
  [[noreturn]] void OnScriptExit(node::Environment* environment, int exit_code);

  mojo::Receiver<mojom::MainToUtilityIpc> receiver_{this};
  bool stopping_ = false;
  std::unique_ptr<NodeRuntimeHost> runtime_host_;
  std::unique_ptr<ProcessBindings> process_bindings_;
  std::unique_ptr<IsolateHost> isolate_host_;
  SharedNodeEnvironment environment_;
  // The child's own view of the machine's connection, for `isOnline`.
  std::unique_ptr<net::NetworkChangeNotifier> network_change_notifier_;
};

// The process's remote to the browser's utility process object; fatal
// errors are reported on it. Main thread, except for the fatal-error
// handler's read.
mojo::Remote<mojom::UtilityToMainIpc>& UtilityToMainRemote();

// The isolate's fatal-error handler: reports to the browser when it can,
// records the crash keys and ends the process with a crash.
[[noreturn]] void UtilityFatalErrorHandler(const char* location,
                                           const char* message);

}  // namespace vireo

#endif  // SRC_UTILITY_UTILITY_SCRIPT_SERVICE_H_
