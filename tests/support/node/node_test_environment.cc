/*
 * Gives a test a live Node.js environment on the current thread, with helpers to run script,
 * collect garbage and drain pending work. Node.js and V8 start once per process, while each
 * fixture object creates its own isolate, context and event loop. The constructor enters these in
 * order and the destructor leaves them in a matching sequence, since handles, the gin data and the
 * lock all depend on the isolate. Work can sit in the task environment, the Node.js platform or
 * libuv, so `RunUntilIdle` goes round all three.
 */
#include "tests/support/node/node_test_environment.h"

#include <gtest/gtest.h>
#include <uv.h>
#include <v8-exception.h>
#include <v8-initialization.h>
#include <v8-script.h>

#include <string>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/no_destructor.h"
#include "platform/gin/converter.h"
#include "platform/gin/per_isolate_data.h"

namespace vireo::test {

namespace {

// Script that `node::LoadEnvironment` runs: exposes the built-in `require`.
constexpr char kBootScript[] = "globalThis.require = require;";

// Node.js and V8 for the whole process; never torn down, as V8 cannot start
// twice in one process.
node::MultiIsolatePlatform* ProcessPlatform() {
  // The static initializer runs once, on first use; later fixtures get the same platform.
  static node::MultiIsolatePlatform* const platform = [] {
    // Set before V8 initializes, so that contexts created later expose `gc` to script.
    v8::V8::SetFlagsFromString("--expose-gc");
    // The result is kept without ever being destroyed, because the returned platform pointer comes
    // from it.
    static base::NoDestructor<std::unique_ptr<node::InitializationResult>>
        result(node::InitializeOncePerProcess(
            {"vireo_unittests"},
            {node::ProcessInitializationFlags::kNoStdioInitialization,
             node::ProcessInitializationFlags::kNoDefaultSignalHandling,
             node::ProcessInitializationFlags::kDisableNodeOptionsEnv,
             node::ProcessInitializationFlags::kNoUseLargePages,
             node::ProcessInitializationFlags::kNoAdjustResourceLimits,
             node::ProcessInitializationFlags::kNoPrintHelpOrVersionOutput}));
    CHECK(!(*result)->early_return());
    CHECK((*result)->platform());
    return (*result)->platform();
  }();
  return platform;
}

std::string ExceptionText(v8::Isolate* isolate, const v8::TryCatch& catcher) {
  v8::Local<v8::Value> exception = catcher.Exception();
  // A terminated script leaves no exception value to print.
  if (exception.IsEmpty()) {
    return "(terminated)";
  }
  v8::Local<v8::String> text;
  // Converting to a string can run script, such as a thrown object's own `toString`, and so can
  // fail too.
  if (!exception->ToString(isolate->GetCurrentContext()).ToLocal(&text)) {
    return "(unprintable exception)";
  }
  return gin::V8ToString(isolate, text);
}

}  // namespace

NodeTestEnvironment::NodeTestEnvironment() {
  // Process-type checks read it; without switches this is the browser
  // process.
  if (!base::CommandLine::InitializedForCurrentProcess()) {
    const char* const argv[] = {"vireo_unittests"};
    base::CommandLine::Init(1, argv);
  }
  std::vector<std::string> errors;
  setup_ = node::CommonEnvironmentSetup::Create(
      ProcessPlatform(), &errors, std::vector<std::string>{"vireo_unittests"},
      std::vector<std::string>{}, node::EnvironmentFlags::kDefaultFlags);
  CHECK(setup_) << (errors.empty() ? std::string() : errors.front());
  v8::Isolate* isolate = setup_->isolate();
  // The lock is taken before the isolate is entered. The handle scope then stays open for the
  // fixture's lifetime, so tests can hold local handles without opening a scope of their own.
  locker_.emplace(isolate);
  isolate->Enter();
  handle_scope_.emplace(isolate);
  per_isolate_data_ = std::make_unique<gin::PerIsolateData>(
      isolate, setup_->array_buffer_allocator().get());
  setup_->context()->Enter();
  CHECK(!node::LoadEnvironment(setup_->env(), kBootScript).IsEmpty());
}

NodeTestEnvironment::~NodeTestEnvironment() {
  v8::Isolate* isolate = setup_->isolate();
  RunUntilIdle();
  // V8 runs no weak callbacks when it disposes an isolate: collect now, so
  // wrappers that script no longer reaches delete their native objects.
  handle_scope_.reset();
  CollectGarbage();
  {
    // `context()` creates a local handle, which needs a scope now that the member one is gone.
    v8::HandleScope scope(isolate);
    setup_->context()->Exit();
  }
  // Holders and observers let go of the isolate before it is disposed.
  per_isolate_data_.reset();
  isolate->Exit();
  locker_.reset();
  setup_.reset();
}

v8::Isolate* NodeTestEnvironment::isolate() const {
  return setup_->isolate();
}

v8::Local<v8::Context> NodeTestEnvironment::context() const {
  return setup_->context();
}

node::Environment* NodeTestEnvironment::node_environment() const {
  return setup_->env();
}

node::MultiIsolatePlatform* NodeTestEnvironment::platform() const {
  return ProcessPlatform();
}

v8::Local<v8::Value> NodeTestEnvironment::RunScript(std::string_view source) {
  v8::Isolate* isolate = setup_->isolate();
  // The script's temporary handles end here, and only the result escapes into the caller's scope.
  v8::EscapableHandleScope scope(isolate);
  v8::TryCatch catcher(isolate);
  v8::Local<v8::Context> context = setup_->context();
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  if (!v8::Script::Compile(context, gin::StringToV8(isolate, source))
           .ToLocal(&script) ||
      !script->Run(context).ToLocal(&result)) {
    // A compile error or an exception fails the test without aborting it, so callers may get an
    // empty handle and must check for it.
    ADD_FAILURE() << "script threw: " << ExceptionText(isolate, catcher) << "\n"
                  << source;
    return {};
  }
  return scope.Escape(result);
}

std::string NodeTestEnvironment::RunScriptToString(std::string_view source) {
  v8::HandleScope scope(setup_->isolate());
  v8::Local<v8::Value> result = RunScript(source);
  v8::Local<v8::String> text;
  // A script that failed and one that returned an empty string look alike here, but the failure
  // has already been reported by `RunScript`.
  if (result.IsEmpty() || !result->ToString(context()).ToLocal(&text)) {
    return std::string();
  }
  return gin::V8ToString(isolate(), text);
}

void NodeTestEnvironment::CollectGarbage() {
  v8::Isolate* isolate = setup_->isolate();
  // The second pass can reclaim objects that were released by callbacks or tasks from the first.
  for (int i = 0; i < 2; ++i) {
    isolate->RequestGarbageCollectionForTesting(
        v8::Isolate::kFullGarbageCollection);
    ProcessPlatform()->DrainTasks(isolate);
  }
}

void NodeTestEnvironment::RunUntilIdle() {
  // Loops until a round finds nothing: tasks may post libuv work and back.
  for (int round = 0; round < 100; ++round) {
    task_environment_.RunUntilIdle();
    ProcessPlatform()->DrainTasks(setup_->isolate());
    // Zero means that libuv has no active handles or requests left. Its last callbacks may still
    // have posted tasks, hence one more run before returning.
    if (!uv_run(setup_->event_loop(), UV_RUN_NOWAIT)) {
      task_environment_.RunUntilIdle();
      return;
    }
  }
}

}  // namespace vireo::test
