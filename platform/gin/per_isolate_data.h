#ifndef PLATFORM_GIN_PER_ISOLATE_DATA_H_
#define PLATFORM_GIN_PER_ISOLATE_DATA_H_

#include <v8-array-buffer.h>
#include <v8-isolate.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include <map>
#include <vector>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_runner.h"

namespace gin {

struct WrapperInfo;

// Told about an isolate's disposal; registered with its `PerIsolateData`.
class IsolateDisposeObserver {
 public:
  // The isolate is still usable here: drop its handles.
  virtual void OnIsolateWillDispose() {}
  // The isolate is gone: only native state may be touched.
  virtual void OnIsolateDisposed() {}

 protected:
  virtual ~IsolateDisposeObserver() = default;
};

// Binding state of one isolate: template caches and dispose observers. The
// isolate's creator owns it and deletes it before disposing the isolate.
// Lives on the isolate's thread.
class PerIsolateData {
 public:
  // Isolate data slot that holds the pointer; Node.js uses none of them.
  static constexpr uint32_t kEmbedderDataSlot = 0;

  // Neither pointer is owned; both must outlive this object.
  PerIsolateData(v8::Isolate* isolate, v8::ArrayBuffer::Allocator* allocator);
  ~PerIsolateData();
  PerIsolateData(const PerIsolateData&) = delete;
  PerIsolateData& operator=(const PerIsolateData&) = delete;

  // Null if no `PerIsolateData` was created for `isolate`.
  static PerIsolateData* From(v8::Isolate* isolate);

  v8::Isolate* isolate() { return isolate_; }
  v8::ArrayBuffer::Allocator* allocator() { return allocator_; }
  // The runner of the thread that created this object (the isolate's
  // thread); null when that thread had none. Safe from any thread.
  const scoped_refptr<base::SingleThreadTaskRunner>& task_runner() const {
    return task_runner_;
  }

  // Object templates keyed by the type tag of the class they wrap.
  void SetObjectTemplate(const WrapperInfo* info,
                         v8::Local<v8::ObjectTemplate> templ);
  v8::Local<v8::ObjectTemplate> GetObjectTemplate(const WrapperInfo* info);

  // Function templates keyed by the address of a static of the caller.
  void SetFunctionTemplate(const void* key,
                           v8::Local<v8::FunctionTemplate> templ);
  v8::Local<v8::FunctionTemplate> GetFunctionTemplate(const void* key);

  // `observer` is not owned; it must be removed before it goes.
  void AddDisposeObserver(IsolateDisposeObserver* observer);
  void RemoveDisposeObserver(IsolateDisposeObserver* observer);
  // Each is delivered once; the destructor delivers whichever is missing, so
  // no observer outlives this object unnotified.
  void NotifyIsolateWillDispose();
  void NotifyIsolateDisposed();

 private:
  v8::Isolate* const isolate_;
  v8::ArrayBuffer::Allocator* const allocator_;
  const scoped_refptr<base::SingleThreadTaskRunner> task_runner_;
  std::map<const WrapperInfo*, v8::Eternal<v8::ObjectTemplate>>
      object_templates_;
  std::map<const void*, v8::Eternal<v8::FunctionTemplate>> function_templates_;
  std::vector<IsolateDisposeObserver*> dispose_observers_;
  bool will_dispose_notified_ = false;
  bool disposed_notified_ = false;
};

}  // namespace gin

#endif  // PLATFORM_GIN_PER_ISOLATE_DATA_H_
