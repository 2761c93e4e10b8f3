/*
 * Script contexts (worlds) work here on objects that live in a separate context, the realm, and
 * calls, property accesses and values are carried between the two. A wrapper keeps its hidden
 * object in internal field 0 and the realm's tag in field 1, while the hidden object keeps that
 * wrapper under the world's private key, so identity holds both ways. Calls from script find their
 * world through the context, check the receiver, convert arguments with ToHidden, run in the realm
 * and return through ToWorld. Calls from the realm come in through HiddenCallback and
 * CallLifecycle and convert the other way round. What the realm throws is caught while its context
 * is entered and raised again, by ThrowFromRealm, as a value of the world.
 */
#include "platform/blink/renderer/dom_world.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-promise.h>
#include <v8-template.h>
#include <v8-typed-array.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/blink/renderer/accessor_dispatch.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/execution_context.h"
#include "platform/blink/renderer/host_objects.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// Values nested deeper than this are not carried between a world and the
// realm (a cycle, mostly): they arrive as undefined.
constexpr int kMaxDepth = 64;

// The exception is left pending in the isolate, so a caller has to return to V8 without running
// more script.
void ThrowTypeError(v8::Isolate* isolate, std::string_view message) {
  isolate->ThrowException(
      v8::Exception::TypeError(gin::StringToV8(isolate, message)));
}

// The cast is unchecked: a callback that uses this must have been installed with an External
// holding a DocumentRealm::Member that is still alive.
DocumentRealm::Member* MemberOf(v8::Local<v8::Value> data) {
  return static_cast<DocumentRealm::Member*>(data.As<v8::External>()->Value());
}

// The world of the calling context: the context of the function or
// accessor being called, which is the world's own.
DomWorld* CallingWorld(v8::Isolate* isolate) {
  // Null here means that the context is not a window's or that its DomWorld has been destroyed,
  // since the destructor clears the slot. Script can keep functions longer than the world, so
  // callers have to handle it.
  DomWorld* world = DomWorld::From(isolate->GetCurrentContext());
  if (!world) {
    ThrowTypeError(isolate, "The document of this window is gone.");
  }
  return world;
}

// The world whose wrapper an interceptor's holder is. An interceptor runs
// in its caller's context, so a same-origin opener reading its popup's
// nodes would otherwise get wrappers of its own world for the popup's
// objects (`body.ownerDocument !== document` there), where accessors,
// which run in their own context, give the popup's.
DomWorld* HolderWorld(v8::Isolate* isolate, v8::Local<v8::Object> holder) {
  v8::Local<v8::Context> current = isolate->GetCurrentContext();
  v8::Local<v8::Context> home;
  // A home context without a living world falls through to the caller's world, which can itself be
  // null, so callers test the result.
  if (holder->GetCreationContext().ToLocal(&home) && home != current) {
    if (DomWorld* world = DomWorld::From(home)) {
      return world;
    }
  }
  return DomWorld::From(current);
}

// Calls `function` of the realm with `receiver` and `args` (all hidden) on
// behalf of `world`, answering the result in the world; rethrows there
// what the realm threw.
void CallHidden(DomWorld* world,
                v8::Local<v8::Function> function,
                v8::Local<v8::Value> receiver,
                std::vector<v8::Local<v8::Value>>& args,
                v8::ReturnValue<v8::Value> result) {
  v8::Isolate* isolate = world->isolate();
  v8::Local<v8::Context> realm = world->realm()->context();
  v8::Local<v8::Value> answer;
  v8::Local<v8::Value> thrown;
  {
    // The exception is taken out as a plain handle and converted after the realm's scope is left;
    // converting it inside would have this try-catch swallow the error meant for the world.
    v8::TryCatch try_catch(isolate);
    v8::Context::Scope realm_scope(realm);
    if (!function
             ->Call(realm, receiver, static_cast<int>(args.size()), args.data())
             .ToLocal(&answer)) {
      // Termination is not an error that script can see. It is passed on so that the stack keeps
      // unwinding, and is not turned into an exception of the world.
      if (try_catch.HasTerminated()) {
        try_catch.ReThrow();
        return;
      }
      thrown = try_catch.Exception();
    }
  }
  // Thrown once the try-catch is closed, so that it reaches the caller.
  if (!thrown.IsEmpty()) {
    world->ThrowFromRealm(thrown);
    return;
  }
  v8::Local<v8::Value> carried;
  // When the answer cannot be carried, no result is set and the call yields undefined, or whatever
  // exception the conversion left pending.
  if (world->ToWorld(answer).ToLocal(&carried)) {
    result.Set(carried);
  }
}

// Arguments are converted in order and the first failure stops the rest, leaving args partly
// filled, so a false answer means the caller must give up the call. Each argument is a conversion
// of its own: a plain object passed twice, as in f(a, a), reaches the realm as two separate
// copies.
bool HiddenArguments(DomWorld* world,
                     const v8::FunctionCallbackInfo<v8::Value>& info,
                     std::vector<v8::Local<v8::Value>>* args) {
  args->reserve(info.Length());
  for (int i = 0; i < info.Length(); ++i) {
    v8::Local<v8::Value> hidden;
    if (!world->ToHidden(info[i]).ToLocal(&hidden)) {
      return false;
    }
    args->push_back(hidden);
  }
  return true;
}

// The hidden object a member of interface `index` is called on, or empty
// (a TypeError thrown) when the receiver is not one of that interface.
v8::Local<v8::Object> Receiver(DomWorld* world,
                               v8::Local<v8::Value> receiver,
                               int index) {
  // HiddenOf also accepts the global object, which gives the hidden window. Derives then lets a
  // receiver of a derived interface use a member declared on its base.
  v8::Local<v8::Object> hidden = world->HiddenOf(receiver);
  if (hidden.IsEmpty() ||
      !world->realm()->Derives(world->realm()->InterfaceOf(hidden), index)) {
    ThrowTypeError(world->isolate(), "Illegal invocation");
    return {};
  }
  return hidden;
}

// Plain means a null prototype or the realm's own Object.prototype. An instance of a class, a map
// or an object of another context fails the comparison, and so does an object for which the lookup
// of Object fails.
bool IsPlainHidden(v8::Local<v8::Context> realm, v8::Local<v8::Object> object) {
  v8::Local<v8::Value> prototype = object->GetPrototype();
  if (prototype->IsNull()) {
    return true;
  }
  v8::Local<v8::Value> object_class;
  v8::Local<v8::Value> object_prototype;
  return realm->Global()
             ->Get(realm, gin::StringToV8(realm->GetIsolate(), "Object"))
             .ToLocal(&object_class) &&
         object_class->IsObject() &&
         object_class.As<v8::Object>()
             ->Get(realm, gin::StringToV8(realm->GetIsolate(), "prototype"))
             .ToLocal(&object_prototype) &&
         prototype == object_prototype;
}

// Settles a world's promise that follows a hidden one.
void SettleWorldPromise(const v8::FunctionCallbackInfo<v8::Value>& info,
                        bool fulfilled) {
  // The state object was filled by ToWorld with the world's resolver in field 0. The world is
  // found through the resolver's creation context and not through a stored pointer, because the
  // DomWorld may be destroyed before the hidden promise settles.
  v8::Local<v8::Object> state = info.Data().As<v8::Object>();
  auto resolver = state->GetInternalField(0).As<v8::Promise::Resolver>();
  v8::Local<v8::Context> home;
  if (!resolver->GetCreationContext().ToLocal(&home)) {
    return;
  }
  DomWorld* world = DomWorld::From(home);
  if (!world) {
    return;  // The world is gone: its promise stays pending.
  }
  v8::Context::Scope home_scope(home);
  v8::Local<v8::Value> value;
  // A value that cannot be carried leaves the world's promise pending as well.
  if (!world->ToWorld(info[0]).ToLocal(&value)) {
    return;
  }
  if (fulfilled) {
    resolver->Resolve(home, value).FromMaybe(false);
  } else {
    resolver->Reject(home, value).FromMaybe(false);
  }
}

void SettleFulfilled(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SettleWorldPromise(info, true);
}

void SettleRejected(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SettleWorldPromise(info, false);
}

}  // namespace

