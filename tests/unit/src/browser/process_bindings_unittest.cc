// The runtime's additions to the process object: through the real
// executable for the browser process, and the drain request on a loop of
// the test's own.

#include "src/browser/process_bindings.h"

#include <gtest/gtest.h>
#include <node.h>

#include <csignal>
#include <fstream>
#include <string>

#include "platform/base/command_line.h"
#include "tests/support/child_process.h"
#include "tests/unit/src/bridge/isolate_host_test_util.h"

namespace vireo {
namespace {

TEST(ProcessBindingsTest, BrowserProcessObjectHasTheAdditions) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/process_additions"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "heap ok\nnative ok\nsystem ok\nversion ok\ncreated ok\ncpu ok\n"
            "package ok\nfunctions ok\nsnapshot ok\nsnapshot-bad-paths ok\n"
            "snapshot-no-path ok\nticks ok\nmemory-early ok\nmemory ok\n"
            "cpu-later ok\n");
}

// A file-size limit of 0 fails every write that adds a byte, for root too,
// as a full disk does; its signal is ignored, so writes fail instead.
TEST(ProcessBindingsTest, FailedWritesNameThePathAndLeaveNoFile) {
  const std::string dir = test::MakeTempDir();
  for (const char* name :
       {"main.heapsnapshot", "trace.json", "page.heapsnapshot"}) {
    std::ofstream(dir + "/" + name) << "kept";
  }
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result = test::RunChild(
      {"/bin/sh", "-c", "ulimit -f 0 && trap '' XFSZ && exec \"$@\"", "sh",
       test::VireoExecutable(),
       test::SourceDir() + "/tests/apps/write_failures", dir},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "process-snapshot ok\ntrace-file ok\npage-snapshot ok\n")
      << result.err;
}

TEST(ProcessBindingsTest, CrashEndsTheProcessAtOnce) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/process_crash"},
                     options);
  EXPECT_FALSE(result.timed_out);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer reports the fault and exits with its own code.
  constexpr int kCrashExitCode = 1;
#else
  constexpr int kCrashExitCode = -SIGSEGV;
#endif
  EXPECT_EQ(result.exit_code, kCrashExitCode) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST(ProcessBindingsTest, CpuUsageIsRelativeToThePreviousCall) {
  ProcessCpuMetrics metrics;
  struct Step {
    int64_t cpu;
    int64_t now;
    double percent;
  } steps[] = {
      {500, 1000, 0},     // First call: only remembered.
      {1500, 3000, 50},   // 1000 of CPU over 2000 of wall time.
      {1600, 3000, 0},    // The clock has not moved: nothing stored.
      {2500, 4000, 100},  // Against the call at 3000 with 1500.
  };
  for (const Step& step : steps) {
    EXPECT_DOUBLE_EQ(metrics.GetUsagePercent(step.cpu, step.now), step.percent)
        << step.now;
  }
}

class ProcessBindingsDrainTest : public testing::Test {
 protected:
  void SetUp() override {
    // A browser process: no process type switch.
    base::CommandLine::Init(0, nullptr);
    host_.StartNodeEnvironment();
    bindings_ = std::make_unique<ProcessBindings>(host_.loop());
    v8::Isolate* isolate = host_.isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = host_.host().context();
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Value> process;
    ASSERT_TRUE(context->Global()
                    ->Get(context, gin::StringToV8(isolate, "process"))
                    .ToLocal(&process));
    bindings_->AttachToProcessObject(isolate, process.As<v8::Object>());
    host_.Run("globalThis.ticks = 0;");
  }

  node::Environment* Environment() {
    v8::HandleScope handle_scope(host_.isolate());
    return node::GetCurrentEnvironment(host_.host().context());
  }

  test::IsolateHostForTesting host_;
  std::unique_ptr<ProcessBindings> bindings_;  // Closed before the loop.
};

TEST_F(ProcessBindingsDrainTest, RequestsMergeUntilTheLoopDrains) {
  host_.Run(
      "process.nextTick(() => ticks++);"
      "process.drainTickQueue(); process.drainTickQueue();");
  EXPECT_EQ(bindings_->pending_count_for_testing(), 1u);
  EXPECT_EQ(host_.Run("ticks"), "0");
  uv_run(host_.loop(), UV_RUN_NOWAIT);
  EXPECT_EQ(bindings_->pending_count_for_testing(), 0u);
  EXPECT_EQ(host_.Run("ticks"), "1");

  // After the pass a new request signals again.
  host_.Run("process.nextTick(() => ticks++); process.drainTickQueue();");
  EXPECT_EQ(bindings_->pending_count_for_testing(), 1u);
  uv_run(host_.loop(), UV_RUN_NOWAIT);
  EXPECT_EQ(host_.Run("ticks"), "2");
}

TEST_F(ProcessBindingsDrainTest, ForgottenEnvironmentIsSkipped) {
  host_.Run("process.nextTick(() => ticks++); process.drainTickQueue();");
  bindings_->ForgetEnvironment(Environment());
  EXPECT_EQ(bindings_->pending_count_for_testing(), 0u);
  // The signal already sent finds nothing to enter.
  uv_run(host_.loop(), UV_RUN_NOWAIT);
  EXPECT_EQ(bindings_->pending_count_for_testing(), 0u);
}

}  // namespace
}  // namespace vireo
