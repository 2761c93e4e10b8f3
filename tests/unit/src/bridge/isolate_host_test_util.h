#ifndef TESTS_UNIT_SRC_BRIDGE_ISOLATE_HOST_TEST_UTIL_H_
#define TESTS_UNIT_SRC_BRIDGE_ISOLATE_HOST_TEST_UTIL_H_

#include <gtest/gtest.h>
#include <node.h>
#include <uv.h>
#include <v8-exception.h>
#include <v8-script.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/logging.h"
#include "platform/gin/converter.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/node_helpers.h"

namespace vireo::test {

// Starts Node.js for the test process once, told to leave V8 and its
// platform to the isolate host, as script-runtime mode and the browser do.
inline void InitializeNodeWithoutV8Once() {
  static const bool initialized = [] {
    std::unique_ptr<node::InitializationResult> result =
        node::InitializeOncePerProcess(
            {"vireo"},
            {node::ProcessInitializationFlags::kNoInitializeV8,
             node::ProcessInitializationFlags::kNoInitializeNodeV8Platform,
             node::ProcessInitializationFlags::kNoStdioInitialization,
             node::ProcessInitializationFlags::kNoDefaultSignalHandling,
             node::ProcessInitializationFlags::kDisableNodeOptionsEnv});
    CHECK(!result->early_return());
    return true;
  }();
  (void)initialized;
}

// An `IsolateHost` on a loop of its own, optionally with a loaded Node
// environment in the host's context. Lives on the test's thread, which
// needs a task executor when the host's checkpoint is used.
class IsolateHostForTesting {
 public:
  IsolateHostForTesting() {
    InitializeNodeWithoutV8Once();
    CHECK_EQ(uv_loop_init(&loop_), 0);
    host_ = std::make_unique<IsolateHost>(&loop_, /*wasm_streaming=*/false);
  }
  IsolateHostForTesting(const IsolateHostForTesting&) = delete;
  IsolateHostForTesting& operator=(const IsolateHostForTesting&) = delete;
  ~IsolateHostForTesting() {
    if (env_) {
      node::FreeEnvironment(env_);
    }
    if (isolate_data_) {
      node::FreeIsolateData(isolate_data_);
    }
    host_.reset();
    uv_run(&loop_, UV_RUN_NOWAIT);
    uv_loop_close(&loop_);
  }

  // Creates and loads a Node environment in the host's context.
  void StartNodeEnvironment() {
    v8::Isolate* isolate = host_->isolate();
    v8::HandleScope handle_scope(isolate);
    node::SetIsolateUpForNode(isolate);
    isolate_data_ =
        node::CreateIsolateData(isolate, &loop_, host_->node_platform(),
                                host_->array_buffer_allocator());
    env_ = CreateNodeEnvironmentChecked(
        isolate, isolate_data_, host_->context(), {"vireo"}, {},
        node::EnvironmentFlags::kDefaultFlags, "browser");
    CHECK(env_);
    CHECK(!node::LoadEnvironment(env_, "globalThis.require = require;")
               .IsEmpty());
  }

  IsolateHost& host() { return *host_; }
  v8::Isolate* isolate() { return host_->isolate(); }
  uv_loop_t* loop() { return &loop_; }
  node::IsolateData* isolate_data() { return isolate_data_; }

  // Runs `source` in the host's context; its completion value as a string,
  // or a test failure and an empty text when it threw.
  std::string Run(std::string_view source) {
    v8::Isolate* isolate = host_->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = host_->context();
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    v8::Local<v8::String> text;
    if (!v8::Script::Compile(context, gin::StringToV8(isolate, source))
             .ToLocal(&script) ||
        !script->Run(context).ToLocal(&result) ||
        !result->ToString(context).ToLocal(&text)) {
      ADD_FAILURE() << "script threw: " << source;
      return std::string();
    }
    return gin::V8ToString(isolate, text);
  }

 private:
  uv_loop_t loop_;
  std::unique_ptr<IsolateHost> host_;
  node::IsolateData* isolate_data_ = nullptr;
  node::Environment* env_ = nullptr;
};

// Collects the log lines of its life.
class LogCapture {
 public:
  struct Line {
    logging::LogSeverity severity;
    std::string message;
  };

  LogCapture()
      : previous_(logging::SetLogSink(
            [this](logging::LogSeverity severity, const std::string& message) {
              lines_.push_back({severity, message});
            })) {}
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture() { logging::SetLogSink(std::move(previous_)); }

  std::vector<std::string> Messages(logging::LogSeverity severity) const {
    std::vector<std::string> messages;
    for (const Line& line : lines_) {
      if (line.severity == severity) {
        messages.push_back(line.message);
      }
    }
    return messages;
  }

 private:
  logging::LogSink previous_;
  std::vector<Line> lines_;
};

}  // namespace vireo::test

#endif  // TESTS_UNIT_SRC_BRIDGE_ISOLATE_HOST_TEST_UTIL_H_
