/*
 * Launches a utility process for script and stands for it in the browser until it ends. The
 * constructor prepares the output streams, starts the launch, makes a port pair and network pipes,
 * and sends the start request; OnLaunched then records the process id and emits the stream and
 * spawn events. Messages go out through PostMessage and come in through Accept. The end can be
 * reported by a service disconnect, a process notice or OnProcessGone, which all lead to
 * FinishChild and its single exit event.
 */
#include "src/utility/utility_child_wrapper.h"

#include <fcntl.h>
#include <unistd.h>
#include <v8-context.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/blink/public/common/messaging/port_connector_message.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "platform/network/public/mojom/network_context.h"
#include "src/bridge/converters/gin_converters.h"
#include "src/bridge/emitter_template_builder.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/browser/app_browser_process.h"
#include "src/browser/main_message_port.h"
#include "src/browser/system_network_manager.h"
#include "src/utility/utility_names.h"

namespace vireo {
namespace {

namespace names = utility_names;

// Process ids of launched children to their objects. An entry lives from
// the launch to the object's end, while the object pins itself.
std::map<base::ProcessId, UtilityChildWrapper*>& ProcessTable() {
  // Built on first use and never destroyed, so an object that dies late in shutdown can still
  // erase its entry.
  static base::NoDestructor<std::map<base::ProcessId, UtilityChildWrapper*>>
      table;
  return *table;
}

// A negative descriptor counts as none, while 0 is a valid one. Storing -1 afterwards makes a
// second call on the same variable do nothing.
void CloseFd(int* fd) {
  if (*fd >= 0) {
    close(*fd);
  }
  *fd = -1;
}

}  // namespace

gin::WrapperInfo UtilityChildWrapper::kWrapperInfo;

UtilityChildWrapper::UtilityChildWrapper(
    std::unique_ptr<mojom::UtilityStartParams> params,
    std::u16string display_name,
    const std::map<int, StdioMode>& stdio,
    std::map<std::string, std::string> environment,
    base::FilePath current_directory,
    bool answer_authentication_in_main) {
  content::ServiceProcessHost::Options options;
  // A failure leaves launch_error_ set and returns before anything is launched or observed.
  if (!PrepareStdio(stdio, &options)) {
    // Both processes' ends made so far go.
    CloseFd(&options.stdout_fd);
    CloseFd(&options.stderr_fd);
    CloseFd(&stdout_fd_);
    CloseFd(&stderr_fd_);
    return;
  }
  // Registered before Launch, so that a notice about this child cannot come before the observer is
  // in place.
  content::ServiceProcessHost::AddObserver(this);

  // Calls made on the remote wait in the pipe until the child binds the other end, so StartNode
  // can be sent below without waiting for the process.
  mojo::PendingReceiver<mojom::MainToUtilityIpc> service_receiver =
      service_remote_.BindNewPipeAndPassReceiver();
  options.display_name = display_name.empty()
                             ? std::u16string(names::kDefaultDisplayName)
                             : std::move(display_name);
  // Copied while params is still whole; the StartNode call at the end moves it away.
  options.extra_switches = params->runtime_options;
  options.current_directory = std::move(current_directory);
  // An empty map sets this to false, and a map with one entry sets it to true. It has to be worked
  // out before the next line moves the map away.
  options.clear_environment = !environment.empty();
  options.environment = std::move(environment);
  options.allow_early_start = true;
  options.process_callback = base::BindOnce(&UtilityChildWrapper::OnLaunched,
                                            weak_factory_.GetWeakPtr());
  // The name must be the one AppUtilityClient registers its script service under: the child picks
  // the factory by it, and OnServiceProcessTerminated filters on it.
  content::ServiceProcessHost::Launch(
      {names::kNodeServiceName, service_receiver.PassPipe()},
      std::move(options), content::SandboxType::kNoSandbox);
  service_remote_.set_disconnect_with_reason_handler(base::BindOnce(
      &UtilityChildWrapper::OnServiceDisconnected, weak_factory_.GetWeakPtr()));

  // Port 0 stays here behind the connector and port 1 travels in the start parameters. Unlike
  // MainProcessPort, this side does not pause delivery.
  blink::MessagePortDescriptorPair pair;
  port_ = pair.TakePort0();
  params->parent_port = pair.TakePort1();
  connector_ = std::make_unique<mojo::Connector>(port_.TakeHandleToEntangle());
  connector_->set_incoming_receiver(this);
  connector_->set_connection_error_handler(base::BindOnce(
      &UtilityChildWrapper::ClosePort, weak_factory_.GetWeakPtr()));

  // Must come before StartNode, because it writes the network pipes and the flag into params.
  ConnectNetwork(params.get(), answer_authentication_in_main);
  service_remote_->StartNode(std::move(params),
                             client_receiver_.BindNewPipeAndPassRemote());
}

UtilityChildWrapper::~UtilityChildWrapper() {
  // Read ends the script never got are this object's to close.
  if (!streams_handed_) {
    CloseFd(&stdout_fd_);
    CloseFd(&stderr_fd_);
  }
  content::ServiceProcessHost::RemoveObserver(this);
  // Callbacks bound to weak pointers are cut off before the members go, so none of them can run
  // into a half-destroyed object.
  weak_factory_.InvalidateWeakPtrs();
  if (process_id_ != 0) {
    auto it = ProcessTable().find(process_id_);
    // By now the entry can belong to a newer object whose process got the same id; that entry is
    // left alone.
    if (it != ProcessTable().end() && it->second == this) {
      ProcessTable().erase(it);
    }
  }
  network_observer_.reset();
  service_remote_.reset();
  client_receiver_.reset();
  connector_.reset();
  port_.Reset();
  pin_.Reset();
}

void UtilityChildWrapper::ConnectNetwork(mojom::UtilityStartParams* params,
                                         bool answer_authentication_in_main) {
  // The child's loads keep the browser's identity: process 0, trusted.
  auto factory_params =
      std::make_unique<network::mojom::URLLoaderFactoryParams>();
  factory_params->process_id = process_id_;
  factory_params->disable_opaque_response_blocking = true;
  factory_params->is_trusted = true;
  // Without this option network_observer_ stays null, and OnLaunched has no observer to give the
  // process id to.
  if (answer_authentication_in_main) {
    network_observer_ = std::make_unique<UrlLoaderNetworkObserver>();
    factory_params->url_loader_network_observer = network_observer_->Bind();
  }
  params->network_flag = answer_authentication_in_main;
  AppBrowserProcess* browser_process = AppBrowserProcess::Get();
  SystemNetworkManager* manager =
      browser_process ? browser_process->system_network_manager() : nullptr;
  // With no browser process or no manager, the factory and resolver pipes are not filled in, and
  // the launch goes on without them.
  if (!manager) {
    return;
  }
  network::mojom::NetworkContext* context = manager->GetNetworkContext();
  // The factory is served in this process, over a pipe whose other end
  // the child gets.
  mojo::MessagePipe factory_pipe;
  context->CreateURLLoaderFactory(
      mojo::PendingReceiver<network::mojom::URLLoaderFactory>(
          std::move(factory_pipe.handle0)),
      std::move(factory_params));
  params->url_loader_factory.pipe = std::move(factory_pipe.handle1);
  mojo::MessagePipe resolver_pipe;
  context->CreateHostResolver(/*has_config=*/false,
                              std::move(resolver_pipe.handle0));
  params->host_resolver.pipe = std::move(resolver_pipe.handle1);
}

bool UtilityChildWrapper::PrepareStdio(
    const std::map<int, StdioMode>& stdio,
    content::ServiceProcessHost::Options* options) {
  for (const auto& [index, mode] : stdio) {
    // Only stdout (1) and stderr (2) are set up here; an entry for stdin (0) or a higher index is
    // passed over.
    if (index != 1 && index != 2) {
      continue;
    }
    int* child_fd = index == 1 ? &options->stdout_fd : &options->stderr_fd;
    int* read_fd = index == 1 ? &stdout_fd_ : &stderr_fd_;
    // For {1: kPipe, 2: kIgnore}, stdout_fd_ gets the read end and options->stdout_fd the write
    // end, while options->stderr_fd gets the null device and stderr_fd_ is not touched. Any other
    // mode sets neither descriptor.
    if (mode == StdioMode::kIgnore) {
      *child_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
      if (*child_fd < 0) {
        LOG(ERROR) << names::kNullDeviceLog;
        launch_error_ = names::kNullDeviceLog;
        return false;
      }
    } else if (mode == StdioMode::kPipe) {
      int fds[2];
      // O_CLOEXEC keeps both ends out of unrelated programs started from this process. A stray
      // copy of the write end would keep the reader from ever seeing the end of the stream.
      if (pipe2(fds, O_CLOEXEC) != 0) {
        LOG(ERROR) << names::kPipeLog;
        launch_error_ = names::kPipeLog;
        return false;
      }
      *read_fd = fds[0];
      *child_fd = fds[1];
    }
  }
  return true;
}

// The strong handle keeps the script object from being collected while the child runs, even if
// script drops its reference. FinishChild releases it.
void UtilityChildWrapper::Pin(v8::Isolate* isolate,
                              v8::Local<v8::Object> wrapper) {
  pin_.Reset(isolate, wrapper);
}

// static
UtilityChildWrapper* UtilityChildWrapper::FromProcessId(base::ProcessId pid) {
  // An id that was never launched and one whose child has finished both give null, since
  // FinishChild erases the entry.
  auto it = ProcessTable().find(pid);
  return it == ProcessTable().end() ? nullptr : it->second;
}

// Called from native callbacks, so it opens its own handle scope. Listeners run inside this call
// and can end the object's life, which is why callers that go on afterwards hold a weak pointer.
// Without a wrapper the event is dropped.
template <typename... Args>
void UtilityChildWrapper::Emit(const char* name, const Args&... args) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  EmitEventWithArgs(isolate, wrapper, name, args...);
}

