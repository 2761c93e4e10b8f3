/*
 * Keeps script values alive from native code. `SharedJsFunction` shares one heap `Record` through
 * an atomic count: `Create` makes it, copies call `Acquire`, destruction and assignment call
 * `Release`, and moves hand the reference over without a new one. The last `Release` sends the
 * record to its owner thread's task runner when it runs elsewhere. `IsolateBoundHandle` has no
 * shared record; each copy makes its own V8 handle.
 */
#include "src/bridge/shared_js_function.h"

#include <limits>
#include <memory>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/location.h"
#include "src/bridge/process_type_flags.h"

namespace vireo {

// static
SharedJsFunction SharedJsFunction::Create(v8::Isolate* isolate,
                                          v8::Local<v8::Function> function) {
  auto* record = new Record();
  if (!function.IsEmpty()) {
    record->function.Reset(isolate, function);
  }
  if (base::SingleThreadTaskRunner::HasCurrentDefault()) {
    record->owner_runner = base::SingleThreadTaskRunner::GetCurrentDefault();
  }
  SharedJsFunction handle;
  // The record starts at count 0; this is the handle's own reference.
  Acquire(record);
  handle.record_ = record;
  return handle;
}

SharedJsFunction::SharedJsFunction(const SharedJsFunction& other)
    : record_(other.record_) {
  if (record_) {
    Acquire(record_);
  }
}

SharedJsFunction& SharedJsFunction::operator=(const SharedJsFunction& other) {
  // Acquiring first keeps self-assignment alive: a count of 1 goes to 2 and back to 1, where
  // releasing first would delete the record still in use.
  if (other.record_) {
    Acquire(other.record_);
  }
  Record* old = std::exchange(record_, other.record_);
  if (old) {
    Release(old);
  }
  return *this;
}

SharedJsFunction::SharedJsFunction(SharedJsFunction&& other) noexcept
    : record_(std::exchange(other.record_, nullptr)) {}

SharedJsFunction& SharedJsFunction::operator=(
    SharedJsFunction&& other) noexcept {
  if (this != &other) {
    Record* old = std::exchange(record_, std::exchange(other.record_, nullptr));
    if (old) {
      Release(old);
    }
  }
  return *this;
}

SharedJsFunction::~SharedJsFunction() {
  if (record_) {
    Release(std::exchange(record_, nullptr));
  }
}

bool SharedJsFunction::HasFunction() const {
  return record_ && !record_->function.IsEmpty();
}

v8::Local<v8::Function> SharedJsFunction::LocalFunction(
    v8::Isolate* isolate) const {
  if (!HasFunction()) {
    return {};
  }
  // Opens no handle scope, so the caller must have one.
  return record_->function.Get(isolate);
}

// static
void SharedJsFunction::Acquire(Record* record) {
  const int32_t previous = record->count.fetch_add(1);
  CHECK_NE(previous, std::numeric_limits<int32_t>::max());
}

// static
void SharedJsFunction::Release(Record* record) {
  // `fetch_sub` returns the old count: with two copies the first release sees 2 and leaves, the
  // second sees 1 and disposes.
  if (record->count.fetch_sub(1) != 1) {
    return;
  }
  // The handle belongs to the isolate's thread: dispose it there.
  if (record->owner_runner && !record->owner_runner->BelongsToCurrentThread()) {
    // A reference of its own, because the owner thread may delete the record, and its
    // `owner_runner`, before `DeleteSoon` returns.
    scoped_refptr<base::SingleThreadTaskRunner> runner = record->owner_runner;
    runner->DeleteSoon(FROM_HERE, std::unique_ptr<Record>(record));
    return;
  }
  delete record;
}

IsolateBoundHandle::IsolateBoundHandle(v8::Isolate* isolate,
                                       v8::Local<v8::Value> value)
    : isolate_(isolate) {
  if (!value.IsEmpty()) {
    value_.Reset(isolate, value);
  }
}

IsolateBoundHandle::IsolateBoundHandle(const IsolateBoundHandle& other)
    : isolate_(other.isolate_) {
  if (!other.value_.IsEmpty()) {
    // A `v8::Global` cannot be copied, so the value passes through a Local, which this scope
    // holds.
    v8::HandleScope scope(isolate_);
    value_.Reset(isolate_, other.value_.Get(isolate_));
  }
}

IsolateBoundHandle& IsolateBoundHandle::operator=(
    const IsolateBoundHandle& other) {
  // Without this, the `Reset` below would empty the source before it is read.
  if (this == &other) {
    return *this;
  }
  isolate_ = other.isolate_;
  value_.Reset();
  if (!other.value_.IsEmpty()) {
    v8::HandleScope scope(isolate_);
    value_.Reset(isolate_, other.value_.Get(isolate_));
  }
  return *this;
}

IsolateBoundHandle::~IsolateBoundHandle() {
  value_.Reset();
  isolate_ = nullptr;
}

v8::Local<v8::Value> IsolateBoundHandle::Get() const {
  if (value_.IsEmpty()) {
    return {};
  }
  return value_.Get(isolate_);
}

}  // namespace vireo
