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

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/mojo/core/handle.h"

namespace blink {

class WebLocalFrame;

// V8's own inspector for a renderer's document isolate: told of every
// world's context of its frames (a context group per local root frame),
// it answers the sessions the browser opens over pipes. While a script is
// paused only session messages run; a message that comes while script runs
// is taken at the script's next interrupt, so a pause request stops a busy
// loop. One per process, made on first use; main thread, but for the
// wake-ups of the session pipes, which come on any thread.
class DevToolsAgent : public v8_inspector::V8InspectorClient {
 public:
  // The agent of the main thread's `isolate`, made on first use.
  static DevToolsAgent* For(v8::Isolate* isolate);
  // The agent when one was made; null otherwise.
  static DevToolsAgent* Existing();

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
  void quitMessageLoopOnPause() override;
  v8::Local<v8::Context> ensureDefaultContextInGroup(
      int context_group_id) override;
  double currentTimeMS() override;

 private:
  class Session;

  struct KnownContext {
    v8::Global<v8::Context> context;
    int group = 0;
    int world_id = 0;
    bool is_default = false;
    std::string name;
    std::string aux_data;
  };

  explicit DevToolsAgent(v8::Isolate* isolate);
  ~DevToolsAgent() override;

  int GroupOf(WebLocalFrame* frame);
  void EnsureInspector();
  void Report(const KnownContext& known);
  // From a session pipe's writer, on any thread.
  void Wake();
  static void OnInterrupt(v8::Isolate* isolate, void* data);
  void PostPump();
  // Runs every message the sessions have; re-entrant.
  void Pump();

  v8::Isolate* const isolate_;
  const scoped_refptr<base::SingleThreadTaskRunner> main_runner_;
  std::unique_ptr<v8_inspector::V8Inspector> inspector_;
  std::vector<std::unique_ptr<KnownContext>> contexts_;
  std::map<WebLocalFrame*, int> groups_;
  int last_group_ = 0;
  std::vector<std::unique_ptr<Session>> sessions_;
  int pump_depth_ = 0;
  bool paused_ = false;
  bool quit_pause_ = false;

  // Shared with the pipes' writers.
  std::mutex wake_lock_;
  std::condition_variable woken_;
  bool wake_pending_ = false;
  std::atomic<bool> pump_posted_{false};
  std::atomic<bool> interrupt_requested_{false};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_DEVTOOLS_AGENT_H_
