// The floor our dependency sets: the least embedding of the same libnode,
// which starts Node.js, runs the script given with -e and exits. The
// start-up benchmark compares the runtime's script-runtime mode against it.

#include <node.h>
#include <uv.h>

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  argv = uv_setup_args(argc, argv);
  std::vector<std::string> args(argv, argv + argc);
  std::unique_ptr<node::InitializationResult> result =
      node::InitializeOncePerProcess(
          args,
          {node::ProcessInitializationFlags::kNoInitializeV8,
           node::ProcessInitializationFlags::kNoInitializeNodeV8Platform});
  if (result->early_return()) {
    return result->exit_code();
  }
  std::unique_ptr<node::MultiIsolatePlatform> platform =
      node::MultiIsolatePlatform::Create(4);
  v8::V8::InitializePlatform(platform.get());
  v8::V8::Initialize();

  int exit_code = 0;
  {
    std::vector<std::string> errors;
    std::unique_ptr<node::CommonEnvironmentSetup> setup =
        node::CommonEnvironmentSetup::Create(
            platform.get(), &errors, result->args(), result->exec_args());
    if (!setup) {
      return 1;
    }
    v8::Isolate* isolate = setup->isolate();
    node::Environment* env = setup->env();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Context::Scope context_scope(setup->context());
    // No start callback: Node selects the main script itself (-e here).
    if (node::LoadEnvironment(env, node::StartExecutionCallback{}).IsEmpty()) {
      return 1;
    }
    exit_code = node::SpinEventLoop(env).FromMaybe(1);
    node::Stop(env);
  }
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  node::TearDownOncePerProcess();
  return exit_code;
}
