/*
 * Runs the process as a Node.js command line: filters the environment and arguments, initialises
 * Node, runs one environment until its loop is empty, and tears everything down. `NodeModeMain`
 * sets the order, and `RunEnvironment` builds the isolate, adds the crash functions to `process`
 * and loads the script. One libuv loop, the default one, serves Node and the main thread's task
 * runner alike. The set-up order matters: variables are removed before Node can read them, refused
 * options are caught before Node parses them, and crash reporting starts only once Node has agreed
 * to run.
 */
#include "src/app/node_mode_main.h"

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/environment.h"
#include "platform/base/logging.h"
#include "platform/base/task/thread_pool_instance.h"
#include "platform/crashpad/crash_reporter_client.h"
#include "platform/gin/v8_initializer.h"
#include "src/app/libuv_task_runner.h"
#include "src/app/node_mode_names.h"
#include "src/app/runtime_modules.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/node_names.h"
#include "src/bridge/node_runtime_host.h"
#include "src/common/app_crash_reporter_client.h"
#include "src/common/build_flags.h"
#include "src/common/crash_keys.h"
#include "src/common/process_argv_store.h"
#include "src/common/product_info.h"

namespace vireo {
namespace {

// kDefaultFlags | kHideConsoleWindows.
constexpr auto kNodeModeEnvironmentFlags =
    static_cast<node::EnvironmentFlags::Flags>(
        node::EnvironmentFlags::kDefaultFlags |
        node::EnvironmentFlags::kHideConsoleWindows);

// Without a '=', find() gives npos and substr() keeps the whole argument. "--icu-data-dir=x" gives
// "--icu-data-dir".
std::string_view OptionName(std::string_view arg) {
  return arg.substr(0, arg.find('='));
}

// Changes the process's own environment, so it has to run before Node's initialisation reads these
// variables.
void RemoveNodeOptionVariables() {
  std::unique_ptr<base::Environment> env = base::Environment::Create();
  env->UnSetVar(kNodeOptionsVariable);
  env->UnSetVar(kNodeExtraCaCertsVariable);
}

// process.crashReporter.getParameters(): the current dynamic crash keys.
v8::Local<v8::Value> GetCrashParameters(v8::Isolate* isolate) {
  std::map<std::string, std::string> values;
  GetCrashKeyValues(&values);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  for (const auto& [key, value] : values) {
    v8::Local<v8::String> name;
    v8::Local<v8::String> text;
    if (!v8::String::NewFromUtf8(isolate, key.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(key.size()))
             .ToLocal(&name) ||
        !v8::String::NewFromUtf8(isolate, value.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(value.size()))
             .ToLocal(&text) ||
        result->Set(context, name, text).IsNothing()) {
      // One failed conversion gives up the whole result, so script does not see a partly filled
      // object.
      return {};
    }
  }
  return result;
}

void AddCrashParameter(const std::string& key, const std::string& value) {
  PutCrashKeyValue(key, value);
}

void RemoveCrashParameter(const std::string& key) {
  ClearCrashKeyValue(key);
}

// The crash method and the crash-reporter object on `process`.
void AddCrashReportingSurface(v8::Isolate* isolate,
                              v8::Local<v8::Object> process) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  SetExportMethod(isolate, process, node_mode::kCrashMethod, &CrashNow);
  v8::Local<v8::Object> reporter = v8::Object::New(isolate);
  SetExportMethod(isolate, reporter, node_mode::kGetParametersMethod,
                  &GetCrashParameters);
  SetExportMethod(isolate, reporter, node_mode::kAddParameterMethod,
                  &AddCrashParameter);
  SetExportMethod(isolate, reporter, node_mode::kRemoveParameterMethod,
                  &RemoveCrashParameter);
  v8::Local<v8::String> name =
      v8::String::NewFromUtf8Literal(isolate, node_mode::kCrashReporterObject);
  CHECK(process->Set(context, name, reporter).FromMaybe(false));
}

// The client is installed before reporting is initialised, and the keys are recorded after both.
void StartCrashReporting() {
  AppCrashReporterClient::Install();
  crash_reporter::InitializeCrashReporting(false, kNodeProcessTypeValue);
  RecordProcessTypeCrashKey(*base::CommandLine::ForCurrentProcess());
  RecordPlatformCrashKey();
}

// Runs one Node environment on the default loop until the loop is empty;
// returns its exit code.
int RunEnvironment(const node::InitializationResult& init, uv_loop_t* loop) {
  // Declared first, so destroyed last: the handle scope and the isolate data below both need a
  // live isolate when they go.
  IsolateHost isolate_host(loop, /*wasm_streaming=*/false);
  v8::Isolate* isolate = isolate_host.isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate_host.context();

  std::unique_ptr<node::IsolateData, decltype(&node::FreeIsolateData)>
      isolate_data(
          node::CreateIsolateData(isolate, loop, isolate_host.node_platform()),
          &node::FreeIsolateData);
  CHECK(isolate_data) << "Node.js could not create its isolate data";
  node::Environment* environment = CreateNodeEnvironmentChecked(
      isolate, isolate_data.get(), context, init.args(), init.exec_args(),
      kNodeModeEnvironmentFlags, kNodeProcessTypeValue);
  CHECK(environment) << "Node.js could not create its environment";
  node::SetIsolateUpForNode(isolate);

  // Node 18 offers no accessor for an environment's process object before
  // it loads; its bootstrap has put it on the global object.
  v8::Local<v8::Value> process;
  CHECK(context->Global()
            ->Get(context, v8::String::NewFromUtf8Literal(isolate, "process"))
            .ToLocal(&process) &&
        process->IsObject());
  AddCrashReportingSurface(isolate, process.As<v8::Object>());
  NodeRuntimeHost::AddRuntimeProcessProperties(isolate, environment);

  // Stays 1 when loading gives an empty result, for instance because the main script threw.
  int exit_code = 1;
  {
    // Handles made while loading and spinning are released before the environment is freed.
    v8::HandleScope load_scope(isolate);
    // No start callback: Node selects what to run (-e, -p, a script, stdin
    // or the REPL) as a plain Node.js process does.
    if (!node::LoadEnvironment(environment, node::StartExecutionCallback{})
             .IsEmpty()) {
      // Blocks until the loop has no work left; an environment stopped before that gives no exit
      // code, which reads as 1.
      exit_code = node::SpinEventLoop(environment).FromMaybe(1);
    }
  }
  // Stops this environment without terminating execution in the isolate, which is still needed for
  // freeing the environment and the isolate data.
  node::Stop(environment, node::StopFlags::kDoNotTerminateIsolate);
  node::FreeEnvironment(environment);
  return exit_code;
}

// The main thread's task runner on the libuv loop and the thread pool, for
// the whole of the mode; their posted tasks that never ran are destroyed
// when it ends.
class MainThreadTasks {
 public:
  // The members are initialised in declaration order: the runner must exist before
  // `runner_handle_` makes it this thread's default.
  explicit MainThreadTasks(uv_loop_t* loop)
      : loop_(loop),
        task_runner_(base::MakeRefCounted<LibuvTaskRunner>(loop)),
        runner_handle_(task_runner_) {
    base::ThreadPoolInstance::CreateAndStartWithDefaultParams("NodeMode");
  }
  MainThreadTasks(const MainThreadTasks&) = delete;
  MainThreadTasks& operator=(const MainThreadTasks&) = delete;
  // The pool stops first, because its threads may still post replies to the runner. Only then can
  // the runner drop its queue and close its handles, which leaves the loop one last pass to make.
  ~MainThreadTasks() {
    base::ThreadPoolInstance::Get()->Shutdown();
    base::ThreadPoolInstance::Set(nullptr);
    task_runner_->Shutdown();
    // Lets libuv free the runner's closed handles.
    uv_run(loop_, UV_RUN_NOWAIT);
  }