// The private key is created afresh for this world, so several worlds on one realm can each keep a
// wrapper of their own on the same hidden object. The context slot gets a raw pointer to this
// object, which is how From finds it; it has to stay at one address until the destructor clears
// the slot.
DomWorld::DomWorld(std::shared_ptr<DocumentRealm> realm,
                   v8::Local<v8::Context> context,
                   v8::Local<v8::Object> hidden_window,
                   ExceptionSink report)
    : isolate_(context->GetIsolate()),
      realm_(std::move(realm)),
      context_(isolate_, context),
      hidden_window_(isolate_, hidden_window),
      key_(isolate_, v8::Private::New(isolate_)),
      report_(std::move(report)) {
  context->SetAlignedPointerInEmbedderData(kGlobalScopeSlot, this);
  // The global object stands for the hidden window.
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> global = context->Global();
  // The prototype of the global proxy is the real global object behind it. HiddenOf knows the
  // proxy by comparison, but the object behind it can be recognised just by its internal fields,
  // so both are marked.
  v8::Local<v8::Value> real_global = global->GetPrototype();
  for (v8::Local<v8::Value> object : {global.As<v8::Value>(), real_global}) {
    // Writing an internal field that an object does not have is a fatal error in V8, so the count
    // is checked first.
    if (object->IsObject() &&
        object.As<v8::Object>()->InternalFieldCount() >= 2) {
      object.As<v8::Object>()->SetInternalField(0, hidden_window);
      object.As<v8::Object>()->SetAlignedPointerInInternalField(
          1, realm_->wrapper_tag());
    }
  }
}

// From gives null for this context afterwards. Functions and callbacks that outlive the world
// depend on that to stop before they touch a destroyed object.
DomWorld::~DomWorld() {
  v8::HandleScope handle_scope(isolate_);
  context()->SetAlignedPointerInEmbedderData(kGlobalScopeSlot, nullptr);
}

// static
DomWorld* DomWorld::From(v8::Local<v8::Context> context) {
  // The kind is checked before the slot is read, because the pointer is cast to DomWorld without a
  // check.
  if (ExecutionContextKindOf(context) != ExecutionContextKind::kWindow) {
    return nullptr;
  }
  return static_cast<DomWorld*>(
      context->GetAlignedPointerFromEmbedderData(kGlobalScopeSlot));
}

// Puts the interface names on the global as lazy, non-enumerable properties. The function for an
// interface is instantiated in InterfaceObject when its name is first read, and V8 then stores
// that value as an ordinary property, so a context does not pay for interfaces its script leaves
// alone.
void DomWorld::InstallInterfaces() {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> global = context->Global();
  const auto& interfaces = realm_->interfaces();
  for (size_t i = 0; i < interfaces.size(); ++i) {
    global
        ->SetLazyDataProperty(
            context, gin::StringToV8(isolate_, interfaces[i]->name),
            &DomWorld::InterfaceObject,
            v8::External::New(isolate_, interfaces[i]->constructor
                                            ? interfaces[i]->constructor.get()
                                            : nullptr),
            v8::DontEnum)
        .FromMaybe(false);
  }
}

// static
void DomWorld::InterfaceObject(
    v8::Local<v8::Name> name,
    const v8::PropertyCallbackInfo<v8::Value>& info) {
  // Runs on the first read of an interface name. The name alone identifies the interface, which is
  // then looked up again in the realm's list.
  v8::Isolate* isolate = info.GetIsolate();
  // The window's own interface, also when a same-origin opener or parent
  // reads it first (which would otherwise leave its own there for good).
  DomWorld* world = HolderWorld(isolate, info.Holder());
  if (!world) {
    ThrowTypeError(isolate, "The document of this window is gone.");
    return;
  }
  v8::String::Utf8Value text(isolate, name);
  const auto& interfaces = world->realm()->interfaces();
  for (size_t i = 0; i < interfaces.size(); ++i) {
    // The converted text is null when the name cannot be turned into a string, and is tested
    // before the comparison for that reason.
    if (*text && interfaces[i]->name == *text) {
      v8::Local<v8::Function> function;
      if (world->realm()
              ->InterfaceTemplate(static_cast<int>(i))
              ->GetFunction(world->context())
              .ToLocal(&function)) {
        // Marked, so that a class deriving from it finds its interface.
        v8::Local<v8::Value> prototype;
        // The interface's index is stored on its prototype object under the realm's prototype key.
        // PrepareCustomElement climbs from a class to this mark: for a class X extends
        // HTMLElement, X.prototype has none and the next prototype up has it.
        if (function
                ->Get(world->context(),
                      v8::String::NewFromUtf8Literal(isolate, "prototype"))
                .ToLocal(&prototype) &&
            prototype->IsObject()) {
          prototype.As<v8::Object>()
              ->SetPrivate(world->context(), world->realm()->prototype_key(),
                           v8::Integer::New(isolate, static_cast<int>(i)))
              .FromMaybe(false);
        }
        info.GetReturnValue().Set(function);
      }
      return;
    }
  }
}

// Gives the object behind a value of the world, or an empty handle for a primitive, an ordinary
// script object or a wrapper with another realm's tag. It throws nothing itself, so it also serves
// as the test for whether a value is a wrapper.
v8::Local<v8::Object> DomWorld::HiddenOf(v8::Local<v8::Value> value) {
  if (!value->IsObject()) {
    return {};
  }
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // The global comes before the field check because it may also arrive as a proxy that forwards to
  // it, and such a proxy has no tag to compare.
  if (object == context()->Global() ||
      (object->IsProxy() &&
       PageWindows::ForwardedGlobal(object) == context()->Global())) {
    return hidden_window();
  }
  // The count guards the read of field 1. The tag is only compared here, not followed, so a
  // foreign object with two fields of its own is simply turned down.
  if (object->InternalFieldCount() < 2 ||
      object->GetAlignedPointerFromInternalField(1) != realm_->wrapper_tag()) {
    return {};
  }
  v8::Local<v8::Value> hidden = object->GetInternalField(0);
  return hidden->IsObject() ? hidden.As<v8::Object>() : v8::Local<v8::Object>();
}

// Gives the one wrapper this world has for a hidden object, making it on first use. Script relies
// on this for comparisons: reading the same node twice has to give the same object.
v8::Local<v8::Object> DomWorld::Wrap(v8::Local<v8::Object> hidden, int index) {
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::Private> key = key_.Get(isolate_);
  v8::Local<v8::Value> known;
  if (hidden->GetPrivate(realm_->context(), key).ToLocal(&known) &&
      known->IsObject()) {
    return scope.Escape(known.As<v8::Object>());
  }
  v8::Local<v8::Object> wrapper;
  // The instance template is used instead of a constructor call, since the hidden object already
  // exists and the wrapper is merely attached to it.
  if (!realm_->InterfaceTemplate(index)
           ->InstanceTemplate()
           ->NewInstance(context)
           .ToLocal(&wrapper)) {
    return {};
  }
  wrapper->SetInternalField(0, hidden);
  wrapper->SetAlignedPointerInInternalField(1, realm_->wrapper_tag());
  // The two objects now refer to each other from inside the heap, with no persistent handle, so
  // the garbage collector can free the pair together once nothing else reaches either.
  hidden->SetPrivate(realm_->context(), key, wrapper).Check();
  return scope.Escape(wrapper);
}

