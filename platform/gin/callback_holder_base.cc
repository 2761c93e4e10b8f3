/*
 * Ties a native holder's life to a weak V8 external. The holder ends either by garbage collection
 * or by isolate disposal, and both routes reset the external first and delete the holder in a
 * later step. Deleting it also destroys its observer member, which unregisters itself.
 */
#include "platform/gin/callback_holder_base.h"

#include "platform/base/check.h"

namespace gin {

CallbackHolderBase::DisposeObserver::DisposeObserver(
    PerIsolateData* per_isolate_data,
    CallbackHolderBase* holder)
    : per_isolate_data_(per_isolate_data), holder_(holder) {
  CHECK(per_isolate_data_);
  per_isolate_data_->AddDisposeObserver(this);
}

CallbackHolderBase::DisposeObserver::~DisposeObserver() {
  per_isolate_data_->RemoveDisposeObserver(this);
}

void CallbackHolderBase::DisposeObserver::OnIsolateWillDispose() {
  CHECK(holder_);
  holder_->external_.Reset();
}

void CallbackHolderBase::DisposeObserver::OnIsolateDisposed() {
  CHECK(holder_);
  // Destroys this observer too, as it is a member of the holder, so nothing here may touch `this`
  // afterwards.
  delete holder_;
}

CallbackHolderBase::CallbackHolderBase(v8::Isolate* isolate)
    : external_(isolate, v8::External::New(isolate, this)),
      dispose_observer_(PerIsolateData::From(isolate), this) {
  external_.SetWeak(this, &FirstWeakCallback, v8::WeakCallbackType::kParameter);
}

CallbackHolderBase::~CallbackHolderBase() {
  external_.Reset();
}

v8::Local<v8::External> CallbackHolderBase::GetHandle(v8::Isolate* isolate) {
  return v8::Local<v8::External>::New(isolate, external_);
}

// static
void CallbackHolderBase::FirstWeakCallback(
    const v8::WeakCallbackInfo<CallbackHolderBase>& data) {
  // V8 requires the first pass to reset the handle and allows no other V8 calls in it, so the
  // deletion, which runs derived destructors, waits for the second pass.
  data.GetParameter()->external_.Reset();
  data.SetSecondPassCallback(&SecondWeakCallback);
}

// static
void CallbackHolderBase::SecondWeakCallback(
    const v8::WeakCallbackInfo<CallbackHolderBase>& data) {
  delete data.GetParameter();
}

}  // namespace gin
