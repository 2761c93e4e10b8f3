#ifndef PLATFORM_BLINK_RENDERER_DEDICATED_WORKER_H_
#define PLATFORM_BLINK_RENDERER_DEDICATED_WORKER_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/threading/thread_checker.h"
#include "platform/blink/renderer/worker_thread.h"
#include "platform/mojo/core/handle.h"

namespace blink {

class WebLocalFrame;

// The dedicated workers a frame's document started with `new Worker(url)`:
// the page's `Worker` class in the main world, and each worker's thread.
// Lives on the page's main thread; owned by its frame, which ends every
// worker when its document's contexts go.
class DedicatedWorkerRegistry {
 public:
  // `frame` owns this registry.
  explicit DedicatedWorkerRegistry(WebLocalFrame* frame);
  DedicatedWorkerRegistry(const DedicatedWorkerRegistry&) = delete;
  DedicatedWorkerRegistry& operator=(const DedicatedWorkerRegistry&) = delete;
  ~DedicatedWorkerRegistry();

  // Gives the main world's `context` its `Worker` class.
  void InstallWorkerClass(v8::Local<v8::Context> context);
  // Terminates every worker.
  void TerminateAll();
  // Tells every worker's navigator the page's network state.
  void SetOnLine(bool online);
  // A BroadcastChannel message for every running worker of `origin` but
  // `sender` (see DeliverBroadcast).
  void DeliverBroadcast(const std::string& origin,
                        const std::string& name,
                        const std::string& data,
                        const WorkerThread* sender);
  // The browser's answer to web-lock request `id`, for the worker that
  // asked.
  void DeliverWebLock(uint32_t id, const std::string& answer);
  // A developer-tools session for worker `id`; the pipe closes when no
  // such worker runs.
  void BindDevToolsSession(int id, mojo::ScopedMessagePipeHandle pipe);

 private:
  class Worker;

  static void StartCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void PostCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void TerminateCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  Worker* Find(v8::Local<v8::Value> id);
  // Terminates worker `id` and deletes it after the current task.
  void Release(int id);

  THREAD_CHECKER(thread_checker_);
  WebLocalFrame* const frame_;
  std::map<int, std::unique_ptr<Worker>> workers_;
  int next_id_ = 1;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_DEDICATED_WORKER_H_