// The order of the checks matters. Values with an identity to keep (the window, a world's own
// values, keys and bitmaps, interface objects) are settled first and cross at whatever depth they
// sit; the depth limit applies to what has to be rebuilt: errors, promises, arrays and plain
// objects. Empty means that the conversion failed.
v8::MaybeLocal<v8::Value> DomWorld::ToWorld(v8::Local<v8::Value> hidden,
                                            int depth) {
  // Primitives belong to no context and cross unchanged.
  if (!hidden->IsObject()) {
    return hidden;
  }
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> realm = realm_->context();
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::Object> object = hidden.As<v8::Object>();
  if (object == hidden_window()) {
    return scope.Escape(context->Global());
  }
  // The realm's own global is not the document's window and is not handed to script; it reads as
  // undefined.
  if (object == realm->Global()) {
    return scope.Escape(v8::Undefined(isolate_));
  }
  // A world's own value comes back as itself, and only to its world.
  v8::Local<v8::Private> origin_key =
      object->IsFunction() ? realm_->callback_key() : realm_->origin_key();
  v8::Local<v8::Value> holder;
  // CallbackFor marks its functions with the callback key, while ToHidden and ListenerCopyOf mark
  // their copies with the origin key. Under both, field 0 of the holder is the value that script
  // handed over.
  if (object->GetPrivate(realm, origin_key).ToLocal(&holder) &&
      holder->IsObject()) {
    v8::Local<v8::Value> original =
        holder.As<v8::Object>()->GetInternalField(0);
    v8::Local<v8::Context> home;
    // The original is given back just to the context that created it. A handler set by world A
    // thus reads in A as the very function A assigned, and in world B as null. A copied object of
    // A has no such refusal: it goes on to the checks below and B gets a fresh copy.
    if (original->IsObject() &&
        original.As<v8::Object>()->GetCreationContext().ToLocal(&home) &&
        home == context) {
      return scope.Escape(original);
    }
    if (object->IsFunction()) {
      return scope.Escape(v8::Null(isolate_));
    }
  }
  // A key or bitmap went in as itself: it comes back as itself to its own
  // world only.
  if (HostKindOf(context, object) != HostKind::kNone) {
    v8::Local<v8::Context> home;
    if (object->GetCreationContext().ToLocal(&home) && home == context) {
      return scope.Escape(object);
    }
    return scope.Escape(v8::Null(isolate_));
  }
  if (object->IsFunction()) {
    // The library's own functions stay in the realm.
    return scope.Escape(v8::Undefined(isolate_));
  }
  const int index = realm_->InterfaceOf(object);
  // A negative index means that the object is of no known interface.
  if (index >= 0) {
    v8::Local<v8::Object> wrapper = Wrap(object, index);
    if (wrapper.IsEmpty()) {
      return {};
    }
    return scope.Escape(wrapper);
  }
  // Counted from 0, depths 0 to 64 are carried and 65 becomes undefined. No record of finished
  // copies is kept in this direction, so an object that holds itself arrives as 65 nested copies
  // with undefined innermost, and one referenced twice arrives as two objects.
  if (depth > kMaxDepth) {
    return scope.Escape(v8::Undefined(isolate_));
  }
  // An error is rebuilt from its message and name; other properties do not cross. Names besides
  // the two tested below give a plain Error here, whereas an error that is thrown goes through
  // ThrowFromRealm, which keeps the name.
  if (object->IsNativeError()) {
    v8::Local<v8::Value> message;
    if (!object->Get(realm, gin::StringToV8(isolate_, "message"))
             .ToLocal(&message)) {
      message = v8::String::Empty(isolate_);
    }
    v8::Local<v8::String> text;
    if (!message->ToString(realm).ToLocal(&text)) {
      text = v8::String::Empty(isolate_);
    }
    // A type or range error stays one in the world.
    v8::Local<v8::Value> name;
    const std::string kind =
        object->Get(realm, gin::StringToV8(isolate_, "name")).ToLocal(&name)
            ? gin::V8ToString(isolate_, name)
            : std::string();
    // V8 builds an error from the current context, so the world is entered first; otherwise
    // instanceof Error would fail for the world's script.
    v8::Context::Scope context_scope(context);
    if (kind == "TypeError") {
      return scope.Escape(v8::Exception::TypeError(text));
    }
    if (kind == "RangeError") {
      return scope.Escape(v8::Exception::RangeError(text));
    }
    return scope.Escape(v8::Exception::Error(text));
  }
  if (object->IsPromise()) {
    // A promise of this world that settles as the hidden one does.
    v8::Local<v8::Promise::Resolver> resolver;
    // A new promise is made for each conversion, so reading the same hidden promise twice gives
    // script two different promises that settle alike.
    if (!v8::Promise::Resolver::New(context).ToLocal(&resolver)) {
      return {};
    }
    // The resolver travels in an object of the realm that both reactions share as their data. The
    // reactions are functions of the realm and convert the settled value when they run, not now.
    v8::Local<v8::Object> state =
        realm_->holder_template()->NewInstance(realm).ToLocalChecked();
    state->SetInternalField(0, resolver);
    v8::Local<v8::Function> on_fulfilled;
    v8::Local<v8::Function> on_rejected;
    if (!v8::Function::New(realm, &SettleFulfilled, state)
             .ToLocal(&on_fulfilled) ||
        !v8::Function::New(realm, &SettleRejected, state)
             .ToLocal(&on_rejected)) {
      return {};
    }
    v8::Context::Scope realm_scope(realm);
    if (object.As<v8::Promise>()
            ->Then(realm, on_fulfilled, on_rejected)
            .IsEmpty()) {
      return {};
    }
    return scope.Escape(resolver->GetPromise());
  }
  return scope.Escape(CopyToWorld(object, depth));
}

// Rebuilds arrays and plain objects with the world's own prototypes, carrying the members through
// ToWorld one level deeper. A getter on the hidden object runs once, during the copy, and the
// result has plain values.
v8::Local<v8::Value> DomWorld::CopyToWorld(v8::Local<v8::Object> hidden,
                                           int depth) {
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> realm = realm_->context();
  v8::Local<v8::Context> context = this->context();
  if (hidden->IsArray()) {
    v8::Local<v8::Array> array = hidden.As<v8::Array>();
    const uint32_t length = array->Length();
    v8::Local<v8::Array> copy;
    {
      // New arrays take their prototype from the entered context, and script expects its own Array
      // here.
      v8::Context::Scope context_scope(context);
      copy = v8::Array::New(isolate_, static_cast<int>(length));
    }
    for (uint32_t i = 0; i < length; ++i) {
      v8::Local<v8::Value> item;
      v8::Local<v8::Value> carried;
      // One item that fails makes the whole array undefined, so script does not see a list with
      // shifted or missing entries. A property that fails in a plain object, further down, is just
      // left out.
      if (!array->Get(realm, i).ToLocal(&item) ||
          !ToWorld(item, depth + 1).ToLocal(&carried)) {
        return scope.Escape(v8::Undefined(isolate_));
      }
      // Defined directly as an own item, so setters that script put on a prototype do not run. A
      // hole in the hidden array is read as undefined and becomes a real item.
      copy->CreateDataProperty(context, i, carried).FromMaybe(false);
    }
    return scope.Escape(copy);
  }
  if (!IsPlainHidden(realm, hidden)) {
    // Maps, sets and the realm's other objects have no form in a world.
    return scope.Escape(v8::Undefined(isolate_));
  }
  v8::Local<v8::Object> copy;
  {
    v8::Context::Scope context_scope(context);
    copy = v8::Object::New(isolate_);
  }
  v8::Local<v8::Array> names;
  // Own enumerable string keys and indices are taken; symbols are left behind. If the keys cannot
  // be listed, the copy stays empty.
  if (!hidden
           ->GetPropertyNames(realm, v8::KeyCollectionMode::kOwnOnly,
                              static_cast<v8::PropertyFilter>(
                                  v8::ONLY_ENUMERABLE | v8::SKIP_SYMBOLS),
                              v8::IndexFilter::kIncludeIndices)
           .ToLocal(&names)) {
    return scope.Escape(copy);
  }
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name;
    v8::Local<v8::Value> item;
    v8::Local<v8::Value> carried;
    if (!names->Get(realm, i).ToLocal(&name) ||
        !hidden->Get(realm, name).ToLocal(&item) ||
        !ToWorld(item, depth + 1).ToLocal(&carried)) {
      continue;
    }
    v8::Local<v8::Name> key;
    // An index key such as 0 is listed as a number, which is not a Name, and has to become the
    // string "0" first.
    if (name->IsName()) {
      key = name.As<v8::Name>();
    } else if (!name->ToString(realm).ToLocal(
                   reinterpret_cast<v8::Local<v8::String>*>(&key))) {
      continue;
    }
    // Own data properties: a `__proto__` key stays a key.
    copy->CreateDataProperty(context, key, carried).FromMaybe(false);
  }
  return scope.Escape(copy);
}

// Gives the realm function that stands for a function of the world, the same one each time. Adding
// and removing a listener depend on that, since the realm compares the callbacks it was given.
v8::Local<v8::Function> DomWorld::CallbackFor(
    v8::Local<v8::Function> function) {
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> realm = realm_->context();
  v8::Local<v8::Private> key = key_.Get(isolate_);
  v8::Local<v8::Value> known;
  if (function->GetPrivate(context(), key).ToLocal(&known) &&
      known->IsFunction()) {
    return scope.Escape(known.As<v8::Function>());
  }
  // HiddenCallback gets this holder as its data: field 0 is the function to call, and field 1 the
  // global of the world that handed it over.
  v8::Local<v8::Object> holder =
      realm_->holder_template()->NewInstance(realm).ToLocalChecked();
  holder->SetInternalField(0, function);
  // The world that handed the function over, whose wrappers its calls take.
  holder->SetInternalField(1, context()->Global());
  v8::Local<v8::Function> callback =
      v8::Function::New(realm, &DomWorld::HiddenCallback, holder, 1)
          .ToLocalChecked();
  // The two links run in opposite directions. The mark on the callback lets ToWorld give the
  // original function back; the one on the function serves the lookup above, and
  // ConstructCustomElement uses it to get from a class to its callback.
  callback->SetPrivate(realm, realm_->callback_key(), holder).Check();
  function->SetPrivate(context(), key, callback).Check();
  return scope.Escape(callback);
}

v8::MaybeLocal<v8::Value> DomWorld::ToHidden(v8::Local<v8::Value> value,
                                             int depth) {
  // The map starts out empty and is created at the first copy, so primitives, wrappers and
  // functions cost none.
  return ToHidden(value, depth, v8::Local<v8::Map>());
}

