/*
 * Runs each service in a utility child process of its own and tracks those children in one
 * process-wide state. Launch turns the receiver and options into a command line, starts the child,
 * passes the receiver's pipe over the child's channel by interface name, and files the child under
 * its process id. The launcher reports the end of a child through its client callbacks; both lead
 * to Finish, which tells the observers and takes the child out of the map. ShutDownAll instead
 * takes the whole map at once and ends the children itself.
 */
#include "platform/content/public/browser/service_process_host.h"

#include <map>
#include <memory>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/observer_list.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/content/public/browser/browser_child_process_observer.h"
#include "platform/content/public/browser/child_process_data.h"
#include "platform/content/public/browser/child_process_launcher.h"
#include "platform/content/public/browser/render_process_host_observer.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/content/public/common/process_type.h"
#include "platform/mojo/bindings/associated.h"

namespace content {
namespace {

// The child's service, by its interface name.
constexpr char kServiceNameSwitch[] = "utility-sub-type";

// One running service child: its launcher and its channel.
class ServiceChild : public ChildProcessLauncher::Client {
 public:
  ServiceChild(std::string service_name, std::u16string display_name)
      : service_name_(std::move(service_name)),
        display_name_(std::move(display_name)) {}

  // Returns false when no launcher came back; launcher_ and channel_ are then both null, so
  // ConnectService, Data and CloseAndWait must not be called.
  bool Start(const base::CommandLine& extra,
             ChildProcessLauncher::Options options);
  void ConnectService(mojo::ScopedMessagePipeHandle pipe) {
    channel_->GetInterfaceByName(service_name_, std::move(pipe));
  }
  // Closes the channel, then waits up to `bound` for the child to end.
  void CloseAndWait(base::TimeDelta bound);

  // Reads the id and pid from the launcher, so it needs a successful Start.
  ChildProcessData Data() const {
    ChildProcessData data;
    data.process_type = PROCESS_TYPE_UTILITY;
    data.id = launcher_->child_process_id();
    data.pid = launcher_->pid();
    data.metrics_name = service_name_;
    data.name = display_name_;
    return data;
  }
  ChildProcessLauncher* launcher() const { return launcher_.get(); }

  // ChildProcessLauncher::Client:
  void OnChildProcessExited(int exit_code) override {
    Finish(exit_code, /*crashed=*/false);
  }
  void OnChildProcessCrashed(int signal) override {
    Finish(signal, /*crashed=*/true);
  }

 private:
  // Common end of both client callbacks. It gives up the map's ownership of this object, which
  // then lives only until a posted task runs.
  void Finish(int code, bool crashed);

  const std::string service_name_;
  const std::u16string display_name_;
  std::unique_ptr<ChildProcessLauncher> launcher_;
  // Declared after launcher_, so it is destroyed first: the channel closes before the launcher
  // goes.
  std::unique_ptr<mojo::AssociatedInterfaceChannel> channel_;
};

// A child stays in the map from a successful Launch until Finish or ShutDownAll takes it out.
struct HostState {
  std::map<int, std::unique_ptr<ServiceChild>> children;
  base::ObserverList<ServiceProcessHost::Observer> observers;
};

// The state is never destroyed, so children still in the map at exit are not cleaned up by a
// destructor; ShutDownAll has to do that.
HostState& State() {
  static base::NoDestructor<HostState> state;
  return *state;
}

bool ServiceChild::Start(const base::CommandLine& extra,
                         ChildProcessLauncher::Options options) {
  // The launcher gets this object as its client, so the object has to stay at one address; it is
  // held by unique_ptr for its whole life.
  launcher_ = ChildProcessLauncher::Launch(switches::kUtilityProcess, extra,
                                           this, std::move(options));
  if (!launcher_) {
    return false;
  }
  channel_ = std::make_unique<mojo::AssociatedInterfaceChannel>(
      launcher_->TakeChannel());
  return true;
}

void ServiceChild::CloseAndWait(base::TimeDelta bound) {
  channel_.reset();
  if (launcher_->has_exited()) {
    return;
  }
  launcher_->DuplicateProcess().WaitForExitWithTimeout(bound);
}

void ServiceChild::Finish(int code, bool crashed) {
  // Taken first because the notifications and the map lookup below both work from this copy.
  const ChildProcessData data = Data();
  ServiceProcessInfo info;
  info.exit_code = code;
  info.service_interface_name = service_name_;
  info.pid = data.pid;
  ChildProcessTerminationInfo termination;
  termination.exit_code = code;
  // The status depends on which callback came, not on the code: an exit with code 1 is still a
  // normal termination, with exit_code 1.
  termination.status = crashed ? TerminationStatus::kProcessCrashed
                               : TerminationStatus::kNormalTermination;
  if (crashed) {
    NotifyChildProcessCrashed(data, termination);
  } else {
    NotifyChildProcessHostDisconnected(data);
  }
  HostState& state = State();
  for (ServiceProcessHost::Observer& observer : state.observers) {
    if (crashed) {
      observer.OnServiceProcessCrashed(info);
    } else {
      observer.OnServiceProcessTerminatedNormally(info);
    }
  }
  // The launcher is inside its own callback: it goes in a later task.
  auto it = state.children.find(data.id);
  // There is no entry once ShutDownAll has taken the map; the child then belongs to that call's
  // local map and must not be deleted here.
  if (it == state.children.end()) {
    return;
  }
  // Erased at once, so GetRunningProcessIds no longer sees the child while its deletion is still
  // pending.
  std::unique_ptr<ServiceChild> self = std::move(it->second);
  state.children.erase(it);
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce([](std::unique_ptr<ServiceChild>) {}, std::move(self)));
}

// Splits at the first equals sign: "--a=b=c" gives the name "--a" and the value "b=c", and "--a"
// gives a switch without a value. Text that doesn't start with a dash is dropped silently.
void AppendExtraSwitch(base::CommandLine* command_line,
                       const std::string& text) {
  if (!text.starts_with('-')) {
    return;
  }
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    command_line->AppendSwitch(text);
    return;
  }
  command_line->AppendSwitchASCII(text.substr(0, equals),
                                  text.substr(equals + 1));
}

}  // namespace

