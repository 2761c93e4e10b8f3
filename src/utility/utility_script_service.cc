/*
 * Runs one script under Node.js inside a utility child. A start request connects the message port,
 * the network endpoints and the report channel first, then builds the isolate and the environment,
 * puts the script path on `process`, and boots and pumps the loop. When the script ends the
 * process, its exit code travels to the browser as the reason for closing the service channel. A
 * fatal engine error instead sends a report through the process-wide remote, writes a crash record
 * and aborts.
 */
#include "src/utility/utility_script_service.h"

#include <node.h>
#include <unistd.h>
#include <v8-context.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/gin/converter.h"
#include "platform/network/net/base/network_change_notifier.h"
#include "src/bridge/isolate_host.h"
#include "src/browser/process_bindings.h"
#include "src/common/crash_keys.h"
#include "src/utility/main_process_port.h"
#include "src/utility/utility_names.h"
#include "src/utility/utility_network_bundle.h"

namespace vireo {
namespace {

namespace names = utility_names;

// Written ahead of the crash: there is no crash handler on this build, so
// the record goes to the standard error stream, one key per line.
constexpr char kCrashRecordLead[] = "crash record: ";

// Looks `process` up on the context's global object, so it finds one only after the environment is
// set up. False when the lookup throws or gives no object.
bool GetProcessObject(v8::Local<v8::Context> context,
                      v8::Local<v8::Object>* out) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> process;
  if (!context->Global()
           ->Get(context, gin::StringToSymbol(isolate, "process"))
           .ToLocal(&process) ||
      !process->IsObject()) {
    return false;
  }
  *out = process.As<v8::Object>();
  return true;
}

}  // namespace

// Shared by the whole process because the fatal error handler is a plain function with no service
// instance to ask. NoDestructor keeps the remote usable during static teardown.
mojo::Remote<mojom::UtilityToMainIpc>& UtilityToMainRemote() {
  static base::NoDestructor<mojo::Remote<mojom::UtilityToMainIpc>> remote;
  return *remote;
}

// The bindings take their loop from the runtime host, so `runtime_host_` must be initialized
// first; the members' declaration order decides that, not this list.
UtilityScriptService::UtilityScriptService(
    mojo::PendingReceiver<mojom::MainToUtilityIpc> receiver)
    : runtime_host_(NodeRuntimeHost::Create(NodeRuntimeKind::kUtility)),
      process_bindings_(
          std::make_unique<ProcessBindings>(runtime_host_->loop())) {
  if (receiver.is_valid()) {
    receiver_.Bind(std::move(receiver));
  }
}

UtilityScriptService::~UtilityScriptService() {
  // Skipped when no environment was ever made, or when OnScriptExit has already closed the port
  // and the channels.
  if (!stopping_ && environment_) {
    MainProcessPort::GetInstance()->Close();
    isolate_host_->RemoveMicrotaskCheckpoint();
    node::Stop(environment_.get(), node::StopFlags::kDoNotTerminateIsolate);
    UtilityToMainRemote().reset();
  }
  // The order below follows the dependencies: the host forgets the environment before it is
  // released, the environment goes before the isolate it runs in, and the bindings go before the
  // host whose loop they use.
  network_change_notifier_.reset();
  if (runtime_host_) {
    runtime_host_->ClearEnvironment();
  }
  environment_.reset();
  isolate_host_.reset();
  process_bindings_.reset();
  runtime_host_.reset();
  receiver_.reset();
}

