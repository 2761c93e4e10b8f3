// One timer round trip (a script's setTimeout(0) chain) through the loop
// watcher, which drives the libuv loop from the main thread's task loop,
// against the same chain under plain `node`, which runs its own loop.

#include <benchmark/benchmark.h>
#include <node.h>
#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/node_runtime_host.h"
#include "src/bridge/script_bundles.h"

namespace {

// Times a chain of zero-delay timers inside this process and in a plain node child, with both
// sides running the script that ChainScript builds. In this process a task starts the script, and
// its closing call to report lands in OnReport, which stores the seconds and ends the run loop
// that RunChain waits in. The child prints its seconds instead, and they are read through a pipe.
// Both sides divide by kChainLength and report the result as manual time, so the cost of starting
// a host or a process is not counted.
constexpr int kChainLength = 200;

// The chain reports its own elapsed time, so that start-up stays out.
std::string ChainScript(const char* report) {
  // report is spliced in as the function to call, "report" here or "console.log" in the child. The
  // difference is taken in whole nanoseconds before it becomes a Number: 250000000 gives 0.25
  // seconds. The text must stay free of single quotes, because RunPlainNodeChain puts it between
  // single quotes on a shell command line.
  return "(() => { const start = process.hrtime.bigint(); let left = " +
         std::to_string(kChainLength) +
         "; (function next() { if (--left === 0) { " + report +
         "(Number(process.hrtime.bigint() - start) / 1e9); return; } "
         "setTimeout(next, 0); })(); })();";
}

// The browser-kind host with its loop watcher, set up once for the process.
class WatchedHost {
 public:
  // The order matters: the isolate host is built on the loop of host_, the environment needs the
  // isolate and its context, and the loop is pumped only after the environment has booted and the
  // global report function exists.
  WatchedHost() {
    base::CommandLine::Init(0, nullptr);
    host_ = vireo::NodeRuntimeHost::Create(vireo::NodeRuntimeKind::kBrowser);
    isolate_host_ = std::make_unique<vireo::IsolateHost>(host_->loop(), false);
    v8::Isolate* isolate = isolate_host_->isolate();
    v8::HandleScope handle_scope(isolate);
    host_->StartProcessWide(isolate, isolate_host_->context());
    std::vector<std::string> args = {"vireo"};
    environment_ = host_->SetUpEnvironment(
        isolate, isolate_host_->context(), isolate_host_->node_platform(),
        isolate_host_->young_generation_limit(), args, {});
    host_->SetEnvironment(environment_);
    vireo::NodeRuntimeHost::BootEnvironment(environment_);
    v8::Local<v8::Context> context = isolate_host_->context();
    v8::Local<v8::Function> report =
        v8::FunctionTemplate::New(isolate, &WatchedHost::OnReport,
                                  v8::External::New(isolate, this))
            ->GetFunction(context)
            .ToLocalChecked();
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "report"),
              report)
        .Check();
    host_->StartLoopWatcher();
    host_->BeginLoopPumping();
  }

  // Runs one chain and returns its seconds per round trip.
  double RunChain() {
    // A run loop can be run only once, so each chain gets its own, with a fresh quit closure for
    // OnReport to use up.
    base::RunLoop run_loop;
    quit_ = run_loop.QuitClosure();
    v8::Isolate* isolate = isolate_host_->isolate();
    // The script is posted, not run directly, so that it starts inside run_loop. The raw pointers
    // stay valid because this method does not return before the loop ends.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](v8::Isolate* isolate, vireo::IsolateHost* host) {
                         v8::HandleScope scope(isolate);
                         v8::Local<v8::Context> context = host->context();
                         std::string source = ChainScript("report");
                         v8::Script::Compile(
                             context,
                             v8::String::NewFromUtf8(isolate, source.c_str())
                                 .ToLocalChecked())
                             .ToLocalChecked()
                             ->Run(context)
                             .ToLocalChecked();
                       },
                       isolate, isolate_host_.get()));
    run_loop.Run();
    return seconds_ / kChainLength;
  }

 private:
  static void OnReport(const v8::FunctionCallbackInfo<v8::Value>& info) {
    auto* self =
        static_cast<WatchedHost*>(info.Data().As<v8::External>()->Value());
    // Stored before the loop is told to quit, since RunChain reads seconds_ as soon as Run
    // returns.
    self->seconds_ = info[0]
                         ->NumberValue(info.GetIsolate()->GetCurrentContext())
                         .FromMaybe(0);
    std::move(self->quit_).Run();
  }

#if defined(VIREO_TESTING)
  // The loop is measured, not the application loader of the bootstrap.
  vireo::ScopedScriptBundleForTesting browser_bundle_{vireo::kBrowserBundleId,
                                                      "'use strict';"};
#endif
  // Declared ahead of the hosts, so it is constructed before them and would be destroyed after
  // them.
  base::test::TaskEnvironment task_environment_;
  std::unique_ptr<vireo::NodeRuntimeHost> host_;
  std::unique_ptr<vireo::IsolateHost> isolate_host_;
  vireo::SharedNodeEnvironment environment_;
  base::OnceClosure quit_;
  double seconds_ = 0;
};

// Plain Node's chain: Node 18 (the embedded libnode, which scripts/setup
// unpacks for benchmarks), or the node on PATH.
void RunPlainNodeChain(benchmark::State& state, bool node18) {
  if (node18 && access(VIREO_BENCH_NODE18, X_OK) != 0) {
    state.SkipWithError("no plain Node 18: run make bench-setup");
    return;
  }
  state.SetLabel(node18 ? "Node 18, the embedded libnode" : "the node on PATH");
  // The assignment before the program name sets the library path for that child alone. Error
  // output is dropped, so a failed start shows up as a missing number.
  std::string command =
      (node18 ? std::string("LD_LIBRARY_PATH=" VIREO_BENCH_LIBNODE_DIR
                            " " VIREO_BENCH_NODE18)
              : std::string("node")) +
      " -e '" + ChainScript("console.log") + "' 2>/dev/null";
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = 0;
    if (!pipe || fscanf(pipe, "%lf", &seconds) != 1) {
      if (pipe) {
        pclose(pipe);
      }
      state.SkipWithError("plain node did not run");
      return;
    }
    pclose(pipe);
    // With kChainLength at 200, a printed 0.25 seconds is recorded as 0.00125.
    state.SetIterationTime(seconds / kChainLength);
  }
}

void BM_PlainNode18TimerRoundTrip(benchmark::State& state) {
  RunPlainNodeChain(state, true);
}
BENCHMARK(BM_PlainNode18TimerRoundTrip)->UseManualTime()->Iterations(10);

void BM_PathNodeTimerRoundTrip(benchmark::State& state) {
  RunPlainNodeChain(state, false);
}
BENCHMARK(BM_PathNodeTimerRoundTrip)->UseManualTime()->Iterations(10);

void BM_WatcherTimerRoundTrip(benchmark::State& state) {
  // Built on the first call and kept for the rest of the process, because the constructor does
  // process-wide set-up and the script's report function holds a raw pointer to the host.
  static WatchedHost* host = new WatchedHost;
  for (auto _ : state) {
    state.SetIterationTime(host->RunChain());
  }
}
BENCHMARK(BM_WatcherTimerRoundTrip)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  return vireo::bench::RunWithRatios(
      argc, argv,
      {"BM_PlainNode18TimerRoundTrip", "BM_PathNodeTimerRoundTrip"});
}
