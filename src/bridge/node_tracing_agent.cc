#include "src/bridge/node_tracing_agent.h"

#include <node_v8_platform-inl.h>

#include <cstdlib>

namespace vireo {
namespace {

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
  }
  return agent->GetTracingController();
}

}  // namespace vireo
