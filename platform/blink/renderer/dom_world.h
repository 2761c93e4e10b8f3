#ifndef PLATFORM_BLINK_RENDERER_DOM_WORLD_H_
#define PLATFORM_BLINK_RENDERER_DOM_WORLD_H_

#include <v8-container.h>
#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <memory>

#include "platform/base/functional/callback.h"

namespace blink {

class DocumentRealm;

// One world's view of the document realm: its own wrappers and interface
// objects (instantiated from the realm's templates in the world's context,
// so every function and prototype a world sees is the world's), and the
// one road values take between the world and the realm.
//
// World to realm: a wrapper gives its hidden object, the global its hidden
// window, a function a hidden callback (one per function and world, which
// calls it in its own world), anything else a copy made in the realm that
// remembers its original. Realm to world: an object of an interface gives
// this world's wrapper of it, a copy gives its original back only in the
// world that made it, a callback its function only in its own world (null
// elsewhere), plain objects and arrays copies.
//
// Lives on its isolate's thread, owned by the frame's world; its context
// holds a pointer to it in the engine's global-scope slot.
class DomWorld {
 public:
  // Reports an exception a listener of this world threw.
  using ExceptionSink = base::RepeatingCallback<void(v8::Local<v8::Context>,
                                                     v8::Local<v8::Value>)>;

  // `context` is the world's fresh context, made from the realm's global
  // template; `hidden_window` the document's window in the realm.
  DomWorld(std::shared_ptr<DocumentRealm> realm,
           v8::Local<v8::Context> context,
           v8::Local<v8::Object> hidden_window,
           ExceptionSink report);
  DomWorld(const DomWorld&) = delete;
  DomWorld& operator=(const DomWorld&) = delete;
  // Detaches the context from the world (its wrappers then throw).
  ~DomWorld();

  // The world of a window context; null for any other context.
  static DomWorld* From(v8::Local<v8::Context> context);

  v8::Isolate* isolate() const { return isolate_; }
  DocumentRealm* realm() const { return realm_.get(); }
  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }
  v8::Local<v8::Object> hidden_window() const {
    return hidden_window_.Get(isolate_);
  }

  // Puts the interface objects (Node, Event, ...) on the global, each made
  // on first read.
  void InstallInterfaces();

  // The roads described above; empty only when an exception is pending.
  v8::MaybeLocal<v8::Value> ToWorld(v8::Local<v8::Value> hidden, int depth = 0);
  v8::MaybeLocal<v8::Value> ToHidden(v8::Local<v8::Value> value, int depth = 0);
  // The hidden object behind this world's wrapper or global; empty for
  // anything else.
  v8::Local<v8::Object> HiddenOf(v8::Local<v8::Value> value);
  // This world's wrapper of the hidden object of interface `index`.
  v8::Local<v8::Object> Wrap(v8::Local<v8::Object> hidden, int index);

  // Throws in this world what the realm threw: an error of the same name
  // and message, made here.
  void ThrowFromRealm(v8::Local<v8::Value> exception);

  // Reports `exception`, thrown by this world's script outside any caller.
  void Report(v8::Local<v8::Value> exception);

  // Callbacks of the interface templates and hidden callbacks.
  static void InvokeMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void InvokeGetter(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void InvokeSetter(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void InvokeAccessor(const v8::FunctionCallbackInfo<v8::Value>& info,
                             bool setter);
  static void Construct(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Iterate(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void NamedGet(v8::Local<v8::Name> name,
                       const v8::PropertyCallbackInfo<v8::Value>& info);
  static void NamedSet(v8::Local<v8::Name> name,
                       v8::Local<v8::Value> value,
                       const v8::PropertyCallbackInfo<v8::Value>& info);
  // A data map's names, as its own enumerable properties.
  static void NamedQuery(v8::Local<v8::Name> name,
                         const v8::PropertyCallbackInfo<v8::Integer>& info);
  static void NamedDelete(v8::Local<v8::Name> name,
                          const v8::PropertyCallbackInfo<v8::Boolean>& info);
  static void NamedEnumerate(const v8::PropertyCallbackInfo<v8::Array>& info);
  static void IndexedGet(uint32_t index,
                         const v8::PropertyCallbackInfo<v8::Value>& info);
  static void HiddenCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void CallLifecycle(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void InterfaceObject(v8::Local<v8::Name> name,
                              const v8::PropertyCallbackInfo<v8::Value>& info);

 private:
  // Makes `element_class` (this world's, given to customElements.define)
  // the realm's class of its elements; false with a TypeError thrown when
  // it does not derive from HTMLElement.
  bool PrepareCustomElement(v8::Local<v8::Function> element_class);
  // `new` of a world's custom element class reaching HTMLElement's
  // constructor: the element made (or upgraded) for it.
  void ConstructCustomElement(const v8::FunctionCallbackInfo<v8::Value>& info);

  // The hidden callback that calls `function` (this world's) from the
  // realm; one per function.
  v8::Local<v8::Function> CallbackFor(v8::Local<v8::Function> function);
  v8::Local<v8::Value> CopyToWorld(v8::Local<v8::Object> hidden, int depth);
  // ToHidden's copying, with the copies made so far in this carry (by
  // original): an object reached twice, or through a cycle, is copied once.
  v8::MaybeLocal<v8::Value> ToHidden(v8::Local<v8::Value> value,
                                     int depth,
                                     v8::Local<v8::Map> copies);
  // The realm's copy of a listener object (one with a callable
  // `handleEvent`), the same copy each time; null for another object.
  v8::MaybeLocal<v8::Value> ListenerCopyOf(v8::Local<v8::Object> object);

  v8::Isolate* const isolate_;
  const std::shared_ptr<DocumentRealm> realm_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Object> hidden_window_;
  // This world's key on hidden objects: their wrapper here; and on this
  // world's functions: their hidden callback.
  v8::Global<v8::Private> key_;
  ExceptionSink report_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_DOM_WORLD_H_
