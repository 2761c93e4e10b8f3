#ifndef PLATFORM_BLINK_RENDERER_DEVTOOLS_AGENT_H_
#define PLATFORM_BLINK_RENDERER_DEVTOOLS_AGENT_H_

#include <v8-context.h>
#include <v8-inspector.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/mojo/core/handle.h"

namespace blink {

class WebLocalFrame;

// V8's own inspector for one isolate, answering the sessions the browser
// opens over pipes. The document isolate's agent is told of every world's
// context of its frames (a context group per local root frame); a worker's
// agent has the worker's one context. While a script is paused only session
// messages run; a message that comes while script runs is taken at the
// script's next interrupt, so a pause request stops a busy loop. The
// document's agent is one per process, made on first use; a worker's lives
// on the worker's thread with its context. Each on its isolate's thread, but
// for the wake-ups of the session pipes, which come on any thread.
class DevToolsAgent : public v8_inspector::V8InspectorClient {
 public:
  // The agent of the main thread's `isolate`, made on first use.
  static DevToolsAgent* For(v8::Isolate* isolate);
  // The agent when one was made; null otherwise.
  static DevToolsAgent* Existing();

  // The agent of a worker's `context`, on the worker's thread; it goes
  // before the context.
  static std::unique_ptr<DevToolsAgent> CreateForWorker(
      v8::Local<v8::Context> context);
  ~DevToolsAgent() override;
  // A paused worker of `isolate` stops pausing for good: its termination
  // must not wait for a client. Any thread.
  static void StopPausing(v8::Isolate* isolate);
  // Whether a session watches `isolate`'s scripts; its thread.
  static bool IsInspecting(v8::Isolate* isolate);
  // The agent of the current thread's `isolate` while a session watches
  // it; null otherwise.
  static DevToolsAgent* InspectingAgent(v8::Isolate* isolate);
  // An exception no script caught, for the sessions.
  void ExceptionThrown(v8::Local<v8::Context> context,
                       v8::Local<v8::Value> exception,
                       const std::string& message,
                       const std::string& url,
                       int line);
  // A session for the worker's context.
  void BindWorkerSession(mojo::ScopedMessagePipeHandle pipe);
  // A worker's first script: `run` runs (in a task of its own) once a
  // session asks the worker to run, or once the last session that came
  // goes.
  void HoldUntilDebuggerRuns(base::OnceClosure run);
  // Whether a session of `frame`'s context group asked that the dedicated
  // workers its frames start wait for a debugger.
  bool WorkersWaitForDebugger(WebLocalFrame* frame);

  // Every context of a frame's world.
  static void ContextCreated(WebLocalFrame* frame,
                             v8::Local<v8::Context> context,
                             int world_id);
  static void ContextReleased(v8::Local<v8::Context> context);

  // Whether a session watches `isolate`'s scripts.
  bool inspecting(v8::Isolate* isolate) const {
    return !sessions_.empty() && isolate == isolate_;
  }

  // A session for the context group of `frame`'s local root.
  void BindSession(WebLocalFrame* frame, mojo::ScopedMessagePipeHandle pipe);

  DevToolsAgent(const DevToolsAgent&) = delete;
  DevToolsAgent& operator=(const DevToolsAgent&) = delete;

  // v8_inspector::V8InspectorClient:
  void runMessageLoopOnPause(int context_group_id) override;
  void runIfWaitingForDebugger(int context_group_id) override;
  void quitMessageLoopOnPause() override;
  v8::Local<v8::Context> ensureDefaultContextInGroup(
      int context_group_id) override;
  double currentTimeMS() override;

 private:
  class Session;
  struct WakeState;

  struct KnownContext {
    v8::Global<v8::Context> context;
    int group = 0;
    int world_id = 0;
    bool is_default = false;
    std::string name;
    std::string aux_data;
  };

  DevToolsAgent(v8::Isolate* isolate, bool worker);

  int GroupOf(WebLocalFrame* frame);
  void EnsureInspector();
  void Report(const KnownContext& known);
  void AddSession(int group, mojo::ScopedMessagePipeHandle pipe);
  // From a session pipe's writer, on any thread.
  static void Wake(const std::shared_ptr<WakeState>& state);
  static void OnInterrupt(v8::Isolate* isolate, void* data);
  static void PostPump(const std::shared_ptr<WakeState>& state);
  // Runs every message the sessions have; re-entrant.
  void Pump();

  v8::Isolate* const isolate_;
  std::unique_ptr<v8_inspector::V8Inspector> inspector_;
  std::vector<std::unique_ptr<KnownContext>> contexts_;
  std::map<WebLocalFrame*, int> groups_;
  int last_group_ = 0;
  std::vector<std::unique_ptr<Session>> sessions_;
  int pump_depth_ = 0;
  bool paused_ = false;
  bool quit_pause_ = false;
  const bool worker_;
  // A worker's first script, while held.
  base::OnceClosure held_script_;
  bool had_session_ = false;

  // Shared with the pipes' writers, and outliving this agent.
  const std::shared_ptr<WakeState> wake_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_DEVTOOLS_AGENT_H_
