#ifndef TESTS_SUPPORT_NODE_NODE_TEST_ENVIRONMENT_H_
#define TESTS_SUPPORT_NODE_NODE_TEST_ENVIRONMENT_H_

#include <node.h>
#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-locker.h>

#include <memory>
#include <optional>
#include <string_view>

#include "platform/base/test/task_environment.h"

namespace gin {
class PerIsolateData;
}

namespace vireo::test {

// A real Node.js environment for one test, on the test's thread.
//
// Node.js and V8 start once per process (with `--expose-gc`), on the first
// construction; suites that use this must not initialise V8 themselves.
// Each instance then makes a main-thread task queue and a thread pool
// (`base::test::TaskEnvironment`), an isolate with its `gin::PerIsolateData`,
// a context and a loaded Node environment, and keeps the isolate locked and
// entered, the context entered and a handle scope open for its whole life:
// a test body may create local handles directly. Open an inner
// `v8::HandleScope` where a test needs values to become collectable.
//
// The process command line is initialised if it was not (no switches: the
// browser process). `require` (Node's built-in modules) is a global of the
// context, and an uncaught exception reaches `process.on('uncaughtException')`
// listeners as in the runtime; without a listener Node ends the process.
class NodeTestEnvironment {
 public:
  NodeTestEnvironment();
  NodeTestEnvironment(const NodeTestEnvironment&) = delete;
  NodeTestEnvironment& operator=(const NodeTestEnvironment&) = delete;
  // Script values kept in `v8::Global`s must be reset before this runs.
  ~NodeTestEnvironment();

  v8::Isolate* isolate() const;
  v8::Local<v8::Context> context() const;
  node::Environment* node_environment() const;
  node::MultiIsolatePlatform* platform() const;
  base::test::TaskEnvironment& task_environment() { return task_environment_; }

  // Runs `source` as a classic script; returns its completion value, or an
  // empty handle when it threw (the test fails with the exception's text).
  // The value lives in the caller's handle scope and so stays reachable.
  v8::Local<v8::Value> RunScript(std::string_view source);
  // As `RunScript`, and the completion value's string form.
  std::string RunScriptToString(std::string_view source);

  // Full collection, twice, with the second-pass weak callbacks and the
  // platform's tasks run, so unreachable wrappers are deleted on return.
  void CollectGarbage();

  // Runs main-thread and thread-pool tasks, V8 platform tasks and ready
  // libuv callbacks until none is left.
  void RunUntilIdle();

 private:
  base::test::TaskEnvironment task_environment_;
  std::unique_ptr<node::CommonEnvironmentSetup> setup_;
  std::optional<v8::Locker> locker_;
  std::optional<v8::HandleScope> handle_scope_;
  std::unique_ptr<gin::PerIsolateData> per_isolate_data_;
};

}  // namespace vireo::test

#endif  // TESTS_SUPPORT_NODE_NODE_TEST_ENVIRONMENT_H_