void UtilityChildWrapper::OnLaunched(const base::Process& process) {
  // From here until FinishChild a non-zero id marks a running child; Kill, GetProcessId and the
  // termination check all read it that way.
  process_id_ = process.Pid();
  // The reference belongs to the caller, so Kill needs a handle of this object's own.
  process_ = process.Duplicate();
  // A reused id whose earlier object has not heard of its end yet: the
  // newest launch owns the entry.
  ProcessTable()[process_id_] = this;
  if (network_observer_) {
    network_observer_->set_process_id(process_id_);
  }
  // Each emit below can destroy this object. The pointer is tested before a member is read: in
  // "alive && stderr_fd_ != -1" the right side is skipped once the object is gone.
  base::WeakPtr<UtilityChildWrapper> alive = weak_factory_.GetWeakPtr();
  // From here on the script owns the read ends.
  streams_handed_ = true;
  if (stdout_fd_ != -1) {
    Emit(names::kStdoutEvent, stdout_fd_);
  }
  if (alive && stderr_fd_ != -1) {
    Emit(names::kStderrEvent, stderr_fd_);
  }
  if (alive) {
    Emit(names::kSpawnEvent);
  }
}

void UtilityChildWrapper::OnServiceDisconnected(
    uint32_t reason,
    const std::string& description) {
  // Set for any disconnect, so PostMessage stops sending even when the process has not been
  // reported as ended.
  service_failed_ = true;
  // Only a script exit carries its code in the reason: -1 arrives as 4294967295 and the cast below
  // makes it -1 again. After any other disconnect the exit event waits for a termination report.
  if (description != names::kScriptExitDescription) {
    return;
  }
  // The code travels as an unsigned 32-bit reason.
  FinishChild(static_cast<int32_t>(reason));
}

