#ifndef SRC_BRIDGE_WRAPPED_OBJECT_BASE_H_
#define SRC_BRIDGE_WRAPPED_OBJECT_BASE_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-weak-callback-info.h>

#include "platform/gin/object_template_builder.h"
#include "platform/gin/wrapper_info.h"

namespace vireo {

// Base of native objects that script sees through exactly one wrapper, made
// on demand. The wrapper keeps the class's type tag in internal field 0 and
// the object in field 1; it is held weakly, and once it is collected the
// object is deleted (unless exit clean-up has begun). Native code may also
// delete the object first: the wrapper then reads as destroyed and its
// methods refuse to run. Each derived class has a
// `static gin::WrapperInfo kWrapperInfo;` as its type tag.
// Lives on the isolate's thread.
class WrappedObjectBase {
 public:
  WrappedObjectBase(const WrappedObjectBase&) = delete;
  WrappedObjectBase& operator=(const WrappedObjectBase&) = delete;
  // Clears the wrapper's native-pointer field, so the wrapper reads as
  // destroyed instead of pointing at freed memory.
  virtual ~WrappedObjectBase();

  // The wrapper, made on first use from the template cached per isolate and
  // tag. Empty once the wrapper was collected, or when it cannot be made:
  // then this object has been deleted, and the caller must not touch it.
  v8::Local<v8::Object> EnsureWrapper(v8::Isolate* isolate,
                                      const gin::WrapperInfo* info);

  // Keeps the wrapper from deleting this object when it is collected.
  void ClearWrapperWeakness();

  // The wrapper's methods and properties; the default has none.
  virtual gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate);
  // The class's fixed type name (also in its receiver errors).
  virtual const char* GetTypeName() = 0;

 protected:
  WrappedObjectBase();

 private:
  // What the collector's callbacks reach the object through. Between their
  // two passes the object may be deleted natively; it then clears `object`,
  // so the second pass deletes nothing (nor whatever took its address).
  struct WeakLink {
    WrappedObjectBase* object;
  };

  static void FirstWeakCallback(const v8::WeakCallbackInfo<WeakLink>& data);
  static void SecondWeakCallback(const v8::WeakCallbackInfo<WeakLink>& data);

  bool destroyed_ = false;
  v8::Isolate* isolate_ = nullptr;  // Of the wrapper; set with it.
  v8::Global<v8::Object> wrapper_;
  // Owned while the wrapper lives; once its first pass ran, the second pass
  // owns it.
  WeakLink* weak_link_ = nullptr;
};

// The object behind `value` when it is a wrapper of the class tagged `info`
// whose object still exists; null otherwise. Never throws.
WrappedObjectBase* UnwrapWrappedObject(v8::Isolate* isolate,
                                       v8::Local<v8::Value> value,
                                       const gin::WrapperInfo* info);

// True for an object with exactly two internal fields, field 0 being `info`.
bool IsWrappedObjectOfType(v8::Local<v8::Value> value,
                           const gin::WrapperInfo* info);

// True when `object` has no internal field, its field 0 is null, or it is a
// two-field wrapper whose native-pointer field was cleared.
bool IsWrappedObjectDestroyed(v8::Local<v8::Object> object);

}  // namespace vireo

#endif  // SRC_BRIDGE_WRAPPED_OBJECT_BASE_H_