void UtilityScriptService::StartNode(
    std::unique_ptr<mojom::UtilityStartParams> params,
    mojo::PendingRemote<mojom::UtilityToMainIpc> report) {
  // Node.js is started once per process, so a repeated start request is dropped together with the
  // pipes it carries.
  if (NodeRuntimeHost::IsNodeProcessWideStarted()) {
    return;
  }
  mojo::Remote<mojom::UtilityToMainIpc>& remote = UtilityToMainRemote();
  // A remote must be unbound before `Bind`.
  remote.reset();
  if (report.is_valid()) {
    remote.Bind(std::move(report));
    remote.set_disconnect_handler(
        base::BindOnce([] { UtilityToMainRemote().reset(); }));
  }
  // The port and the network endpoints are in place before any script runs, so the script's first
  // use finds them.
  MainProcessPort::GetInstance()->Entangle(std::move(params->parent_port));
  UtilityNetworkBundle::Get()->Set(std::move(params->url_loader_factory.pipe),
                                   std::move(params->host_resolver.pipe),
                                   params->network_flag);

  isolate_host_.reset();
  isolate_host_ = std::make_unique<IsolateHost>(runtime_host_->loop(),
                                                /*wasm_streaming=*/false);
  v8::Isolate* isolate = isolate_host_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate_host_->context();
  runtime_host_->StartProcessWide(isolate, context);
  network_change_notifier_ = net::NetworkChangeNotifier::CreateIfNeeded();

  std::vector<std::string> args = std::move(params->script_arguments);
  // Node.js expects the program at index 0. Script arguments ["--a", "b"] become [program, "--a",
  // "b"].
  args.insert(args.begin(),
              base::CommandLine::ForCurrentProcess()->GetProgram().value());
  environment_ = runtime_host_->SetUpEnvironment(
      isolate, context, isolate_host_->node_platform(),
      isolate_host_->young_generation_limit(), args, params->runtime_options);
  // An isolate keeps one fatal error handler and the last one set wins, so this comes after the
  // environment's setup.
  isolate->SetFatalErrorHandler(&UtilityFatalErrorHandler);
  node::SetProcessExitHandler(
      environment_.get(),
      // The service lives until the process ends.
      [this](node::Environment* environment, int exit_code) {
        OnScriptExit(environment, exit_code);
      });

  v8::Local<v8::Object> process;
  // Has to happen before the boot below, as the bootstrap reads the script path from `process`.
  if (GetProcessObject(context, &process)) {
    process_bindings_->AttachToProcessObject(isolate, process);
    // A bootstrap that finds no script path loads nothing.
    process
        ->Set(context, gin::StringToSymbol(isolate, names::kScriptPathProperty),
              gin::StringToV8(isolate, params->script_path.value()))
        .Check();
  }
  isolate_host_->InstallMicrotaskCheckpoint();
  // The host must know the environment before the loop is pumped, and pumping starts only after
  // the boot.
  runtime_host_->SetEnvironment(environment_);
  NodeRuntimeHost::BootEnvironment(environment_);
  runtime_host_->StartLoopWatcher();
  runtime_host_->BeginLoopPumping();
}

void UtilityScriptService::OnScriptExit(node::Environment* /*environment*/,
                                        int exit_code) {
  stopping_ = true;
  MainProcessPort::GetInstance()->Close();
  isolate_host_->RemoveMicrotaskCheckpoint();
  UtilityToMainRemote().reset();
  // The cast wraps negative codes: -1 travels as 4294967295. The description marks the close as a
  // script's exit.
  receiver_.ResetWithReason(static_cast<uint32_t>(exit_code),
                            std::string(names::kScriptExitDescription));
  // What the script wrote is out already; the engine's objects are left to
  // the system, as a crash would leave them.
  std::fflush(nullptr);
  // Runs no exit handlers or static destructors and flushes no streams, hence the flush before it.
  // The system keeps only the low 8 bits, so 256 would look like 0; the reason sent above carries
  // the whole code.
  _exit(exit_code);
}

void UtilityFatalErrorHandler(const char* location, const char* message) {
  mojo::Remote<mojom::UtilityToMainIpc>& remote = UtilityToMainRemote();
  // `is_bound` goes first because an unbound remote may not be asked whether it is connected.
  if (remote.is_bound() && remote.is_connected()) {
    std::ostringstream report;
    // Node.js takes the message before the trigger, the reverse of this handler's parameters; the
    // location serves as the trigger, and the empty value means there is no error object.
    node::GetNodeReport(v8::Isolate::GetCurrent(), message, location,
                        v8::Local<v8::Value>(), report);
    // Building a string from a null pointer is undefined, so a null location becomes an empty
    // text.
    remote->ReportFatalError(location ? location : "", report.str());
  }
  if (message) {
    PutCrashKeyValue(names::kFatalMessageCrashKey, message);
  }
  if (location) {
    PutCrashKeyValue(names::kFatalLocationCrashKey, location);
  }
  std::map<std::string, std::string> keys;
  GetCrashKeyValues(&keys);
  // Prints all the crash keys held, not only the two set above. A line reads "crash record:
  // utility-fatal-error-cause=" followed by the message.
  for (const auto& [key, value] : keys) {
    std::fprintf(stderr, "%s%s=%s\n", kCrashRecordLead, key.c_str(),
                 value.c_str());
  }
  std::fflush(stderr);
  // V8 does not expect a fatal error handler to return, so the process ends here.
  std::abort();
}

}  // namespace vireo
