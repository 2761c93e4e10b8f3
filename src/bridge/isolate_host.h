#ifndef SRC_BRIDGE_ISOLATE_HOST_H_
#define SRC_BRIDGE_ISOLATE_HOST_H_

#include <uv.h>
#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-locker.h>
#include <v8-persistent-handle.h>

#include <cstddef>
#include <memory>

#include "platform/base/threading/thread_checker.h"

namespace gin {
class IsolateHolder;
}  // namespace gin

namespace node {
class ArrayBufferAllocator;
class MultiIsolatePlatform;
}  // namespace node

namespace vireo {

class MicrotaskCheckpointObserver;

// The JavaScript environment of a process whose main thread runs Node.js
// without a page engine: the browser process, script-runtime mode and the
// utility process's Node service. Owns the isolate (through its holder), a
// locker held for its whole life and the process's one context, which stays
// entered; publishes the isolate for `GetMainIsolate`.
//
// The Node platform, V8 and the binding layer are set up by the first host
// of the process and outlive every host: a later host reuses them. Node.js
// must have been initialised without V8 and without its own platform
// (`node::InitializeOncePerProcess` with `kNoInitializeV8` and
// `kNoInitializeNodeV8Platform`), or not at all.
//
// Lives on the process's main thread; at most one exists at a time.
class IsolateHost {
 public:
  // `loop` is the libuv loop of the main thread's Node environment; not
  // owned, it must outlive this host. `wasm_streaming` asks for Node's
  // streaming WebAssembly compilation; Node.js 18 offers no public hook for
  // it, so the host only keeps the request for the environment's set-up.
  // `max_young_generation_bytes`, when not 0, caps the isolate's young
  // generation below the machine-sized default. Stops the process with a
  // fatal check while another host exists: the caller destroys the old host
  // first.
  IsolateHost(uv_loop_t* loop,
              bool wasm_streaming,
              size_t max_young_generation_bytes = 0);
  IsolateHost(const IsolateHost&) = delete;
  IsolateHost& operator=(const IsolateHost&) = delete;
  // Exits the context and the isolate and disposes the isolate;
  // `GetMainIsolate` stops the process from here on. The platform stays.
  ~IsolateHost();

  v8::Isolate* isolate() { return isolate_; }
  // The process-wide platform; outlives every host.
  node::MultiIsolatePlatform* node_platform();
  // The process-wide allocator of the isolate's array buffers, for Node's
  // isolate data; outlives every host.
  node::ArrayBufferAllocator* array_buffer_allocator();
  // Maximum young-generation size in bytes from the engine's default
  // isolate limits, for every Node isolate data of the process.
  size_t young_generation_limit() const { return young_generation_limit_; }
  // The context entered for the host's life. Needs a handle scope.
  v8::Local<v8::Context> context();
  bool wasm_streaming() const { return wasm_streaming_; }

  // Makes every later task of the current thread end with a Node callback
  // scope that drains the tick queue and V8's microtasks. The thread needs a
  // task executor. Replaces an earlier observer.
  void InstallMicrotaskCheckpoint();
  // Destroys the objects registered for exit clean-up (newest first) and
  // stops the draining after tasks. Call before the Node environment stops.
  void RemoveMicrotaskCheckpoint();

 private:
  // Sets up the process-wide pieces on first use and allocates the isolate,
  // registered with the platform for `loop`; publishes it as the main
  // isolate.
  static v8::Isolate* SpawnIsolate(uv_loop_t* loop);

  THREAD_CHECKER(thread_checker_);

  const bool wasm_streaming_;
  size_t young_generation_limit_ = 0;
  std::unique_ptr<gin::IsolateHolder> isolate_holder_;
  v8::Isolate* isolate_ = nullptr;  // Owned by `isolate_holder_`.
  std::unique_ptr<v8::Locker> locker_;
  v8::Global<v8::Context> context_;
  // Null until installed; kept after removal until the host goes.
  std::unique_ptr<MicrotaskCheckpointObserver> microtask_observer_;
  bool microtask_observer_added_ = false;
};

// The isolate of the live `IsolateHost`. Stops the process with a fatal
// check when there is none (before the first host or after its destruction).
v8::Isolate* GetMainIsolate();

}  // namespace vireo

#endif  // SRC_BRIDGE_ISOLATE_HOST_H_
