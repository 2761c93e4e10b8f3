#include "platform/gin/isolate_holder.h"

#include <node.h>
#include <unistd.h>

#include <utility>

#include "platform/base/check.h"
#include "platform/gin/per_isolate_data.h"

namespace gin {
namespace {

uint64_t PhysicalMemoryBytes() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) {
    return 0;
  }
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}

}  // namespace

// static
v8::Isolate::CreateParams IsolateHolder::DefaultCreateParams() {
  v8::Isolate::CreateParams params;
  // Heap limits scaled to the machine, as the engine sizes its isolates.
  params.constraints.ConfigureDefaults(PhysicalMemoryBytes(), 0);
  return params;
}

IsolateHolder::IsolateHolder(
    scoped_refptr<base::SingleThreadTaskRunner> task_runner,
    AccessMode access_mode,
    IsolateType isolate_type,
    const v8::Isolate::CreateParams& params,
    v8::Isolate* isolate,
    node::MultiIsolatePlatform* platform)
    : task_runner_(std::move(task_runner)),
      access_mode_(access_mode),
      isolate_type_(isolate_type),
      isolate_(isolate),
      platform_(platform) {
  CHECK(isolate_);
  CHECK(platform_);
  CHECK(params.array_buffer_allocator);
  v8::Isolate::Initialize(isolate_, params);
  per_isolate_data_ =
      std::make_unique<PerIsolateData>(isolate_, params.array_buffer_allocator);
}

IsolateHolder::~IsolateHolder() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  per_isolate_data_->NotifyIsolateWillDispose();
  // Its destructor still clears its slot in the isolate.
  per_isolate_data_.reset();
  // Node's platform drops the isolate's tasks here, right before disposal,
  // as its embedding interface asks.
  platform_->UnregisterIsolate(isolate_);
  isolate_->Dispose();
}

}  // namespace gin