// Wrappers become their hidden objects, functions become callbacks, keys and bitmaps pass as they
// are, and the rest is copied into the realm. The map ties originals to their copies for the
// length of one conversion. Empty means that script threw while its object was read, and the
// exception is then left for the caller.
v8::MaybeLocal<v8::Value> DomWorld::ToHidden(v8::Local<v8::Value> value,
                                             int depth,
                                             v8::Local<v8::Map> copies) {
  if (!value->IsObject()) {
    return value;
  }
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> realm = realm_->context();
  v8::Local<v8::Context> context = this->context();
  // This has to come before the copying below: a wrapper is an object too, and the realm needs its
  // own node, not a copy of the wrapper.
  v8::Local<v8::Object> hidden = HiddenOf(value);
  if (!hidden.IsEmpty()) {
    return scope.Escape(hidden);
  }
  if (value->IsFunction()) {
    return scope.Escape(CallbackFor(value.As<v8::Function>()));
  }
  // Keys and bitmaps go as themselves, for the realm's cloning (history
  // state) to write them by their own world.
  if (HostKindOf(context, value) != HostKind::kNone) {
    return scope.Escape(value);
  }
  // Wrappers, functions, keys and bitmaps have been dealt with by now, so the limit affects copied
  // values alone.
  if (depth > kMaxDepth) {
    return scope.Escape(v8::Undefined(isolate_));
  }
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Value> listener;
  // This reads handleEvent on the object, which can run a getter of the script. An empty answer
  // means that it threw, and the conversion stops with that exception.
  if (!ListenerCopyOf(object).ToLocal(&listener)) {
    return {};
  }
  if (listener->IsObject()) {
    return scope.Escape(listener);
  }
  if (copies.IsEmpty()) {
    copies = v8::Map::New(isolate_);
  }
  v8::Local<v8::Value> known;
  // An original met again yields the copy already made. With o.self = o, the copy's self is the
  // copy, so a cycle keeps its shape and ends without reaching the depth limit.
  if (copies->Get(context, object).ToLocal(&known) && known->IsObject()) {
    return scope.Escape(known);
  }
  v8::Local<v8::Object> copy;
  if (object->IsArrayBuffer() || object->IsArrayBufferView()) {
    // Bytes go as a copy of their bytes (a font face's source) that, as
    // every copy, gives the original back to this world.
    const bool whole = object->IsArrayBuffer();
    // For a view this is the number of bytes it covers, not the size of the buffer beneath.
    const size_t length = whole
                              ? object.As<v8::ArrayBuffer>()->ByteLength()
                              : object.As<v8::ArrayBufferView>()->ByteLength();
    v8::Context::Scope realm_scope(realm);
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate_, length);
    // With no bytes to copy the data pointer may be null, and memcpy must not be given null even
    // for a length of 0.
    if (length && whole) {
      std::memcpy(buffer->Data(), object.As<v8::ArrayBuffer>()->Data(), length);
    } else if (length) {
      object.As<v8::ArrayBufferView>()->CopyContents(buffer->Data(), length);
    }
    if (whole) {
      copy = buffer;
    } else {
      // The kind of view is not kept: a Uint16Array of 3 elements arrives as a Uint8Array of 6
      // bytes.
      copy = v8::Uint8Array::New(buffer, 0, length);
    }
  } else if (object->IsArray()) {
    v8::Local<v8::Array> array = object.As<v8::Array>();
    const uint32_t length = array->Length();
    {
      v8::Context::Scope realm_scope(realm);
      copy = v8::Array::New(isolate_, static_cast<int>(length));
    }
    // Recorded before the items are read. Recorded afterwards, an item that leads back to this
    // array would start another copy of it.
    if (copies->Set(context, object, copy).IsEmpty()) {
      return {};
    }
    for (uint32_t i = 0; i < length; ++i) {
      v8::Local<v8::Value> item;
      v8::Local<v8::Value> carried;
      // A failure here drops the whole conversion, unlike in CopyToWorld, because a getter of the
      // script that throws has to make the script's own call throw.
      if (!array->Get(context, i).ToLocal(&item) ||
          !ToHidden(item, depth + 1, copies).ToLocal(&carried)) {
        return {};
      }
      copy->CreateDataProperty(realm, i, carried).FromMaybe(false);
    }
  } else {
    {
      v8::Context::Scope realm_scope(realm);
      copy = v8::Object::New(isolate_);
    }
    // As with arrays, the entry must exist before the properties are read, or a cycle would not
    // find it.
    if (copies->Set(context, object, copy).IsEmpty()) {
      return {};
    }
    v8::Local<v8::Array> names;
    if (!object
             ->GetPropertyNames(context, v8::KeyCollectionMode::kOwnOnly,
                                static_cast<v8::PropertyFilter>(
                                    v8::ONLY_ENUMERABLE | v8::SKIP_SYMBOLS),
                                v8::IndexFilter::kIncludeIndices)
             .ToLocal(&names)) {
      return {};
    }
    for (uint32_t i = 0; i < names->Length(); ++i) {
      v8::Local<v8::Value> name;
      v8::Local<v8::Value> item;
      v8::Local<v8::Value> carried;
      v8::Local<v8::String> key;
      // Numeric keys are turned into strings so that a single kind of lookup serves both.
      if (!names->Get(context, i).ToLocal(&name) ||
          !name->ToString(context).ToLocal(&key) ||
          !object->Get(context, key).ToLocal(&item) ||
          !ToHidden(item, depth + 1, copies).ToLocal(&carried)) {
        return {};
      }
      // Defining the property, not assigning it, keeps a key named __proto__ an ordinary key and
      // leaves the copy's prototype alone.
      copy->CreateDataProperty(realm, key, carried).FromMaybe(false);
    }
  }
  // This mark makes ToWorld answer with the script's original and not with another copy. Nested
  // copies pass through here as well, so an inner object also comes back as itself.
  v8::Local<v8::Object> holder =
      realm_->holder_template()->NewInstance(realm).ToLocalChecked();
  holder->SetInternalField(0, object);
  copy->SetPrivate(realm, realm_->origin_key(), holder).Check();
  return scope.Escape(copy);
}

namespace {

// A listener object's `handleEvent`, looked up when the event comes, with
// the object as `this`.
void CallHandleEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The receiver is the listener object itself, because HiddenCallback swaps the realm's copy for
  // its original before it calls.
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> handle_event;
  if (!info.This()
           ->Get(context, gin::StringToV8(isolate, "handleEvent"))
           .ToLocal(&handle_event)) {
    return;
  }
  // The property may have changed since the listener was added, so it is checked again at each
  // event.
  if (!handle_event->IsFunction()) {
    ThrowTypeError(isolate, "The listener's handleEvent is not a function.");
    return;
  }
  // One argument is passed in either case; a call without an event passes undefined.
  v8::Local<v8::Value> argv[] = {
      info.Length() > 0 ? info[0] : v8::Undefined(isolate).As<v8::Value>()};
  v8::Local<v8::Value> result;
  if (handle_event.As<v8::Function>()
          ->Call(context, info.This(), 1, argv)
          .ToLocal(&result)) {
    info.GetReturnValue().Set(result);
  }
}

}  // namespace

// Three answers are possible: empty when reading handleEvent threw, null when the object is not a
// listener and the caller should copy it as usual, and otherwise the realm's copy, which can be
// used as it is.
v8::MaybeLocal<v8::Value> DomWorld::ListenerCopyOf(
    v8::Local<v8::Object> object) {
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> realm = realm_->context();
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::Value> handle_event;
  {
    v8::TryCatch try_catch(isolate_);
    if (!object->Get(context, gin::StringToV8(isolate_, "handleEvent"))
             .ToLocal(&handle_event)) {
      // Without the rethrow the exception would end with this try-catch, and the caller would
      // return empty with nothing pending.
      try_catch.ReThrow();
      return {};
    }
  }
  if (!handle_event->IsFunction()) {
    return scope.Escape(v8::Null(isolate_).As<v8::Value>());
  }
  // One copy for the object's life, so that removing the listener finds
  // the one added; the copy's handleEvent calls the object's own.
  v8::Local<v8::Private> key = v8::Private::ForApi(
      isolate_, gin::StringToV8(isolate_, "vireo-listener-copy"));
  v8::Local<v8::Value> known;
  if (object->GetPrivate(context, key).ToLocal(&known) && known->IsObject()) {
    return scope.Escape(known);
  }
  v8::Local<v8::Function> trampoline;
  // Made in the world's context, so that HiddenCallback finds this world as its home when an event
  // comes.
  if (!v8::Function::New(context, &CallHandleEvent, v8::Local<v8::Value>(), 1)
           .ToLocal(&trampoline)) {
    return {};
  }
  v8::Local<v8::Object> copy;
  {
    v8::Context::Scope realm_scope(realm);
    copy = v8::Object::New(isolate_);
  }
  // The copy carries handleEvent alone; the object's other properties stay reachable through the
  // original, which is the receiver of the call.
  copy->CreateDataProperty(realm, gin::StringToV8(isolate_, "handleEvent"),
                           CallbackFor(trampoline))
      .FromMaybe(false);
  v8::Local<v8::Object> holder =
      realm_->holder_template()->NewInstance(realm).ToLocalChecked();
  // HiddenCallback recognises a listener copy by this mark and takes the receiver from field 0.
  holder->SetInternalField(0, object);
  copy->SetPrivate(realm, realm_->origin_key(), holder).Check();
  object->SetPrivate(context, key, copy).Check();
  return scope.Escape(copy.As<v8::Value>());
}

