/*
 * Ties a native object to its script wrapper and decides which side frees it. EnsureWrapper builds
 * the wrapper, stores the type tag and the object pointer in its internal fields and arms a weak
 * handle; after that either the collector's two callbacks or the destructor takes the link apart.
 * Both sides share the small WeakLink, whose `object` is cleared when the native side goes first.
 * The free functions read the same two fields to tell which class a script value belongs to and
 * whether its object still exists.
 */
#include "src/bridge/wrapped_object_base.h"

#include <v8-context.h>
#include <v8-template.h>

#include "platform/base/check.h"
#include "platform/gin/per_isolate_data.h"
#include "platform/gin/teardown_state.h"

namespace vireo {

WrappedObjectBase::WrappedObjectBase() = default;

WrappedObjectBase::~WrappedObjectBase() {
  if (wrapper_.IsEmpty()) {
    // Collected, and the second pass is still to come: it finds no object.
    // Once teardown began that pass frees nothing, and the link goes here.
    if (weak_link_ && gin::IsInTeardownState()) {
      delete weak_link_;
    } else if (weak_link_) {
      weak_link_->object = nullptr;
    }
    return;
  }
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper = wrapper_.Get(isolate_);
  wrapper->SetAlignedPointerInInternalField(gin::kEncodedValueIndex, nullptr);
  // The weak handle is disarmed before the link is deleted, because the link is the parameter its
  // callback would receive.
  wrapper_.ClearWeak();
  wrapper_.Reset();
  delete weak_link_;
}

v8::Local<v8::Object> WrappedObjectBase::EnsureWrapper(
    v8::Isolate* isolate,
    const gin::WrapperInfo* info) {
  if (!wrapper_.IsEmpty()) {
    return v8::Local<v8::Object>::New(isolate, wrapper_);
  }
  // The first weak pass sets this flag and empties the handle. Without the test, a call between
  // the two passes would make a new wrapper for an object that is about to be deleted.
  if (destroyed_) {
    return {};
  }
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data);
  v8::Local<v8::ObjectTemplate> templ = data->GetObjectTemplate(info);
  if (templ.IsEmpty()) {
    templ = MakeTemplateBuilder(isolate).Build();
    CHECK(!templ.IsEmpty());
    data->SetObjectTemplate(info, templ);
  }
  CHECK_EQ(templ->InternalFieldCount(), gin::kNumberOfInternalFields);
  v8::Local<v8::Object> wrapper;
  if (!templ->NewInstance(isolate->GetCurrentContext()).ToLocal(&wrapper)) {
    delete this;
    return {};
  }
  int indices[] = {gin::kWrapperInfoIndex, gin::kEncodedValueIndex};
  void* values[] = {const_cast<gin::WrapperInfo*>(info), this};
  wrapper->SetAlignedPointerInInternalFields(2, indices, values);
  isolate_ = isolate;
  wrapper_.Reset(isolate, wrapper);
  weak_link_ = new WeakLink{this};
  wrapper_.SetWeak(weak_link_, &FirstWeakCallback,
                   v8::WeakCallbackType::kParameter);
  return wrapper;
}

void WrappedObjectBase::ClearWrapperWeakness() {
  if (!wrapper_.IsEmpty()) {
    wrapper_.ClearWeak();
  }
}

gin::ObjectTemplateBuilder WrappedObjectBase::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  return gin::ObjectTemplateBuilder(isolate, GetTypeName());
}

// static
void WrappedObjectBase::FirstWeakCallback(
    const v8::WeakCallbackInfo<WeakLink>& data) {
  WrappedObjectBase* object = data.GetParameter()->object;
  if (!object) {
    return;
  }
  object->destroyed_ = true;
  // V8 wants the handle reset in the first pass and allows hardly any other call there, so the
  // deletion waits for the second pass.
  object->wrapper_.Reset();
  data.SetSecondPassCallback(&SecondWeakCallback);
}

// static
void WrappedObjectBase::SecondWeakCallback(
    const v8::WeakCallbackInfo<WeakLink>& data) {
  if (gin::IsInTeardownState()) {
    // Exit clean-up owns the object, and with it the link.
    return;
  }
  WeakLink* link = data.GetParameter();
  WrappedObjectBase* object = link->object;
  if (object) {
    // Detached before the link is deleted: the destructor run below finds an empty `wrapper_` and
    // would otherwise write to the freed link.
    object->weak_link_ = nullptr;
  }
  delete link;
  delete object;
}

WrappedObjectBase* UnwrapWrappedObject(v8::Isolate*,
                                       v8::Local<v8::Value> value,
                                       const gin::WrapperInfo* info) {
  if (value.IsEmpty() || !value->IsObject()) {
    return nullptr;
  }
  v8::Local<v8::Object> object = value.As<v8::Object>();
  gin::WrapperInfo* tag = gin::WrapperInfo::From(object);
  if (!tag || tag != info) {
    return nullptr;
  }
  return static_cast<WrappedObjectBase*>(
      object->GetAlignedPointerFromInternalField(gin::kEncodedValueIndex));
}

bool IsWrappedObjectOfType(v8::Local<v8::Value> value,
                           const gin::WrapperInfo* info) {
  if (value.IsEmpty() || !value->IsObject()) {
    return false;
  }
  gin::WrapperInfo* tag = gin::WrapperInfo::From(value.As<v8::Object>());
  return tag && tag == info;
}

bool IsWrappedObjectDestroyed(v8::Local<v8::Object> object) {
  const int fields = object->InternalFieldCount();
  if (fields == 0 || !object->GetAlignedPointerFromInternalField(0)) {
    return true;
  }
  return fields == gin::kNumberOfInternalFields &&
         !object->GetAlignedPointerFromInternalField(gin::kEncodedValueIndex);
}

}  // namespace vireo
