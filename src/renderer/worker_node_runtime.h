#ifndef SRC_RENDERER_WORKER_NODE_RUNTIME_H_
#define SRC_RENDERER_WORKER_NODE_RUNTIME_H_

#include <v8-context.h>
#include <v8-local-handle.h>

#include <memory>
#include <vector>

#include "src/bridge/node_runtime_host.h"

namespace vireo {

class ProcessBindings;

// Node.js in one worker thread of a Node-enabled renderer: a host of kind
// worker with a loop of its own, the process bindings on that loop and the
// thread's environment. Made when the worker's context is ready and
// deleted when it is about to go; at most one per thread, kept in a
// thread-local slot. Lives on its worker's thread.
class WorkerNodeRuntime {
 public:
  // The calling thread's runtime, or null.
  static WorkerNodeRuntime* Current();
  // Makes the calling thread's runtime (deleting one that was there).
  static WorkerNodeRuntime* Create();

  WorkerNodeRuntime(const WorkerNodeRuntime&) = delete;
  WorkerNodeRuntime& operator=(const WorkerNodeRuntime&) = delete;
  // Releases the environments, then the bindings, then the host, whose
  // loop is closed with it.
  ~WorkerNodeRuntime();

  // Starts Node.js in the worker's `context` and pumps the loop.
  void ContextCreated(v8::Local<v8::Context> context);
  // Tells the environment of `context` that it exits, releases it and
  // deletes this runtime (the thread's slot is cleared).
  void ContextWillBeDestroyed(v8::Local<v8::Context> context);

  // The renderer client's two worker hooks: both pass only for dedicated
  // workers of a renderer whose command line asks for Node.js in workers.
  static void OnWorkerScriptReady(v8::Local<v8::Context> context);
  static void OnWorkerContextWillBeDestroyed(v8::Local<v8::Context> context);
  static bool ShouldLoadNode(v8::Local<v8::Context> context);

 private:
  WorkerNodeRuntime();

  std::unique_ptr<NodeRuntimeHost> node_host_;
  std::unique_ptr<ProcessBindings> process_bindings_;
  // Sorted by address, no duplicates.
  std::vector<SharedNodeEnvironment> environments_;
};

}  // namespace vireo

#endif  // SRC_RENDERER_WORKER_NODE_RUNTIME_H_