// Has to succeed before the registry's define runs. It finds the built-in interface under the
// class, reads the static settings in the world, where they may run script, and then gives the
// realm the class's callback together with a function for lifecycle calls. False comes with
// whatever exception was raised still pending.
bool DomWorld::PrepareCustomElement(v8::Local<v8::Function> element_class) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::Context> realm = realm_->context();
  // The interface the class derives from, by its prototype chain.
  int base = -1;
  v8::Local<v8::Value> prototype;
  if (element_class
          ->Get(context, v8::String::NewFromUtf8Literal(isolate_, "prototype"))
          .ToLocal(&prototype)) {
    // A private property is not inherited, so the prototypes are asked one by one and the nearest
    // mark wins. The walk ends at null or after 64 steps.
    for (int i = 0; i < 64 && prototype->IsObject() && base < 0; ++i) {
      v8::Local<v8::Value> index;
      if (prototype.As<v8::Object>()
              ->GetPrivate(context, realm_->prototype_key())
              .ToLocal(&index) &&
          index->IsInt32()) {
        base = index.As<v8::Int32>()->Value();
      }
      prototype = prototype.As<v8::Object>()->GetPrototype();
    }
  }
  // Base is still -1 when no mark was found, and it must not be used as an index then.
  if (base < 0 || !realm_->Derives(base, realm_->html_element_interface())) {
    ThrowTypeError(isolate_,
                   "Failed to execute 'define' on 'CustomElementRegistry': "
                   "the class does not extend HTMLElement.");
    return false;
  }
  v8::Local<v8::Value> observed;
  if (!element_class
           ->Get(context,
                 v8::String::NewFromUtf8Literal(isolate_, "observedAttributes"))
           .ToLocal(&observed)) {
    return false;
  }
  v8::Local<v8::Value> hidden_observed;
  // A class without observedAttributes gives undefined, which crosses as it is.
  if (!ToHidden(observed).ToLocal(&hidden_observed)) {
    return false;
  }
  v8::Local<v8::Value> form_associated;
  if (!element_class
           ->Get(context,
                 v8::String::NewFromUtf8Literal(isolate_, "formAssociated"))
           .ToLocal(&form_associated)) {
    return false;
  }
  // CallLifecycle takes the class from field 0 of its data, and from the class the world to run
  // in.
  v8::Local<v8::Object> holder =
      realm_->holder_template()->NewInstance(realm).ToLocalChecked();
  holder->SetInternalField(0, element_class);
  v8::Local<v8::Function> call;
  if (!v8::Function::New(realm, &DomWorld::CallLifecycle, holder)
           .ToLocal(&call)) {
    return false;
  }
  v8::Local<v8::Value> thrown;
  {
    v8::TryCatch try_catch(isolate_);
    v8::Context::Scope realm_scope(realm);
    // Making the callback here also links it to the class, and ConstructCustomElement refuses a
    // class without that link. Form association needs the value true itself; a merely truthy one
    // such as 1 counts as false.
    v8::Local<v8::Value> argv[] = {
        CallbackFor(element_class), v8::Integer::New(isolate_, base), call,
        hidden_observed, v8::Boolean::New(isolate_, form_associated->IsTrue())};
    if (realm_->Call("prepareCustomElement", 5, argv).IsEmpty()) {
      thrown = try_catch.Exception();
    }
  }
  if (!thrown.IsEmpty()) {
    ThrowFromRealm(thrown);
    return false;
  }
  return true;
}

// Runs when the constructor of a custom element class reaches the built-in one through super().
// The realm supplies the hidden element, which is then tied either to the wrapper this world
// already has for it or to the object now being constructed.
void DomWorld::ConstructCustomElement(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::Context> realm = realm_->context();
  v8::Local<v8::Value> new_target = info.NewTarget();
  v8::Local<v8::Value> element_class;
  // The link under key_ is put there by CallbackFor. Constructing a class that was not handed to
  // the realm, or the built-in interface directly, finds none and is an illegal constructor.
  if (!new_target->IsFunction() ||
      !new_target.As<v8::Object>()
           ->GetPrivate(context, key_.Get(isolate_))
           .ToLocal(&element_class) ||
      !element_class->IsFunction()) {
    ThrowTypeError(isolate_, "Illegal constructor");
    return;
  }
  v8::Local<v8::Value> made;
  v8::Local<v8::Value> thrown;
  {
    v8::TryCatch try_catch(isolate_);
    v8::Context::Scope realm_scope(realm);
    v8::Local<v8::Value> argv[] = {element_class};
    if (!realm_->Call("constructCustom", 1, argv).ToLocal(&made) ||
        !made->IsObject()) {
      // An answer that is not an object is treated as a failure too; there is then no exception to
      // pass on.
      thrown = try_catch.Exception();
      made.Clear();
    }
  }
  if (made.IsEmpty()) {
    if (!thrown.IsEmpty()) {
      ThrowFromRealm(thrown);
    }
    return;
  }
  v8::Local<v8::Object> hidden = made.As<v8::Object>();
  // An upgraded element keeps the wrapper this world already has, now of
  // the class.
  v8::Local<v8::Value> known;
  v8::Local<v8::Value> prototype;
  if (hidden->GetPrivate(realm, key_.Get(isolate_)).ToLocal(&known) &&
      known->IsObject()) {
    if (new_target.As<v8::Object>()
            ->Get(context,
                  v8::String::NewFromUtf8Literal(isolate_, "prototype"))
            .ToLocal(&prototype) &&
        prototype->IsObject()) {
      known.As<v8::Object>()->SetPrototype(context, prototype).FromMaybe(false);
    }
    // An object returned from the base constructor becomes the value of this in the derived one,
    // so the class's fields and constructor body work on the wrapper that script already holds.
    info.GetReturnValue().Set(known);
    return;
  }
  v8::Local<v8::Object> self = info.This();
  // A new element: the object V8 allocated, which has the class's prototype by way of new.target,
  // becomes the wrapper. These are the same three links that Wrap makes, and later reads of the
  // element find them there.
  self->SetInternalField(0, hidden);
  self->SetAlignedPointerInInternalField(1, realm_->wrapper_tag());
  hidden->SetPrivate(realm, key_.Get(isolate_), self).Check();
  info.GetReturnValue().Set(self);
}

// static
void DomWorld::CallLifecycle(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The realm calls this with the element, the name of the method and then the method's own
  // arguments. Exceptions from the script are reported and do not travel back into the realm,
  // whose work goes on.
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Value> element_class =
      info.Data().As<v8::Object>()->GetInternalField(0);
  v8::Local<v8::Context> home;
  if (!element_class->IsFunction() || info.Length() < 2 ||
      !element_class.As<v8::Function>()->GetCreationContext().ToLocal(&home)) {
    return;
  }
  // The class's context identifies the world. Once that is gone, the lifecycle call is dropped.
  DomWorld* world = DomWorld::From(home);
  if (!world) {
    return;
  }
  v8::Context::Scope home_scope(home);
  v8::Local<v8::Value> element;
  v8::Local<v8::Value> method;
  if (!world->ToWorld(info[0]).ToLocal(&element) || !element->IsObject() ||
      !info[1]->IsString()) {
    return;
  }
  v8::Local<v8::Value> thrown;
  {
    v8::TryCatch try_catch(isolate);
    // The method is looked up on the wrapper at the time of the call, so one that the class does
    // not have is skipped quietly, while a getter that throws is reported.
    if (!element.As<v8::Object>()->Get(home, info[1]).ToLocal(&method)) {
      thrown = try_catch.Exception();
    }
  }
  if (method.IsEmpty() || !method->IsFunction()) {
    if (!thrown.IsEmpty()) {
      world->Report(thrown);
    }
    return;
  }
  std::vector<v8::Local<v8::Value>> args;
  // The first two arguments were for this function: a call with 5 hands 3 to the method.
  for (int i = 2; i < info.Length(); ++i) {
    v8::Local<v8::Value> carried;
    if (!world->ToWorld(info[i]).ToLocal(&carried)) {
      return;
    }
    args.push_back(carried);
  }
  {
    v8::TryCatch try_catch(isolate);
    if (method.As<v8::Function>()
            ->Call(home, element, static_cast<int>(args.size()), args.data())
            .IsEmpty()) {
      thrown = try_catch.Exception();
    }
  }
  if (!thrown.IsEmpty()) {
    world->Report(thrown);
  }
}

