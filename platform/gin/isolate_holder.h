#ifndef PLATFORM_GIN_ISOLATE_HOLDER_H_
#define PLATFORM_GIN_ISOLATE_HOLDER_H_

#include <v8-isolate.h>

#include <memory>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/thread_checker.h"

namespace node {
class MultiIsolatePlatform;
}  // namespace node

namespace gin {

class PerIsolateData;

// Owns one V8 isolate and its binding state: initialises an isolate that
// `v8::Isolate::Allocate` made and that is registered with its Node
// platform, creates its `PerIsolateData`, and tears all of it down again.
// Lives on the isolate's thread.
class IsolateHolder {
 public:
  // Whether threads other than the owner's enter the isolate (under a
  // `v8::Locker`).
  enum class AccessMode { kSingleThread, kUseLocker };
  // What the isolate serves; the values are the engine's.
  enum class IsolateType {
    kPageMainThread = 0,
    kPageWorkerThread = 1,
    kUtility = 2,
    // Node.js on a process's main thread without a page engine.
    kStandalone = 3,
  };

  // Default isolate-creation parameters: the engine's heap limits, no
  // allocator (the caller sets one).
  static v8::Isolate::CreateParams DefaultCreateParams();

  // Initialises `isolate` with `params` and owns it from here. `isolate`
  // must be allocated and registered with `platform` but not initialised.
  // `params.array_buffer_allocator` and `platform` are not owned and must
  // outlive this holder.
  IsolateHolder(scoped_refptr<base::SingleThreadTaskRunner> task_runner,
                AccessMode access_mode,
                IsolateType isolate_type,
                const v8::Isolate::CreateParams& params,
                v8::Isolate* isolate,
                node::MultiIsolatePlatform* platform);
  IsolateHolder(const IsolateHolder&) = delete;
  IsolateHolder& operator=(const IsolateHolder&) = delete;
  // Tells dispose observers, deletes the per-isolate data, unregisters the
  // isolate from its platform and disposes it. The isolate must not be
  // entered or locked by the caller any more.
  ~IsolateHolder();

  v8::Isolate* isolate() { return isolate_; }
  AccessMode access_mode() const { return access_mode_; }
  IsolateType isolate_type() const { return isolate_type_; }
  const scoped_refptr<base::SingleThreadTaskRunner>& task_runner() const {
    return task_runner_;
  }

 private:
  THREAD_CHECKER(thread_checker_);
  const scoped_refptr<base::SingleThreadTaskRunner> task_runner_;
  const AccessMode access_mode_;
  const IsolateType isolate_type_;
  v8::Isolate* const isolate_;  // Owned: disposed by the destructor.
  node::MultiIsolatePlatform* const platform_;  // Outlives this holder.
  std::unique_ptr<PerIsolateData> per_isolate_data_;
};

}  // namespace gin

#endif  // PLATFORM_GIN_ISOLATE_HOLDER_H_