void UtilityChildWrapper::OnServiceProcessTerminatedNormally(
    const content::ServiceProcessInfo& info) {
  OnServiceProcessTerminated(info);
}

void UtilityChildWrapper::OnServiceProcessCrashed(
    const content::ServiceProcessInfo& info) {
  OnServiceProcessTerminated(info);
}

void UtilityChildWrapper::OnServiceProcessTerminated(
    const content::ServiceProcessInfo& info) {
  // The observer hears of other service processes too, so both name and id must match. An id of 0
  // means that the child is not launched yet or has already finished.
  if (info.service_interface_name != names::kNodeServiceName ||
      process_id_ == 0 || info.pid != process_id_) {
    return;
  }
  FinishChild(info.exit_code);
}

void UtilityChildWrapper::OnProcessGone(int64_t exit_code) {
  // Dropping the remote first also drops its disconnect handler, so no disconnect report follows
  // this one.
  service_remote_.reset();
  service_failed_ = true;
  FinishChild(exit_code);
}

void UtilityChildWrapper::FinishChild(int64_t exit_code) {
  // The first report wins. If a script exit with code 3 comes first, a later OnProcessGone stops
  // here and the exit event keeps the 3.
  if (terminated_) {
    return;
  }
  terminated_ = true;
  if (process_id_ != 0) {
    auto it = ProcessTable().find(process_id_);
    if (it != ProcessTable().end() && it->second == this) {
      ProcessTable().erase(it);
    }
    // Cleared before the exit event, so a listener already sees an undefined pid and gets false
    // from kill.
    process_id_ = 0;
  }
  process_ = base::Process();
  ClosePort();
  // The exit event needs the wrapper, so the pin goes last, and only if the listeners left this
  // object alive. After that the collector may free it.
  base::WeakPtr<UtilityChildWrapper> alive = weak_factory_.GetWeakPtr();
  Emit(names::kExitEvent, exit_code);
  if (alive) {
    pin_.Reset();
  }
}