namespace {

// Whether `error` is made by the realm's DOMException class.
bool IsRealmDomException(v8::Local<v8::Context> realm,
                         v8::Local<v8::Object> error) {
  v8::Isolate* isolate = realm->GetIsolate();
  // A failed lookup or a throwing instanceof counts as no, and the try-catch keeps that failure
  // from covering the error being examined.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> constructor;
  return realm->Global()
             ->Get(realm, gin::StringToV8(isolate, "DOMException"))
             .ToLocal(&constructor) &&
         constructor->IsFunction() &&
         error->InstanceOf(realm, constructor.As<v8::Object>())
             .FromMaybe(false);
}

}  // namespace

// Leaves an exception of the world pending that matches what the realm threw. It must be called
// after the try-catch around the realm's code has closed, and the caller has to return straight
// afterwards.
void DomWorld::ThrowFromRealm(v8::Local<v8::Value> exception) {
  v8::Local<v8::Context> realm = realm_->context();
  v8::Local<v8::Context> context = this->context();
  std::string name = "Error";
  v8::Local<v8::String> message = v8::String::Empty(isolate_);
  if (exception->IsObject()) {
    // Reading the two properties can itself throw. That is swallowed, and the defaults remain: an
    // Error with empty text.
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Object> error = exception.As<v8::Object>();
    v8::Local<v8::Value> value;
    if (error->Get(realm, gin::StringToV8(isolate_, "message"))
            .ToLocal(&value) &&
        value->IsString()) {
      message = value.As<v8::String>();
    }
    if (error->Get(realm, gin::StringToV8(isolate_, "name")).ToLocal(&value) &&
        value->IsString()) {
      v8::String::Utf8Value text(isolate_, value);
      name = *text ? *text : "Error";
    }
  } else {
    v8::Local<v8::Value> carried;
    // Script can throw things that are not objects: a thrown string or number crosses as itself.
    if (ToWorld(exception).ToLocal(&carried)) {
      isolate_->ThrowException(carried);
    }
    return;
  }
  if (IsRealmDomException(realm, exception.As<v8::Object>())) {
    // The world's own DOMException, so that `instanceof` and `code` hold.
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Object> made;
    {
      // The try-catch covers the making of the exception and is closed before the throw below,
      // which it would otherwise catch. If the making fails, the ordinary errors further down take
      // over.
      v8::TryCatch try_catch(isolate_);
      v8::Local<v8::Value> constructor;
      v8::Local<v8::Value> args[] = {message, gin::StringToV8(isolate_, name)};
      if (!context->Global()
               ->Get(context, gin::StringToV8(isolate_, "DOMException"))
               .ToLocal(&constructor) ||
          !constructor->IsFunction() ||
          !constructor.As<v8::Function>()
               ->NewInstance(context, 2, args)
               .ToLocal(&made)) {
        made.Clear();
      }
    }
    if (!made.IsEmpty()) {
      isolate_->ThrowException(made);
      return;
    }
  }
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> error;
  if (name == "TypeError") {
    error = v8::Exception::TypeError(message);
  } else if (name == "RangeError") {
    error = v8::Exception::RangeError(message);
  } else if (name == "SyntaxError") {
    error = v8::Exception::SyntaxError(message);
  } else {
    error = v8::Exception::Error(message);
    // An error named NotFoundError, for instance, becomes an Error whose own name property says
    // so. It hides the inherited name, and being non-enumerable it does not show up when script
    // lists the error's keys.
    if (name != "Error") {
      error.As<v8::Object>()
          ->DefineOwnProperty(context, gin::StringToV8(isolate_, "name"),
                              gin::StringToV8(isolate_, name), v8::DontEnum)
          .FromMaybe(false);
    }
  }
  isolate_->ThrowException(error);
}

// Hands an exception that has no script caller to the sink, together with the world's context.
// With no sink set, it is dropped.
void DomWorld::Report(v8::Local<v8::Value> exception) {
  if (report_) {
    report_.Run(context(), exception);
  }
}

// static
void DomWorld::InvokeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DomWorld* world = CallingWorld(info.GetIsolate());
  if (!world) {
    return;
  }
  DocumentRealm::Member* member = MemberOf(info.Data());
  // The receiver is checked before the arguments are converted, so a call on the wrong object
  // fails without running any getter of the arguments.
  v8::Local<v8::Object> receiver =
      Receiver(world, info.This(), member->interface_index);
  if (receiver.IsEmpty()) {
    return;
  }
  const auto& record = *world->realm()->interfaces()[member->interface_index];
  // When define gets a class, the class is prepared first. HiddenArguments below then converts it
  // to the same callback the realm was just given, since CallbackFor keeps one for each function;
  // on failure define is not called.
  if (record.name == "CustomElementRegistry" && info.Length() >= 2 &&
      info[1]->IsFunction() && !member->name.IsEmpty() &&
      member->name.Get(info.GetIsolate())
          ->StringEquals(
              v8::String::NewFromUtf8Literal(info.GetIsolate(), "define")) &&
      !world->PrepareCustomElement(info[1].As<v8::Function>())) {
    return;
  }
  std::vector<v8::Local<v8::Value>> args;
  if (!HiddenArguments(world, info, &args)) {
    return;
  }
  // Looked up on the receiver: a document's own classes (its mutation
  // observer's) close over that document.
  v8::Local<v8::Function> function = member->hidden.Get(info.GetIsolate());
  v8::Local<v8::Value> own;
  if (!member->name.IsEmpty()) {
    // A lookup that throws or finds no function leaves the recorded function in place, and the
    // failure is not shown to script.
    v8::TryCatch try_catch(info.GetIsolate());
    if (receiver
            ->Get(world->realm()->context(),
                  member->name.Get(info.GetIsolate()))
            .ToLocal(&own) &&
        own->IsFunction()) {
      function = own.As<v8::Function>();
    }
  }
  CallHidden(world, function, receiver, args, info.GetReturnValue());
}

// static
void DomWorld::InvokeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InvokeAccessor(info, false);
}

// static
void DomWorld::InvokeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InvokeAccessor(info, true);
}

// static
void DomWorld::InvokeAccessor(const v8::FunctionCallbackInfo<v8::Value>& info,
                              bool setter) {
  DomWorld* world = CallingWorld(info.GetIsolate());
  if (!world) {
    return;
  }
  DocumentRealm::Member* member = MemberOf(info.Data());
  v8::Local<v8::Object> receiver =
      Receiver(world, info.This(), member->interface_index);
  std::vector<v8::Local<v8::Value>> args;
  // A read normally has no arguments and a write has the new value, so one conversion serves both.
  // AccessorFor then picks the function for this receiver.
  if (receiver.IsEmpty() || !HiddenArguments(world, info, &args)) {
    return;
  }
  CallHidden(world, AccessorFor(member, receiver, setter), receiver, args,
             info.GetReturnValue());
}

