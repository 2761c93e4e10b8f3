/*
 * Ties a native object to its script wrapper through two links: internal field 0 of the wrapper
 * points at the object, and the object keeps a weak handle to the wrapper. Either side can end
 * first. Deleting the object clears the field, so later unwrapping gives null; collecting the
 * wrapper resets the handle and then deletes the object in a second pass. Binding sets up both
 * links before it calls the script initialiser.
 */
#include "src/bridge/constructible_object_base.h"

#include <v8-context.h>
#include <v8-function.h>

#include "platform/base/check.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/per_isolate_data.h"
#include "platform/gin/teardown_state.h"
#include "src/bridge/binding_names.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

namespace {

constexpr int kNativePointerIndex = 0;

// Keys of the per-isolate cache.
const char kDestroyTemplateKey = 'd';
// The address of a key identifies its template, so each needs its own variable; the character in
// it is never read here.
const char kIsDestroyedTemplateKey = 'i';

void DestroyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> receiver = info.This();
  // Only one-field wrappers hold a constructible object in field 0; any
  // other receiver, such as a two-field wrapper, is left alone.
  if (receiver->InternalFieldCount() != 1) {
    return;
  }
  auto* object = static_cast<ConstructibleObjectBase*>(
      receiver->GetAlignedPointerFromInternalField(kNativePointerIndex));
  if (!object) {
    return;
  }
  delete object;
  // The base destructor clears this field too while its handle is set. Either way the field ends
  // up null, and a second destroy call returns at the check above.
  receiver->SetAlignedPointerInInternalField(kNativePointerIndex, nullptr);
}

void IsDestroyedMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(IsWrappedObjectDestroyed(info.This()));
}

v8::Local<v8::FunctionTemplate> GetMethodTemplate(
    v8::Isolate* isolate,
    const void* key,
    v8::FunctionCallback callback) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data);
  // One template is kept per isolate and key, so the classes that install these methods share it.
  v8::Local<v8::FunctionTemplate> templ = data->GetFunctionTemplate(key);
  if (templ.IsEmpty()) {
    templ = v8::FunctionTemplate::New(isolate, callback);
    templ->RemovePrototype();
    data->SetFunctionTemplate(key, templ);
  }
  return templ;
}

}  // namespace

ConstructibleObjectBase::ConstructibleObjectBase() = default;

ConstructibleObjectBase::~ConstructibleObjectBase() {
  if (!wrapper_.IsEmpty()) {
    // Native code may delete the object with no handle scope open, and the next line creates a
    // local handle.
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Object> wrapper = wrapper_.Get(isolate_);
    wrapper->SetAlignedPointerInInternalField(kNativePointerIndex, nullptr);
    wrapper_.ClearWeak();
    wrapper_.Reset();
  }
  isolate_ = nullptr;
}

void ConstructibleObjectBase::BindToConstructorReceiver(gin::Arguments* args) {
  v8::Local<v8::Value> receiver = args->GetThisValue();
  if (args->is_for_property()) {
    receiver = args->GetHolderObject();
  }
  // Stays empty for a receiver that is no object, which then stops the process at the check in
  // BindToWrapper.
  v8::Local<v8::Object> object;
  if (receiver->IsObject()) {
    object = receiver.As<v8::Object>();
  }
  BindToWrapper(args->isolate(), object);
}

void ConstructibleObjectBase::BindToWrapper(v8::Isolate* isolate,
                                            v8::Local<v8::Object> wrapper) {
  CHECK(wrapper_.IsEmpty()) << "a constructible object is bound once";
  CHECK(!wrapper.IsEmpty());
  CHECK_GE(wrapper->InternalFieldCount(), 1);
  isolate_ = isolate;
  wrapper->SetAlignedPointerInInternalField(kNativePointerIndex, this);
  wrapper_.Reset(isolate, wrapper);
  // With kInternalFields V8 hands the callback the wrapper's field values, which FirstWeakCallback
  // compares with its parameter.
  wrapper_.SetWeak(this, &FirstWeakCallback,
                   v8::WeakCallbackType::kInternalFields);

  // Both links are set by now, so the initialiser can already use the wrapper's native methods. It
  // may even destroy the object, so no member may be touched after the call.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> name = gin::StringToSymbol(isolate, kInitializerName);
  v8::Local<v8::Value> initializer;
  if (!wrapper->Has(context, name).FromMaybe(false) ||
      !wrapper->Get(context, name).ToLocal(&initializer) ||
      !initializer->IsFunction()) {
    return;
  }
  // The result is of no use; an exception stays pending for the caller.
  v8::MaybeLocal<v8::Value> ignored =
      initializer.As<v8::Function>()->Call(context, wrapper, 0, nullptr);
  (void)ignored;
}

v8::Local<v8::Object> ConstructibleObjectBase::CurrentWrapper() const {
  if (wrapper_.IsEmpty()) {
    return {};
  }
  return wrapper_.Get(isolate_);
}

// static
void ConstructibleObjectBase::FirstWeakCallback(
    const v8::WeakCallbackInfo<ConstructibleObjectBase>& data) {
  ConstructibleObjectBase* object = data.GetParameter();
  if (!object || object != data.GetInternalField(kNativePointerIndex)) {
    return;
  }
  // V8 requires the first pass to reset the handle and forbids other V8 calls in it, so deletion
  // waits for the second pass. The empty handle also makes the destructor skip the wrapper, which
  // is gone by then.
  object->wrapper_.Reset();
  data.SetSecondPassCallback(&SecondWeakCallback);
}

// static
void ConstructibleObjectBase::SecondWeakCallback(
    const v8::WeakCallbackInfo<ConstructibleObjectBase>& data) {
  if (gin::IsInTeardownState()) {
    return;
  }
  delete data.GetParameter();
}

ConstructibleObjectBase* UnwrapConstructibleObject(v8::Isolate*,
                                                   v8::Local<v8::Value> value) {
  if (value.IsEmpty() || !value->IsObject()) {
    return nullptr;
  }
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // Nothing but the field count is checked before the cast. A plain script object has 0 fields and
  // gives null.
  if (object->InternalFieldCount() != 1) {
    return nullptr;
  }
  return static_cast<ConstructibleObjectBase*>(
      object->GetAlignedPointerFromInternalField(kNativePointerIndex));
}

void InstallDestroyMethods(v8::Isolate* isolate,
                           v8::Local<v8::FunctionTemplate> templ) {
  v8::Local<v8::ObjectTemplate> prototype = templ->PrototypeTemplate();
  prototype->Set(
      gin::StringToSymbol(isolate, kDestroyMethodName),
      GetMethodTemplate(isolate, &kDestroyTemplateKey, &DestroyMethod));
  prototype->Set(
      gin::StringToSymbol(isolate, kIsDestroyedMethodName),
      GetMethodTemplate(isolate, &kIsDestroyedTemplateKey, &IsDestroyedMethod));
}

}  // namespace vireo