void UtilityChildWrapper::ClosePort() {
  // Both the pipe's error handler and FinishChild come here; whichever is second finds the port
  // closed and does nothing.
  if (port_closed_ || !connector_) {
    return;
  }
  port_.GiveDisentangledHandle(connector_->PassMessagePipe());
  connector_.reset();
  port_.Reset();
  port_closed_ = true;
}

void UtilityChildWrapper::PostMessage(gin::Arguments* args) {
  if (service_failed_ || port_closed_ || !connector_) {
    return;
  }
  v8::Isolate* isolate = args->isolate();
  blink::TransferableMessage message;
  // Without arguments this is empty and a message with no value is still sent. Otherwise Skip
  // moves on, so the next PeekNext gives the second argument, the transfer list.
  v8::Local<v8::Value> value = args->PeekNext();
  if (!value.IsEmpty()) {
    args->Skip();
    if (!SerializeForIpc(isolate, value, &message)) {
      return;
    }
  }
  // Read only once the value has serialised. A transfer list that is refused stops the send.
  if (!ReadTransferList(isolate, args->PeekNext(), nullptr, &message.ports)) {
    return;
  }
  mojo::Message carrier = blink::EncodePortConnectorMessage(message);
  connector_->Accept(&carrier);
}

// Asks the process to end without waiting for it. Even after true the id stays set, and the pid
// readable, until FinishChild runs.
bool UtilityChildWrapper::Kill() {
  if (process_id_ == 0) {
    return false;
  }
  // Its end comes later, on the termination roads.
  return process_.Terminate(0, /*wait=*/false);
}

v8::Local<v8::Value> UtilityChildWrapper::GetProcessId(v8::Isolate* isolate) {
  if (process_id_ == 0) {
    return v8::Undefined(isolate);
  }
  return v8::Integer::New(isolate, process_id_);
}

// Only reports the error. The child is not marked as finished, so the exit event still comes from
// one of the termination paths.
void UtilityChildWrapper::ReportFatalError(const std::string& location,
                                           const std::string& report) {
  Emit(names::kErrorEvent, std::string(names::kFatalErrorKind), location,
       report);
}

// The result goes back to the connector, as in MainProcessPort::Accept.
bool UtilityChildWrapper::Accept(mojo::Message* message) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  return EmitPortMessage(isolate, message,
                         EnsureWrapper(isolate, &kWrapperInfo));
}

// pid is a property backed by GetProcessId, so each read asks again: undefined before the launch,
// the number while the child runs, undefined after its end.
gin::ObjectTemplateBuilder UtilityChildWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kTypeName};
  using W = UtilityChildWrapper;
  return MakeEmitterTemplateBuilder(isolate, &kWrapperInfo, names::kTypeName)
      .SetMethod(names::kPostMessageMethod,
                 CreateMethodTemplate(isolate, &W::PostMessage, options))
      .SetMethod(names::kKillMethod,
                 CreateMethodTemplate(isolate, &W::Kill, options))
      .SetProperty(names::kPidProperty,
                   CreateMethodTemplate(isolate, &W::GetProcessId, options));
}

const char* UtilityChildWrapper::GetTypeName() {
  return names::kTypeName;
}

}  // namespace vireo