// static
void DomWorld::Iterate(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  DomWorld* world = CallingWorld(isolate);
  if (!world) {
    return;
  }
  DocumentRealm::Member* member = MemberOf(info.Data());
  v8::Local<v8::Object> receiver =
      Receiver(world, info.This(), member->interface_index);
  if (receiver.IsEmpty()) {
    return;
  }
  // Drained in the realm with its own built-ins, then handed over as an
  // array of this world, whose iterator the world's script gets.
  v8::Local<v8::Context> realm = world->realm()->context();
  v8::Local<v8::Value> items;
  v8::Local<v8::Value> thrown;
  {
    v8::TryCatch try_catch(isolate);
    v8::Context::Scope realm_scope(realm);
    v8::Local<v8::Value> array_class;
    v8::Local<v8::Value> from;
    // Array.from walks the hidden object to its end here, so the iterator works on a snapshot:
    // entries added to a live list during the loop are not visited.
    v8::Local<v8::Value> argv[] = {receiver};
    if (!realm->Global()
             ->Get(realm, gin::StringToV8(isolate, "Array"))
             .ToLocal(&array_class) ||
        !array_class.As<v8::Object>()
             ->Get(realm, gin::StringToV8(isolate, "from"))
             .ToLocal(&from) ||
        !from->IsFunction() ||
        !from.As<v8::Function>()
             ->Call(realm, array_class, 1, argv)
             .ToLocal(&items)) {
      thrown = try_catch.Exception();
    }
  }
  if (items.IsEmpty()) {
    if (!thrown.IsEmpty()) {
      world->ThrowFromRealm(thrown);
    }
    return;
  }
  v8::Local<v8::Value> carried;
  // CopyToWorld turns an array with an item it cannot carry into undefined, which is why the type
  // is checked again.
  if (!world->ToWorld(items).ToLocal(&carried) || !carried->IsArray()) {
    return;
  }
  v8::Local<v8::Context> context = world->context();
  v8::Local<v8::Value> values;
  // Looked up on the world's own array, so script gets the iterator its own context defines.
  if (!carried.As<v8::Object>()
           ->Get(context, v8::Symbol::GetIterator(isolate))
           .ToLocal(&values) ||
      !values->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> iterator;
  if (values.As<v8::Function>()
          ->Call(context, carried, 0, nullptr)
          .ToLocal(&iterator)) {
    info.GetReturnValue().Set(iterator);
  }
}

// static
void DomWorld::Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Serves as the constructor behind the interfaces. The realm makes the hidden object, and the
  // object that V8 allocated for the new expression becomes its wrapper.
  v8::Isolate* isolate = info.GetIsolate();
  DomWorld* world = CallingWorld(isolate);
  if (!world) {
    return;
  }
  DocumentRealm::Member* member = MemberOf(info.Data());
  const auto& record = *world->realm()->interfaces()[member->interface_index];
  if (!info.IsConstructCall()) {
    ThrowTypeError(isolate, "Failed to construct '" + record.name +
                                "': Please use the 'new' operator.");
    return;
  }
  // Comes before the flag check: interfaces at or below HTMLElement are constructed through custom
  // element classes, and ConstructCustomElement decides whether that is permitted.
  if (world->realm()->Derives(member->interface_index,
                              world->realm()->html_element_interface())) {
    world->ConstructCustomElement(info);
    return;
  }
  if ((record.flags & DocumentRealm::kConstructible) == 0) {
    ThrowTypeError(isolate, "Illegal constructor");
    return;
  }
  std::vector<v8::Local<v8::Value>> args;
  if (!HiddenArguments(world, info, &args)) {
    return;
  }
  v8::Local<v8::Context> realm = world->realm()->context();
  v8::Local<v8::Value> made;
  v8::Local<v8::Value> thrown;
  {
    v8::TryCatch try_catch(isolate);
    v8::Context::Scope realm_scope(realm);
    // The arguments travel as one array of the realm, next to the hidden window and the
    // interface's index, so the call has three arguments however many the script gave.
    v8::Local<v8::Array> list =
        v8::Array::New(isolate, static_cast<int>(args.size()));
    for (size_t i = 0; i < args.size(); ++i) {
      list->CreateDataProperty(realm, static_cast<uint32_t>(i), args[i])
          .FromMaybe(false);
    }
    v8::Local<v8::Value> argv[] = {
        world->hidden_window(),
        v8::Integer::New(isolate, member->interface_index), list};
    if (!world->realm()->Call("construct", 3, argv).ToLocal(&made) ||
        !made->IsObject()) {
      thrown = try_catch.Exception();
      made.Clear();
    }
  }
  if (made.IsEmpty()) {
    if (!thrown.IsEmpty()) {
      world->ThrowFromRealm(thrown);
    }
    return;
  }
  v8::Local<v8::Object> hidden = made.As<v8::Object>();
  v8::Local<v8::Object> self = info.This();
  // The new object already has the prototype of new.target, so an instance of a script class that
  // extends the interface keeps that class's methods. Linking it under key_ makes later reads
  // return this object and not a second wrapper.
  self->SetInternalField(0, hidden);
  self->SetAlignedPointerInInternalField(1, world->realm()->wrapper_tag());
  hidden->SetPrivate(realm, world->key_.Get(isolate), self).Check();
  info.GetReturnValue().Set(self);
}

// static
void DomWorld::NamedGet(v8::Local<v8::Name> name,
                        const v8::PropertyCallbackInfo<v8::Value>& info) {
  // Returning without a value tells V8 that the name was not handled here, and the lookup goes on
  // as usual on the wrapper and its prototypes.
  v8::Isolate* isolate = info.GetIsolate();
  DomWorld* world = HolderWorld(isolate, info.Holder());
  if (!world || !name->IsString()) {
    return;
  }
  v8::String::Utf8Value text(isolate, name);
  // Empty names and names beginning with an underscore are left to the wrapper. NamedSet has the
  // same test, so reading and writing such a name stay on the same object.
  if (!*text || text.length() == 0 || (*text)[0] == '_') {
    return;
  }
  v8::Local<v8::Object> hidden = world->HiddenOf(info.Holder());
  if (hidden.IsEmpty()) {
    return;
  }
  DocumentRealm::Member* member = MemberOf(info.Data());
  const bool named =
      (world->realm()->interfaces()[member->interface_index]->flags &
       DocumentRealm::kNamed) != 0;
  v8::Local<v8::Context> realm = world->realm()->context();
  v8::Local<v8::Value> value;
  {
    // An exception during the lookup counts as not found and does not reach the script.
    v8::TryCatch try_catch(isolate);
    // A form with no own property of that name asks the realm for a control. One that does have it
    // goes on to the general rule below.
    if ((world->realm()->interfaces()[member->interface_index]->flags &
         DocumentRealm::kFormNamed) != 0 &&
        !hidden->HasOwnProperty(realm, name).FromMaybe(false)) {
      // A form's control of that name, else nothing.
      v8::Context::Scope realm_scope(realm);
      v8::Local<v8::Value> argv[] = {hidden, name};
      if (!world->realm()->Call("formNamedItem", 2, argv).ToLocal(&value) ||
          value->IsUndefined()) {
        return;
      }
    } else if ((!named &&
                !hidden->HasOwnProperty(realm, name).FromMaybe(false)) ||
               !hidden->Get(realm, name).ToLocal(&value) ||
               (named && value->IsUndefined())) {
      return;
    }
  }
  v8::Local<v8::Value> carried;
  if (world->ToWorld(value).ToLocal(&carried)) {
    info.GetReturnValue().Set(carried);
  }
}

namespace {

// The hidden object behind a data map's wrapper; empty for any other.
v8::Local<v8::Object> HiddenDataMap(DomWorld* world,
                                    v8::Local<v8::Value> data,
                                    v8::Local<v8::Object> holder) {
  if (!world) {
    return {};
  }
  DocumentRealm::Member* member =
      static_cast<DocumentRealm::Member*>(data.As<v8::External>()->Value());
  // The query, delete and enumerate callbacks act for this interface alone; for others the empty
  // answer makes them step aside.
  if (world->realm()->interfaces()[member->interface_index]->name !=
      "DOMStringMap") {
    return {};
  }
  return world->HiddenOf(holder);
}

}  // namespace

// static
void DomWorld::NamedQuery(v8::Local<v8::Name> name,
                          const v8::PropertyCallbackInfo<v8::Integer>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  DomWorld* world = HolderWorld(isolate, info.Holder());
  v8::Local<v8::Object> hidden =
      HiddenDataMap(world, info.Data(), info.Holder());
  if (hidden.IsEmpty()) {
    return;
  }
  v8::TryCatch try_catch(isolate);
  if (hidden->HasOwnProperty(world->realm()->context(), name)
          .FromMaybe(false)) {
    // Setting attributes reports the property as present, writable and enumerable. Without them V8
    // carries on with its own lookup.
    info.GetReturnValue().Set(v8::PropertyAttribute::None);
  }
}

// static
void DomWorld::NamedDelete(v8::Local<v8::Name> name,
                           const v8::PropertyCallbackInfo<v8::Boolean>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  DomWorld* world = HolderWorld(isolate, info.Holder());
  v8::Local<v8::Object> hidden =
      HiddenDataMap(world, info.Data(), info.Holder());
  if (hidden.IsEmpty()) {
    return;
  }
  v8::TryCatch try_catch(isolate);
  if (hidden->HasOwnProperty(world->realm()->context(), name)
          .FromMaybe(false)) {
    // Setting a result, even false, means that the deletion was handled here. For a name the map
    // does not own nothing is set, and V8 deletes in the ordinary way.
    info.GetReturnValue().Set(
        hidden->Delete(world->realm()->context(), name).FromMaybe(false));
  }
}

// static
void DomWorld::NamedEnumerate(const v8::PropertyCallbackInfo<v8::Array>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  DomWorld* world = HolderWorld(isolate, info.Holder());
  v8::Local<v8::Object> hidden =
      HiddenDataMap(world, info.Data(), info.Holder());
  if (hidden.IsEmpty()) {
    return;
  }
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Array> names;
  if (hidden
          ->GetOwnPropertyNames(world->realm()->context(),
                                v8::PropertyFilter::ONLY_ENUMERABLE)
          .ToLocal(&names)) {
    // The keys are primitives and V8 merely reads the list, so it needs no conversion by ToWorld.
    info.GetReturnValue().Set(names);
  }
}