 private:
  uv_loop_t* const loop_;
  scoped_refptr<LibuvTaskRunner> task_runner_;
  base::SingleThreadTaskRunner::CurrentDefaultHandle runner_handle_;
};

}  // namespace

// The binary search relies on `kRefusedOptions` being sorted; an entry out of order could be
// missed. "--v8-pool-size=4" is cut to "--v8-pool-size" and found. The returned view points into
// `args`, so it is valid only as long as that vector is unchanged.
std::string_view FindRefusedNodeOption(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    std::string_view name = OptionName(arg);
    if (std::binary_search(node_mode::kRefusedOptions.begin(),
                           node_mode::kRefusedOptions.end(), name)) {
      return name;
    }
  }
  return {};
}

int NodeModeMain() {
  if (!BuildFlagAllowsNodeOptionsEnv()) {
    RemoveNodeOptionVariables();
  }
  gin::V8Initializer::InstallCrashReportingHook();

  uv_loop_t* loop = uv_default_loop();
  // Declared ahead of the later steps so that its destructor runs after them, on the early returns
  // too; tasks can be posted until the end.
  MainThreadTasks tasks(loop);
  RegisterRuntimeModules();

  std::vector<std::string> args = ProcessArgvStore::GetUtf8();
  if (std::string_view refused = FindRefusedNodeOption(args);
      !refused.empty()) {
    LOG(ERROR) << "The Node.js option " << refused << " is not supported by "
               << kProductName;
    return kRefusedNodeOptionExitCode;
  }

  // Node is told to leave V8 and its platform alone, as `RunEnvironment` takes the platform from
  // `IsolateHost`.
  std::unique_ptr<node::InitializationResult> init =
      node::InitializeOncePerProcess(
          args,
          {node::ProcessInitializationFlags::kNoInitializeV8,
           node::ProcessInitializationFlags::kNoInitializeNodeV8Platform});
  // Printed before the early return is looked at, so a refused command line still explains itself
  // on standard error.
  for (const std::string& error : init->errors()) {
    fprintf(stderr, "%s: %s\n", args[0].c_str(), error.c_str());
  }
  // Node has nothing to run, as after --version or a bad option. No isolate exists yet, so only
  // `tasks` is left to wind down.
  if (init->early_return()) {
    return init->exit_code();
  }

  StartCrashReporting();
  // Makes libuv measure the time it spends idle, which Node's event-loop utilisation figures need.
  // Set before the environment first spins the loop.
  uv_loop_configure(loop, UV_METRICS_IDLE_TIME);
  int exit_code = RunEnvironment(*init, loop);
  init.reset();
  node::TearDownOncePerProcess();
  return exit_code;
}

}  // namespace vireo
