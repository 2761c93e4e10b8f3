/*
 * Hangs the binding layer's state on an isolate through one of its data slots, so that `From` can
 * find it from the isolate alone. Templates are cached in eternal handles, which last as long as
 * the isolate. Disposal is told in two phases, each guarded by its own flag: the owner may
 * announce a phase early, and the destructor then delivers only what is still due.
 */
#include "platform/gin/per_isolate_data.h"

#include <algorithm>

#include "platform/base/check.h"

namespace gin {

namespace {

scoped_refptr<base::SingleThreadTaskRunner> CurrentRunnerOrNull() {
  if (!base::SingleThreadTaskRunner::HasCurrentDefault()) {
    return nullptr;
  }
  return base::SingleThreadTaskRunner::GetCurrentDefault();
}

}  // namespace

PerIsolateData::PerIsolateData(v8::Isolate* isolate,
                               v8::ArrayBuffer::Allocator* allocator)
    : isolate_(isolate),
      allocator_(allocator),
      task_runner_(CurrentRunnerOrNull()) {
  CHECK(isolate_);
  // An isolate carries one such object at a time; a second would hide the first from `From`.
  CHECK(!isolate_->GetData(kEmbedderDataSlot));
  isolate_->SetData(kEmbedderDataSlot, this);
}

PerIsolateData::~PerIsolateData() {
  NotifyIsolateWillDispose();
  NotifyIsolateDisposed();
  // Cleared last, so observers told above can still reach this object through `From`.
  isolate_->SetData(kEmbedderDataSlot, nullptr);
}

// static
PerIsolateData* PerIsolateData::From(v8::Isolate* isolate) {
  if (!isolate) {
    return nullptr;
  }
  return static_cast<PerIsolateData*>(isolate->GetData(kEmbedderDataSlot));
}

void PerIsolateData::SetObjectTemplate(const WrapperInfo* info,
                                       v8::Local<v8::ObjectTemplate> templ) {
  object_templates_[info] = v8::Eternal<v8::ObjectTemplate>(isolate_, templ);
}

v8::Local<v8::ObjectTemplate> PerIsolateData::GetObjectTemplate(
    const WrapperInfo* info) {
  auto it = object_templates_.find(info);
  // An unknown key gives an empty handle, which the caller must test before use.
  if (it == object_templates_.end()) {
    return {};
  }
  return it->second.Get(isolate_);
}

void PerIsolateData::SetFunctionTemplate(
    const void* key,
    v8::Local<v8::FunctionTemplate> templ) {
  function_templates_[key] = v8::Eternal<v8::FunctionTemplate>(isolate_, templ);
}

v8::Local<v8::FunctionTemplate> PerIsolateData::GetFunctionTemplate(
    const void* key) {
  auto it = function_templates_.find(key);
  if (it == function_templates_.end()) {
    return {};
  }
  return it->second.Get(isolate_);
}

void PerIsolateData::AddDisposeObserver(IsolateDisposeObserver* observer) {
  CHECK(observer);
  dispose_observers_.push_back(observer);
}

void PerIsolateData::RemoveDisposeObserver(IsolateDisposeObserver* observer) {
  // Takes off the first match only, so an observer added twice must be removed twice; an unknown
  // one is ignored.
  auto it =
      std::find(dispose_observers_.begin(), dispose_observers_.end(), observer);
  if (it != dispose_observers_.end()) {
    dispose_observers_.erase(it);
  }
}

void PerIsolateData::NotifyIsolateWillDispose() {
  if (will_dispose_notified_) {
    return;
  }
  // Set before the calls, so an observer that triggers this again does not start a second round.
  will_dispose_notified_ = true;
  // An observer may remove others while it runs: call only those still here.
  const std::vector<IsolateDisposeObserver*> snapshot = dispose_observers_;
  for (IsolateDisposeObserver* observer : snapshot) {
    // An observer added during the round is not in the snapshot and misses this phase, but still
    // gets the next one.
    if (std::find(dispose_observers_.begin(), dispose_observers_.end(),
                  observer) != dispose_observers_.end()) {
      observer->OnIsolateWillDispose();
    }
  }
}

void PerIsolateData::NotifyIsolateDisposed() {
  if (disposed_notified_) {
    return;
  }
  disposed_notified_ = true;
  // Observers usually delete themselves here; each is taken off first.
  while (!dispose_observers_.empty()) {
    // The latest added goes first. The list is read afresh each turn, so observers may add or
    // remove others meanwhile.
    IsolateDisposeObserver* observer = dispose_observers_.back();
    dispose_observers_.pop_back();
    observer->OnIsolateDisposed();
  }
}

}  // namespace gin