// static
void DomWorld::NamedSet(v8::Local<v8::Name> name,
                        v8::Local<v8::Value> value,
                        const v8::PropertyCallbackInfo<v8::Value>& info) {
  // As in NamedGet, returning without a value leaves the write to V8, which then stores the
  // property on the wrapper.
  v8::Isolate* isolate = info.GetIsolate();
  DomWorld* world = HolderWorld(isolate, info.Holder());
  if (!world || !name->IsString()) {
    return;
  }
  v8::String::Utf8Value text(isolate, name);
  if (!*text || text.length() == 0 || (*text)[0] == '_') {
    return;
  }
  v8::Local<v8::Object> hidden = world->HiddenOf(info.Holder());
  if (hidden.IsEmpty()) {
    return;
  }
  DocumentRealm::Member* member = MemberOf(info.Data());
  const bool named =
      (world->realm()->interfaces()[member->interface_index]->flags &
       DocumentRealm::kNamed) != 0;
  v8::Local<v8::Context> realm = world->realm()->context();
  if (!named && !hidden->HasOwnProperty(realm, name).FromMaybe(false)) {
    return;  // An expando: it stays on this world's wrapper.
  }
  v8::Local<v8::Value> carried;
  // The value is converted outside the try-catch below, so an exception from the script's own
  // getters reaches the script directly.
  if (!world->ToHidden(value).ToLocal(&carried)) {
    return;
  }
  v8::Local<v8::Value> thrown;
  {
    v8::TryCatch try_catch(isolate);
    if (hidden->Set(realm, name, carried).FromMaybe(false)) {
      // Marks the write as done; otherwise V8 would store the value on the wrapper as well. The
      // script's value is given here, not the carried one.
      info.GetReturnValue().Set(value);
      return;
    }
    thrown = try_catch.Exception();
  }
  if (!thrown.IsEmpty()) {
    world->ThrowFromRealm(thrown);
  }
}

// static
void DomWorld::IndexedGet(uint32_t index,
                          const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  DomWorld* world = HolderWorld(isolate, info.Holder());
  if (!world) {
    return;
  }
  v8::Local<v8::Object> hidden = world->HiddenOf(info.Holder());
  if (hidden.IsEmpty()) {
    return;
  }
  // A named interface's items may come from its proxy's traps (a rule
  // list's), not from own properties.
  DocumentRealm::Member* member = MemberOf(info.Data());
  const bool named =
      (world->realm()->interfaces()[member->interface_index]->flags &
       DocumentRealm::kNamed) != 0;
  v8::Local<v8::Context> realm = world->realm()->context();
  v8::Local<v8::Value> value;
  {
    v8::TryCatch try_catch(isolate);
    // On a list with 3 own items, index 3 is not an own property, so nothing is set and script
    // reads undefined. For a named interface the value itself decides, and undefined stands for no
    // item.
    if ((!named && !hidden->HasOwnProperty(realm, index).FromMaybe(false)) ||
        !hidden->Get(realm, index).ToLocal(&value) ||
        (named && value->IsUndefined())) {
      return;
    }
  }
  v8::Local<v8::Value> carried;
  if (world->ToWorld(value).ToLocal(&carried)) {
    info.GetReturnValue().Set(carried);
  }
}

// static
void DomWorld::HiddenCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The way from the realm into a function of the world. The world the function was created in is
  // the one it runs in and reports to; the world that handed it over may be another, and its
  // wrappers are used for this and the arguments if the security tokens match.
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Object> holder = info.Data().As<v8::Object>();
  v8::Local<v8::Value> target = holder->GetInternalField(0);
  v8::Local<v8::Context> home;
  // The world is found through the function's creation context when the call comes, because the
  // function may outlive the DomWorld it was made in.
  if (!target->IsFunction() ||
      !target.As<v8::Function>()->GetCreationContext().ToLocal(&home)) {
    return;
  }
  DomWorld* world = DomWorld::From(home);
  if (!world) {
    return;  // The world's context was released.
  }
  // A listener of one window on another's objects (an opener's on its
  // popup's, a parent's on its frame's), where the two reach each other's
  // globals (one origin, one world: the same security token), takes the
  // wrappers the other's world gave it, as its reads of them do: the
  // event's target is the node it listened on.
  DomWorld* carrier = world;
  v8::Local<v8::Value> given = holder->GetInternalField(1);
  v8::Local<v8::Context> given_context;
  if (given->IsObject() &&
      given.As<v8::Object>()->GetCreationContext().ToLocal(&given_context) &&
      given_context != home &&
      given_context->GetSecurityToken()->StrictEquals(
          home->GetSecurityToken())) {
    if (DomWorld* giver = DomWorld::From(given_context)) {
      carrier = giver;
    }
  }
  v8::Local<v8::Context> realm = carrier->realm()->context();
  v8::Context::Scope home_scope(home);
  if (info.IsConstructCall()) {
    // The realm makes an element of a world's custom element class: the
    // class runs in its world, and its element is the answer.
    v8::Local<v8::Object> made;
    v8::Local<v8::Value> thrown;
    {
      v8::TryCatch try_catch(isolate);
      // Made without arguments. The class's super() call comes back through
      // ConstructCustomElement, which asks the realm for the element, and ToHidden then unwraps
      // the finished object into that same element.
      if (!target.As<v8::Function>()
               ->NewInstance(home, 0, nullptr)
               .ToLocal(&made)) {
        thrown = try_catch.Exception();
      }
    }
    if (made.IsEmpty()) {
      if (!thrown.IsEmpty()) {
        // The exception goes to the world's sink and the realm gets undefined as its answer.
        world->Report(thrown);
      }
      return;
    }
    v8::Local<v8::Value> element;
    if (world->ToHidden(made).ToLocal(&element)) {
      info.GetReturnValue().Set(element);
    }
    return;
  }
  // A listener's `this` is the event's current target; a handleEvent
  // object's the object itself.
  v8::Local<v8::Value> receiver = info.This();
  v8::Local<v8::Value> origin;
  // The mark under the origin key shows that the receiver is a copy made for a listener object, as
  // opposed to the receiver of an ordinary function listener.
  const bool copy = info.This()
                        ->GetPrivate(realm, carrier->realm()->origin_key())
                        .ToLocal(&origin) &&
                    origin->IsObject();
  if (info.Length() > 0 && info[0]->IsObject() && !copy) {
    v8::Local<v8::Value> current;
    // A first argument without a currentTarget object, or with one that throws when read, leaves
    // the receiver as the realm passed it.
    v8::TryCatch try_catch(isolate);
    if (info[0]
            .As<v8::Object>()
            ->Get(realm, gin::StringToV8(isolate, "currentTarget"))
            .ToLocal(&current) &&
        current->IsObject()) {
      receiver = current;
    }
  }
  v8::Local<v8::Value> world_receiver;
  if (copy) {
    // The listener object itself, also when a window of the same origin
    // and world handed it over (a copy of it made here would call this
    // again without end).
    v8::Local<v8::Value> original =
        origin.As<v8::Object>()->GetInternalField(0);
    v8::Local<v8::Context> owner;
    // An original from a context with another security token is not called at all.
    if (!original->IsObject() ||
        !original.As<v8::Object>()->GetCreationContext().ToLocal(&owner) ||
        !owner->GetSecurityToken()->StrictEquals(home->GetSecurityToken())) {
      return;
    }
    world_receiver = original;
  } else if (!carrier->ToWorld(receiver).ToLocal(&world_receiver)) {
    return;
  }
  std::vector<v8::Local<v8::Value>> args;
  for (int i = 0; i < info.Length(); ++i) {
    v8::Local<v8::Value> carried;
    // If an argument cannot be carried, the function is not called and the realm gets undefined.
    if (!carrier->ToWorld(info[i]).ToLocal(&carried)) {
      return;
    }
    args.push_back(carried);
  }
  v8::Local<v8::Value> result;
  {
    v8::TryCatch try_catch(isolate);
    if (!target.As<v8::Function>()
             ->Call(home, world_receiver, static_cast<int>(args.size()),
                    args.data())
             .ToLocal(&result)) {
      // Termination is passed on to the realm's caller and not reported, since it has to stop the
      // remaining script as well.
      if (try_catch.HasTerminated()) {
        try_catch.ReThrow();
        return;
      }
      // A listener that throws is reported; the other listeners run.
      v8::Local<v8::Value> exception = try_catch.Exception();
      // The caught exception is cleared before the sink is called, so that what runs there does
      // not start with it still held here.
      try_catch.Reset();
      world->Report(exception);
      return;
    }
  }
  v8::Local<v8::Value> hidden;
  // The result goes back through the same world that carried the arguments, so a node returned by
  // the listener is unwrapped to its hidden object, and a primitive such as false arrives
  // unchanged.
  if (carrier->ToHidden(result).ToLocal(&hidden)) {
    info.GetReturnValue().Set(hidden);
  }
}

}  // namespace blink
