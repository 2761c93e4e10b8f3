#ifndef SRC_BRIDGE_NODE_TRACING_AGENT_H_
#define SRC_BRIDGE_NODE_TRACING_AGENT_H_

namespace v8 {
class TracingController;
}

namespace vireo {

// Node.js sets up its tracing agent only when it owns the V8 platform; here
// the isolate host owns it, so the agent is installed once per process by
// us. Without it `trace_events` reads a missing agent. Returns the agent's
// tracing controller, which the platform must be made with.
v8::TracingController* EnsureNodeTracingAgent();

}  // namespace vireo

#endif  // SRC_BRIDGE_NODE_TRACING_AGENT_H_
