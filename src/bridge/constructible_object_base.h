#ifndef SRC_BRIDGE_CONSTRUCTIBLE_OBJECT_BASE_H_
#define SRC_BRIDGE_CONSTRUCTIBLE_OBJECT_BASE_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>
#include <v8-weak-callback-info.h>

namespace gin {
class Arguments;
}

namespace vireo {

// Base of native objects made for a script's constructor call (windows,
// views). The receiver of that call becomes the wrapper: one internal field
// holding the object, cleared when the object is destroyed. The wrapper is
// held weakly; its collection deletes the object unless exit clean-up has
// begun. Lives on the isolate's thread.
class ConstructibleObjectBase {
 public:
  ConstructibleObjectBase(const ConstructibleObjectBase&) = delete;
  ConstructibleObjectBase& operator=(const ConstructibleObjectBase&) = delete;
  // Clears the wrapper's field, so its methods see a destroyed receiver.
  virtual ~ConstructibleObjectBase();

  // Binds to the constructor call's receiver (for an accessor, the holder).
  void BindToConstructorReceiver(gin::Arguments* args);

  // Binds once (a second bind stops the process), then calls the wrapper's
  // initialiser if it has one; an exception it throws stays pending.
  virtual void BindToWrapper(v8::Isolate* isolate,
                             v8::Local<v8::Object> wrapper);

  // Empty while unbound.
  v8::Local<v8::Object> CurrentWrapper() const;

 protected:
  ConstructibleObjectBase();

 private:
  static void FirstWeakCallback(
      const v8::WeakCallbackInfo<ConstructibleObjectBase>& data);
  static void SecondWeakCallback(
      const v8::WeakCallbackInfo<ConstructibleObjectBase>& data);

  v8::Global<v8::Object> wrapper_;
  v8::Isolate* isolate_ = nullptr;  // Set by the bind.
};

// The object behind a one-field wrapper; null when `value` is none or its
// object was destroyed. Never throws.
ConstructibleObjectBase* UnwrapConstructibleObject(v8::Isolate* isolate,
                                                   v8::Local<v8::Value> value);

// Adds the destroy and is-destroyed methods to the prototype template of a
// constructible class.
void InstallDestroyMethods(v8::Isolate* isolate,
                           v8::Local<v8::FunctionTemplate> templ);

}  // namespace vireo

#endif  // SRC_BRIDGE_CONSTRUCTIBLE_OBJECT_BASE_H_