ServiceProcessHost::Options::Options() = default;
ServiceProcessHost::Options::Options(Options&&) = default;
ServiceProcessHost::Options& ServiceProcessHost::Options::operator=(Options&&) =
    default;
ServiceProcessHost::Options::~Options() = default;

// static
void ServiceProcessHost::Launch(mojo::GenericPendingReceiver receiver,
                                Options options,
                                SandboxType sandbox) {
  base::CommandLine extra(base::CommandLine::NO_PROGRAM);
  extra.AppendSwitchASCII(kServiceNameSwitch, receiver.name);
  extra.AppendSwitchASCII(switches::kServiceSandboxType,
                          SandboxTypeToSwitchValue(sandbox));
  for (const std::string& text : options.extra_switches) {
    AppendExtraSwitch(&extra, text);
  }
  ChildProcessLauncher::Options launch;
  launch.current_directory = options.current_directory;
  launch.environment = std::move(options.environment);
  launch.clear_environment = options.clear_environment;
  // Leaves -1 behind, so that only the launch options still name the descriptor.
  launch.stdout_fd = std::exchange(options.stdout_fd, -1);
  launch.stderr_fd = std::exchange(options.stderr_fd, -1);

  auto child = std::make_unique<ServiceChild>(receiver.name,
                                              std::move(options.display_name));
  // On failure the receiver's pipe is closed as the argument goes out of scope, and
  // process_callback is dropped without being run.
  if (!child->Start(extra, std::move(launch))) {
    LOG(ERROR) << "the service process for " << receiver.name
               << " did not start";
    return;
  }
  child->ConnectService(std::move(receiver.pipe));
  NotifyChildProcessLaunchedAndConnected(child->Data());
  // The process handle and the id are read before the child moves into the map. The duplicate lets
  // the posted callback use the process even if the child's entry is gone by then.
  base::Process process = child->launcher()->DuplicateProcess();
  const int id = child->launcher()->child_process_id();
  State().children[id] = std::move(child);
  if (options.process_callback) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](base::OnceCallback<void(const base::Process&)> callback,
               base::Process process) { std::move(callback).Run(process); },
            std::move(options.process_callback), std::move(process)));
  }
}

// static
void ServiceProcessHost::AddObserver(Observer* observer) {
  State().observers.AddObserver(observer);
}

// static
void ServiceProcessHost::RemoveObserver(Observer* observer) {
  State().observers.RemoveObserver(observer);
}

// static
std::vector<base::ProcessId> ServiceProcessHost::GetRunningProcessIds() {
  std::vector<base::ProcessId> result;
  for (const auto& [id, child] : State().children) {
    // A child can have exited while Finish has not yet removed it, so being in the map is not
    // enough.
    if (!child->launcher()->has_exited()) {
      result.push_back(child->launcher()->pid());
    }
  }
  return result;
}

// static
void ServiceProcessHost::ShutDownAll(base::TimeDelta bound) {
  // Works on a local map, so nothing that runs during the waits can find or erase an entry that
  // the loop is visiting.
  std::map<int, std::unique_ptr<ServiceChild>> children =
      std::move(State().children);
  // A moved-from map is only promised to be valid, not empty.
  State().children.clear();
  // The waits follow one another: three children that don't end, with a bound of 2 seconds, take
  // about 6 seconds.
  for (auto& [id, child] : children) {
    child->CloseAndWait(bound);
  }
  // The launchers kill what still runs and reap it.
  children.clear();
}

}  // namespace content
