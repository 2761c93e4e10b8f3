#include "src/bridge/node_tracing_agent.h"

#include <node_v8_platform-inl.h>
#include <node_version.h>
#include <uv.h>
#include <v8-initialization.h>

#include <cstdlib>
#include <string>

namespace vireo {
namespace {

#if defined(__x86_64__)
constexpr char kArch[] = "x64";
#elif defined(__aarch64__)
constexpr char kArch[] = "arm64";
#else
constexpr char kArch[] = "unknown";
#endif

// The trace's process metadata, written once when tracing first starts, as
// Node's own observer does when Node owns the platform. The values come from
// the headers we were built with and from V8 itself: Node's process metadata
// is laid out by Node's build configuration, which this executable cannot
// know.
class MetadataObserver : public v8::TracingController::TraceStateObserver {
 public:
  explicit MetadataObserver(v8::TracingController* controller)
      : controller_(controller) {}

  void OnTraceEnabled() override {
    // Empty while libuv does not know the process's arguments.
    const std::string title = node::GetProcessTitle("");
    if (!title.empty()) {
      TRACE_EVENT_METADATA1("__metadata", "process_name", "name",
                            TRACE_STR_COPY(title.c_str()));
    }
    TRACE_EVENT_METADATA1("__metadata", "version", "node", NODE_VERSION_STRING);
    TRACE_EVENT_METADATA1("__metadata", "thread_name", "name",
                          "JavaScriptMainThread");
    auto process = node::tracing::TracedValue::Create();
    process->BeginDictionary("versions");
    process->SetString("node", NODE_VERSION_STRING);
    process->SetString("v8", v8::V8::GetVersion());
    process->SetString("uv", uv_version_string());
    process->SetString("modules", NODE_STRINGIFY(NODE_MODULE_VERSION));
    process->SetString("napi", NODE_STRINGIFY(NAPI_VERSION));
    process->EndDictionary();
    process->SetString("arch", kArch);
    process->SetString("platform", "linux");
    process->BeginDictionary("release");
    process->SetString("name", "node");
#if NODE_VERSION_IS_LTS
    process->SetString("lts", NODE_VERSION_LTS_CODENAME);
#endif
    process->EndDictionary();
    TRACE_EVENT_METADATA1("__metadata", "node", "process", std::move(process));
    // Once per process, as in Node.
    controller_->RemoveTraceStateObserver(this);
  }

  void OnTraceDisabled() override {}

 private:
  v8::TracingController* const controller_;
};

// At exit the trace file is finished, but the agent stays: the platform,
// which is never deleted, keeps using its tracing controller.
void FinishTraceFileAtExit() {
  node::per_process::v8_platform.StopTracingAgent();
  (void)node::per_process::v8_platform.tracing_agent_.release();
}

}  // namespace

v8::TracingController* EnsureNodeTracingAgent() {
  node::tracing::Agent* agent = node::tracing::TraceEventHelper::GetAgent();
  if (!agent) {
    agent = new node::tracing::Agent();
    node::tracing::TraceEventHelper::SetAgent(agent);
    node::V8Platform& process_platform = node::per_process::v8_platform;
    process_platform.tracing_agent_.reset(agent);
    process_platform.tracing_file_writer_ = agent->DefaultHandle();
    std::atexit(FinishTraceFileAtExit);
    v8::TracingController* controller = agent->GetTracingController();
    // Kept for the process, as the agent is.
    static MetadataObserver observer(controller);
    controller->AddTraceStateObserver(&observer);
  }
  return agent->GetTracingController();
}

}  // namespace vireo
