/*
 * Carries JavaScript values from one context, or world, to another. CarryValue starts a recursive
 * walk in CarryValueStep, which chooses by kind: primitives pass as they are, functions become
 * proxies, promises are forwarded, arrays and plain objects are rebuilt member by member, and what
 * is left is cloned by serialising. A CopyMemo handed down the walk maps source objects to their
 * copies, so shared references stay shared. A call on a proxy lands in ProxiedFunctionCallback,
 * which uses the same walk to carry the arguments one way and the result back.
 */
#include "src/renderer/world_bridge.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-message.h>
#include <v8-primitive.h>
#include <v8-promise.h>

#include <utility>

#include "platform/base/check.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/pending_promise.h"
#include "src/renderer/world_bridge_names.h"

namespace vireo {
namespace {

v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text).ToLocalChecked();
}

// ForApi gives the same private symbol for the same name throughout the isolate, so a key set
// while in one world can be read while in the other.
v8::Local<v8::Private> PrivateKey(v8::Isolate* isolate, const char* name) {
  return v8::Private::ForApi(isolate, Text(isolate, name));
}

// Picks the world whose Error constructor makes the exception, so that the side meant to catch it
// gets an error of its own kind.
v8::Local<v8::Context> ErrorContext(v8::Local<v8::Context> source,
                                    v8::Local<v8::Context> destination,
                                    CarryErrorSide side) {
  return side == CarryErrorSide::kThrowInSource ? source : destination;
}

// A string message of `value` when it is an object that has one.
bool ReadMessage(v8::Isolate* isolate,
                 v8::Local<v8::Context> context,
                 v8::Local<v8::Value> value,
                 v8::Local<v8::String>* out) {
  if (!value->IsObject())
    return false;
  v8::Local<v8::Value> message;
  if (!value.As<v8::Object>()
           ->Get(context, Text(isolate, "message"))
           .ToLocal(&message) ||
      !message->IsString()) {
    return false;
  }
  *out = message.As<v8::String>();
  return true;
}

// Defines `value` as an own, enumerable, writable data member of `copy`.
bool DefineMember(v8::Local<v8::Context> context,
                  v8::Local<v8::Object> copy,
                  v8::Local<v8::Value> key,
                  v8::Local<v8::Value> value) {
  // Integer keys arrive as numbers, because the key list is asked to keep them so, and take the
  // indexed overload. Names and symbols are used as they are, and other keys are turned into
  // strings.
  if (key->IsUint32()) {
    return copy
        ->CreateDataProperty(context, key.As<v8::Uint32>()->Value(), value)
        .FromMaybe(false);
  }
  v8::Local<v8::Name> name;
  if (key->IsName()) {
    name = key.As<v8::Name>();
  } else if (!key->ToString(context).ToLocal(&name)) {
    return false;
  }
  return copy->CreateDataProperty(context, name, value).FromMaybe(false);
}

// Kinds that are objects but are cloned rather than copied member by member.
bool IsPlainObject(v8::Local<v8::Value> value) {
  if (!value->IsObject())
    return false;
  if (value->IsDate() || value->IsArgumentsObject() ||
      value->IsBigIntObject() || value->IsBooleanObject() ||
      value->IsNumberObject() || value->IsStringObject() ||
      value->IsSymbolObject() || value->IsNativeError() || value->IsRegExp() ||
      value->IsPromise() || value->IsMap() || value->IsSet() ||
      value->IsMapIterator() || value->IsSetIterator() || value->IsWeakMap() ||
      value->IsWeakSet() || value->IsArrayBuffer() ||
      value->IsArrayBufferView() || value->IsArray() || value->IsDataView() ||
      value->IsSharedArrayBuffer() || value->IsGeneratorObject() ||
      value->IsModuleNamespaceObject() || value->IsWasmMemoryObject() ||
      value->IsWasmModuleObject() || value->IsProxy()) {
    return false;
  }
  // Host objects (native wrappers) are the serialiser's to judge.
  return value.As<v8::Object>()->InternalFieldCount() == 0;
}

// One forwarded promise: the promise made in the destination context and
// weak handles on both contexts. Shared by its two handler functions, each
// holding one reference; freed with the last of them.
struct ForwardState {
  ForwardState(v8::Isolate* isolate,
               v8::Local<v8::Context> source_context,
               v8::Local<v8::Context> destination_context)
      : promise(isolate),
        source(isolate, source_context),
        destination(isolate, destination_context) {
    // Weak handles, so that a promise that never settles does not keep a closed world's context
    // alive. Once a context is collected its handle reads as empty, which SettleForwardedPromise
    // tests.
    source.SetWeak();
    destination.SetWeak();
  }

  PendingPromise promise;
  v8::Global<v8::Context> source;
  v8::Global<v8::Context> destination;
  // Set by whichever handler runs first; the other then does nothing.
  bool spent = false;
  // Counts both handlers from the start, before either exists. A handler that cannot be made must
  // therefore give its reference back.
  int references = 2;
};

// One handler of a forwarded promise; runs at most once, freed when its
// function is collected.
struct ForwardHandler {
  ForwardState* state;
  bool rejection;
  v8::Global<v8::Function> function;
};

void ReleaseForwardState(ForwardState* state) {
  if (--state->references == 0)
    delete state;
}

// Runs when the garbage collector has taken the handler's function, so no further call can reach
// the handler. The weak handle must be reset in this callback, before the handler that holds it is
// deleted.
void OnForwardHandlerCollected(
    const v8::WeakCallbackInfo<ForwardHandler>& info) {
  ForwardHandler* handler = info.GetParameter();
  handler->function.Reset();
  ReleaseForwardState(handler->state);
  delete handler;
}

void SettleForwardedPromise(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* handler =
      static_cast<ForwardHandler*>(info.Data().As<v8::External>()->Value());
  ForwardState* state = handler->state;
  if (state->spent)
    return;
  // Set before the value is carried, because carrying can run getters in the source world, and
  // those must not settle the promise a second time.
  state->spent = true;
  v8::Isolate* isolate = info.GetIsolate();
  v8::HandleScope handle_scope(isolate);
  if (state->source.IsEmpty() || state->destination.IsEmpty())
    return;  // A world went away: the promise stays pending.
  v8::Local<v8::Context> source = state->source.Get(isolate);
  v8::Local<v8::Context> destination = state->destination.Get(isolate);
  v8::Local<v8::Value> settled = info[0];
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> carried;
  // The source's global stands in as parent: if the settled value is itself a function, its proxy
  // will call it with that global as receiver.
  bool ok =
      WorldBridge::CarryValue(source, destination, settled, source->Global(),
                              false, CarryErrorSide::kThrowInDestination)
          .ToLocal(&carried);
  // A value that cannot be carried still settles the promise. It is rejected with the text of the
  // caught exception or, when there is no message, with a fixed text that depends on which handler
  // ran.
  if (!ok || try_catch.HasCaught()) {
    v8::Local<v8::Message> message = try_catch.Message();
    if (!message.IsEmpty()) {
      v8::Local<v8::String> text = message->Get();
      v8::Context::Scope scope(destination);
      state->promise.Reject(v8::Exception::Error(text));
    } else {
      state->promise.RejectWithErrorText(handler->rejection
                                             ? kForwardedReasonNotCarried
                                             : kForwardedValueNotCarried);
    }
    return;
  }
  if (handler->rejection) {
    state->promise.Reject(carried);
    return;
  }
  PromiseResolutionScope scope(state->promise);
  state->promise.ResolverHandle()->Resolve(scope.context(), carried).Check();
}

// On success the handler belongs to its function and is freed when that is collected. On failure
// the handler is deleted here and its reference to the state is released, which may free the state
// if the other handler failed too.
bool MakeForwardHandler(v8::Isolate* isolate,
                        v8::Local<v8::Context> source,
                        ForwardState* state,
                        bool rejection,
                        v8::Local<v8::Function>* out) {
  auto* handler = new ForwardHandler{state, rejection, {}};
  if (!v8::Function::New(source, &SettleForwardedPromise,
                         v8::External::New(isolate, handler), 1,
                         v8::ConstructorBehavior::kThrow)
           .ToLocal(out)) {
    ReleaseForwardState(state);
    delete handler;
    return false;
  }
  handler->function.Reset(isolate, *out);
  // The function's data holds only a raw pointer to the handler, so the weak callback is what ties
  // the handler's life to the function.
  handler->function.SetWeak(handler, &OnForwardHandlerCollected,
                            v8::WeakCallbackType::kParameter);
  return true;
}

}  // namespace

// The slot count must be a power of two, since a hash is reduced to an index by masking with the
// count minus one. It starts at 16 and only ever doubles.
WorldBridge::CopyMemo::CopyMemo() : slots_(16) {}

WorldBridge::CopyMemo::~CopyMemo() = default;

void WorldBridge::CopyMemo::Remember(v8::Local<v8::Value> from,
                                     v8::Local<v8::Value> to) {
  if (from.IsEmpty() || !from->IsObject())
    return;
  // Keeps the table at most half full, so that a probe always meets an empty slot and ends. With
  // 16 slots the eighth entry still fits (8 * 2 = 16), while the ninth (9 * 2 = 18) first grows
  // the table to 32.
  if ((used_ + 1) * 2 > slots_.size())
    Grow();
  v8::Local<v8::Object> key = from.As<v8::Object>();
  int hash = key->GetIdentityHash();
  size_t mask = slots_.size() - 1;
  // Linear probing that wraps round at the end: with 16 slots, hash 31 starts at index 15 and
  // tries 0 next.
  for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.from.IsEmpty()) {
      slot = {hash, key, to};
      ++used_;
      return;
    }
    // Two objects may share an identity hash, so the hash is only a quick filter and the object
    // itself decides. Remembering an object again replaces its copy and leaves the count alone.
    if (slot.hash == hash && slot.from == key) {
      slot.to = to;
      return;
    }
  }
}

v8::MaybeLocal<v8::Value> WorldBridge::CopyMemo::Recall(
    v8::Local<v8::Value> from) const {
  if (from.IsEmpty() || !from->IsObject() || used_ == 0)
    return {};
  v8::Local<v8::Object> key = from.As<v8::Object>();
  int hash = key->GetIdentityHash();
  size_t mask = slots_.size() - 1;
  for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    // Entries are never removed, so the first empty slot on the probe path proves that the object
    // is not in the table.
    if (slot.from.IsEmpty())
      return {};
    if (slot.hash == hash && slot.from == key)
      return slot.to;
  }
}

void WorldBridge::CopyMemo::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_ = std::vector<Slot>(old.size() * 2);
  size_t mask = slots_.size() - 1;
  // Each entry is placed afresh, because the wider mask can move it: hash 20 sits at index 4 of 16
  // slots but at index 20 of 32. The keys are already distinct, so only an empty slot has to be
  // found, and the stored hash saves asking the object again.
  for (const Slot& slot : old) {
    if (slot.from.IsEmpty())
      continue;
    size_t i = static_cast<size_t>(slot.hash) & mask;
    while (!slots_[i].from.IsEmpty())
      i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

// static
v8::MaybeLocal<v8::Value> WorldBridge::CarryValue(
    v8::Local<v8::Context> source,
    v8::Local<v8::Context> destination,
    v8::Local<v8::Value> value,
    v8::Local<v8::Value> parent,
    bool support_dynamic_properties,
    CarryErrorSide error_side,
    CopyMemo* memo) {
  // Used when the caller passes no memo, so sharing is then kept within this one value only. A
  // caller that carries several values passes its own memo to keep sharing across them.
  CopyMemo local_memo;
  return CarryValueStep(source->GetIsolate(), source, destination->GetIsolate(),
                        destination, value, parent, memo ? memo : &local_memo,
                        support_dynamic_properties, 0, error_side);
}

// static
v8::MaybeLocal<v8::Value> WorldBridge::CarryValueStep(
    v8::Isolate* source_isolate,
    v8::Local<v8::Context> source,
    v8::Isolate* destination_isolate,
    v8::Local<v8::Context> destination,
    v8::Local<v8::Value> value,
    v8::Local<v8::Value> parent,
    CopyMemo* memo,
    bool support_dynamic_properties,
    int depth,
    CarryErrorSide error_side) {
  // Plain objects use two levels for each nesting and arrays one, since CreateProxyForObject is
  // entered at depth + 1 and adds another for its members. In [[x]] the x is at depth 2, in {a:
  // {b: x}} it is at depth 4. The check precedes the tests of kind, so even a primitive at the
  // limit throws.
  if (depth >= kMaxDepth) {
    v8::Local<v8::Context> context =
        ErrorContext(source, destination, error_side);
    v8::Context::Scope scope(context);
    v8::Isolate* isolate = context->GetIsolate();
    isolate->ThrowException(
        v8::Exception::TypeError(Text(isolate, kCarryTooDeepError)));
    return {};
  }

  // Primitives belong to no context, so the same handle serves in both worlds.
  if (value->IsString() || value->IsNumber() || value->IsNullOrUndefined() ||
      value->IsBoolean() || (value->IsSymbol() && !value->IsPrivate()) ||
      value->IsBigInt()) {
    return value;
  }

  v8::Local<v8::Value> cached;
  // Asked before any test of kind, so that an object met twice gives one copy and a cycle through
  // a plain object ends here.
  if (memo->Recall(value).ToLocal(&cached))
    return cached;

  if (value->IsFunction()) {
    return CarryFunction(source_isolate, source, destination_isolate,
                         destination, value.As<v8::Function>(), parent, memo,
                         support_dynamic_properties);
  }

  if (value->IsPromise()) {
    return ForwardPromise(source_isolate, source, destination_isolate,
                          destination, value.As<v8::Promise>(), memo);
  }

  // Only the message crosses: a TypeError arrives as a plain Error made in the destination. When
  // the error has no string message, the text V8 would report for it is used. Errors are not
  // remembered, so one error met twice becomes two.
  if (value->IsNativeError()) {
    v8::Context::Scope destination_scope(destination);
    v8::Local<v8::String> message;
    if (!ReadMessage(source_isolate, source, value, &message)) {
      v8::Context::Scope source_scope(source);
      message = v8::Exception::CreateMessage(source_isolate, value)->Get();
    }
    return v8::Exception::Error(message);
  }

  // A DOM element arrives as the destination world's own wrapper of it, so
  // that both worlds compare one element as one.
  if (value->IsObject()) {
    v8::Local<v8::Object> wrapper = blink::WebLocalFrame::WrapperInWorld(
        source, value.As<v8::Object>(), destination);
    if (!wrapper.IsEmpty()) {
      memo->Remember(value, wrapper);
      return wrapper;
    }
  }

  if (value->IsArray()) {
    v8::Context::Scope destination_scope(destination);
    v8::Local<v8::Array> array = value.As<v8::Array>();
    // The length is read once, so elements that a getter adds during the walk are not copied. A
    // hole is read like any element and normally becomes a real undefined: [1, , 3] arrives as [1,
    // undefined, 3].
    uint32_t length = array->Length();
    v8::Local<v8::Array> copy = v8::Array::New(destination_isolate, length);
    for (uint32_t i = 0; i < length; ++i) {
      v8::Local<v8::Value> element;
      if (!array->Get(source, i).ToLocal(&element))
        return {};
      v8::Local<v8::Value> carried;
      // The array itself is passed as parent, so a function stored in it will later be called with
      // the array as receiver. One element that cannot be carried fails the whole array.
      if (!CarryValueStep(source_isolate, source, destination_isolate,
                          destination, element, array, memo,
                          support_dynamic_properties, depth + 1, error_side)
               .ToLocal(&carried)) {
        return {};
      }
      if (!copy->CreateDataProperty(destination, i, carried).FromMaybe(false))
        return {};
    }
    // Only a complete copy is remembered, so an array holding itself
    // recurses until the depth limit.
    memo->Remember(array, copy);
    return copy;
  }

  if (IsPlainObject(value)) {
    return CreateProxyForObject(
        source_isolate, value.As<v8::Object>(), source, destination_isolate,
        destination, memo, support_dynamic_properties, depth + 1, error_side);
  }

  // What reaches this point includes dates, maps, sets, regular expressions and buffers, as well
  // as native wrappers for which no counterpart was found. Serialising runs in the context chosen
  // by the error side, so that a failure throws there.
  blink::CloneableMessage message;
  {
    v8::Local<v8::Context> context =
        ErrorContext(source, destination, error_side);
    v8::Context::Scope scope(context);
    if (!SerializeForIpc(context->GetIsolate(), value, &message))
      return {};
  }
  v8::Context::Scope destination_scope(destination);
  v8::Local<v8::Value> clone = DeserializeFromIpc(destination_isolate, message);
  memo->Remember(value, clone);
  return clone;
}

// static
v8::MaybeLocal<v8::Value> WorldBridge::CreateProxyForObject(
    v8::Isolate* source_isolate,
    v8::Local<v8::Object> object,
    v8::Local<v8::Context> source,
    v8::Isolate* destination_isolate,
    v8::Local<v8::Context> destination,
    CopyMemo* memo,
    bool support_dynamic_properties,
    int depth,
    CarryErrorSide error_side) {
  v8::Local<v8::Object> copy;
  {
    v8::Context::Scope destination_scope(destination);
    copy = v8::Object::New(destination_isolate);
  }
  // Before the members, so that cycles and shared members find the copy.
  memo->Remember(object, copy);

  v8::Local<v8::Array> keys;
  {
    v8::Context::Scope source_scope(source);
    // Takes own enumerable keys only, so nothing inherited is copied. Symbol keys are included, as
    // the filter does not leave them out, and integer keys stay numbers for DefineMember. When the
    // keys cannot be listed the copy stays empty.
    if (!object
             ->GetPropertyNames(source, v8::KeyCollectionMode::kOwnOnly,
                                v8::PropertyFilter::ONLY_ENUMERABLE,
                                v8::IndexFilter::kIncludeIndices,
                                v8::KeyConversionMode::kKeepNumbers)
             .ToLocal(&keys)) {
      return copy;
    }
  }

  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    if (!keys->Get(source, i).ToLocal(&key))
      continue;

    // In this mode an accessor is carried as an accessor, with proxies for its getter and setter,
    // so the copy's property stays live. Otherwise the code further down reads the getter once and
    // stores its value. Both ways a data property is copied by value.
    if (support_dynamic_properties) {
      v8::Context::Scope source_scope(source);
      v8::Local<v8::Name> name;
      if (key->IsName()) {
        name = key.As<v8::Name>();
      } else {
        v8::Local<v8::String> index_name;
        if (!key->ToString(source).ToLocal(&index_name))
          continue;
        name = index_name;
      }
      // The descriptor is looked up by name, so an integer key such as 0 has been turned into the
      // string "0" first.
      v8::Local<v8::Value> descriptor;
      if (!object->GetOwnPropertyDescriptor(source, name)
               .ToLocal(&descriptor) ||
          !descriptor->IsObject()) {
        continue;
      }
      {
        v8::Local<v8::Object> fields = descriptor.As<v8::Object>();
        v8::Local<v8::String> get_key = Text(source_isolate, "get");
        v8::Local<v8::String> set_key = Text(source_isolate, "set");
        // Own members only: the descriptor's prototype is the source
        // world's, which that world's scripts may have given a "get".
        bool has_getter =
            fields->HasOwnProperty(source, get_key).FromMaybe(false);
        bool has_setter =
            fields->HasOwnProperty(source, set_key).FromMaybe(false);
        if (has_getter || has_setter) {
          v8::Local<v8::Value> getter;
          v8::Local<v8::Value> setter;
          if (!fields->Get(source, get_key).ToLocal(&getter) ||
              !fields->Get(source, set_key).ToLocal(&setter)) {
            continue;
          }
          v8::Context::Scope destination_scope(destination);
          v8::Local<v8::Value> carried_getter;
          v8::Local<v8::Value> carried_setter;
          // An accessor may have only one half. The missing one is undefined in the descriptor,
          // its carried handle stays empty, and undefined is put back for it below. The depth
          // restarts at 1 without harm, because a function is wrapped and not walked into.
          if (!getter->IsUndefined() &&
              !CarryValueStep(source_isolate, source, destination_isolate,
                              destination, getter, object, memo, true, 1,
                              error_side)
                   .ToLocal(&carried_getter)) {
            continue;
          }
          if (!setter->IsUndefined() &&
              !CarryValueStep(source_isolate, source, destination_isolate,
                              destination, setter, object, memo, true, 1,
                              error_side)
                   .ToLocal(&carried_setter)) {
            continue;
          }
          v8::PropertyDescriptor accessor(
              carried_getter.IsEmpty()
                  ? v8::Undefined(destination_isolate).As<v8::Value>()
                  : carried_getter,
              carried_setter.IsEmpty()
                  ? v8::Undefined(destination_isolate).As<v8::Value>()
                  : carried_setter);
          accessor.set_enumerable(true);
          accessor.set_configurable(true);
          copy->DefineProperty(destination, name, accessor).FromMaybe(false);
          continue;
        }
      }
    }

    v8::Local<v8::Value> member;
    {
      v8::Context::Scope source_scope(source);
      // The key list was taken before any member was read, and a getter read earlier in the loop
      // may have deleted this member since; such a key is skipped.
      if (!object->Has(source, key).FromMaybe(false) ||
          !object->Get(source, key).ToLocal(&member)) {
        continue;
      }
    }
    v8::Local<v8::Value> carried;
    // A member that cannot be carried fails the whole object. The source object is the parent, so
    // its methods keep it as their receiver when called through their proxies.
    if (!CarryValueStep(source_isolate, source, destination_isolate,
                        destination, member, object, memo,
                        support_dynamic_properties, depth + 1, error_side)
             .ToLocal(&carried)) {
      return {};
    }
    v8::Context::Scope destination_scope(destination);
    // Defined, never assigned: a "__proto__" key stays an own member, and
    // no setter of the destination's prototypes sees the value.
    if (!DefineMember(destination, copy, key, carried)) {
      return {};
    }
  }
  return copy;
}

// static
v8::MaybeLocal<v8::Value> WorldBridge::CarryFunction(
    v8::Isolate* source_isolate,
    v8::Local<v8::Context> source,
    v8::Isolate* destination_isolate,
    v8::Local<v8::Context> destination,
    v8::Local<v8::Function> function,
    v8::Local<v8::Value> parent,
    CopyMemo* memo,
    bool support_dynamic_properties) {
  v8::Local<v8::Value> target;
  {
    v8::Context::Scope source_scope(source);
    // A proxy remembers the function it stands for under this private key, which scripts cannot
    // see. Other functions give undefined here.
    if (!function
             ->GetPrivate(source, PrivateKey(source_isolate, kProxyTargetKey))
             .ToLocal(&target)) {
      target = v8::Undefined(source_isolate);
    }
  }
  v8::Context::Scope destination_scope(destination);
  if (target->IsFunction()) {
    v8::Local<v8::Context> home;
    // Only a proxy whose target was made in the destination is unwrapped. A function f of world A
    // reaches B as a proxy p, and carrying p back to A gives f itself; carrying p on to a third
    // world C wraps p once more.
    if (target.As<v8::Function>()->GetCreationContext().ToLocal(&home) &&
        home == destination) {
      return target;  // A proxy going back to its home world.
    }
  }
  v8::Isolate* isolate = destination_isolate;
  // The state object travels as the callback's data and holds the function, its receiver and the
  // flag under private keys. It keeps the function and the receiver alive for as long as the proxy
  // lives.
  v8::Local<v8::Object> state = v8::Object::New(isolate);
  state
      ->SetPrivate(destination, PrivateKey(isolate, kStateFunctionKey),
                   function)
      .Check();
  state->SetPrivate(destination, PrivateKey(isolate, kStateReceiverKey), parent)
      .Check();
  state
      ->SetPrivate(destination, PrivateKey(isolate, kStateFlagKey),
                   v8::Boolean::New(isolate, support_dynamic_properties))
      .Check();
  v8::Local<v8::Function> proxy;
  if (!v8::Function::New(destination, &ProxiedFunctionCallback, state, 0)
           .ToLocal(&proxy)) {
    return {};
  }
  proxy->SetPrivate(destination, PrivateKey(isolate, kProxyTargetKey), function)
      .Check();
  // Remembered so that the same function met again in this walk gives the same proxy and compares
  // equal in the destination.
  memo->Remember(function, proxy);
  return proxy;
}

// static
v8::Local<v8::Value> WorldBridge::ForwardPromise(
    v8::Isolate* source_isolate,
    v8::Local<v8::Context> source,
    v8::Isolate* destination_isolate,
    v8::Local<v8::Context> destination,
    v8::Local<v8::Promise> promise,
    CopyMemo* memo) {
  v8::Context::Scope destination_scope(destination);
  auto* state = new ForwardState(destination_isolate, source, destination);
  // Taken before the handlers are made, because the state is already freed on return if both of
  // them fail.
  v8::Local<v8::Promise> forwarded = state->promise.PromiseObject();
  {
    v8::Context::Scope source_scope(source);
    v8::Local<v8::Function> on_fulfilled;
    v8::Local<v8::Function> on_rejected;
    bool made =
        MakeForwardHandler(source_isolate, source, state, false, &on_fulfilled);
    // The call stands before "&& made" so that the second handler is attempted even when the first
    // failed. Were it skipped, its reference would never be released and the state would leak.
    made =
        MakeForwardHandler(source_isolate, source, state, true, &on_rejected) &&
        made;
    // With a handler missing nothing is attached, and the forwarded promise stays pending.
    if (made)
      promise->Then(source, on_fulfilled, on_rejected).IsEmpty();
  }
  // The promise is returned at once, without waiting for the source to settle. Remembering it
  // makes a second mention of the source promise give this one again.
  memo->Remember(promise, forwarded);
  return forwarded;
}

// static
void WorldBridge::ProxiedFunctionCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  CHECK(info.Data()->IsObject());
  v8::Local<v8::Object> state = info.Data().As<v8::Object>();
  // Inside the callback the current context is the one the proxy was made in, that is, the
  // caller's side. The function's own creation context is the other side.
  v8::Local<v8::Context> calling = isolate->GetCurrentContext();
  v8::Local<v8::Value> target;
  v8::Local<v8::Value> receiver;
  v8::Local<v8::Value> flag;
  if (!state->GetPrivate(calling, PrivateKey(isolate, kStateFunctionKey))
           .ToLocal(&target) ||
      !state->GetPrivate(calling, PrivateKey(isolate, kStateReceiverKey))
           .ToLocal(&receiver) ||
      !state->GetPrivate(calling, PrivateKey(isolate, kStateFlagKey))
           .ToLocal(&flag) ||
      !target->IsFunction()) {
    // Returning without a value makes the call give undefined.
    return;
  }
  v8::Local<v8::Function> function = target.As<v8::Function>();
  bool support_dynamic_properties = flag->IsTrue();
  v8::Local<v8::Context> home;
  if (!function->GetCreationContext().ToLocal(&home))
    return;
  v8::Context::Scope home_scope(home);

  // One memo serves all the arguments: in p(o, o) the function receives the same copy twice. The
  // result is carried with a memo of its own, so a plain object that is passed in and returned
  // comes back as a new copy and not as the caller's object.
  CopyMemo memo;
  std::vector<v8::Local<v8::Value>> arguments;
  arguments.reserve(info.Length());
  for (int i = 0; i < info.Length(); ++i) {
    v8::Local<v8::Value> carried;
    // For arguments the caller's world is the source, so an error thrown on that side is the
    // caller's own. It is left pending by the return, and the function is not called at all.
    if (!CarryValue(calling, home, info[i], calling->Global(),
                    support_dynamic_properties, CarryErrorSide::kThrowInSource,
                    &memo)
             .ToLocal(&carried)) {
      return;
    }
    arguments.push_back(carried);
  }

  v8::Local<v8::Value> result;
  v8::Local<v8::String> thrown_message;
  {
    v8::TryCatch try_catch(isolate);
    // The receiver is the parent recorded when the function was carried; the "this" of the proxy
    // call is not used.
    if (!function
             ->Call(home, receiver, static_cast<int>(arguments.size()),
                    arguments.data())
             .ToLocal(&result)) {
      // Only the text of what was thrown is kept, and the caller gets a new Error of its own
      // world. Throwing something without a string message, such as a number, gives the fixed
      // text.
      if (!try_catch.HasCaught() ||
          !ReadMessage(isolate, home, try_catch.Exception(), &thrown_message)) {
        thrown_message = Text(isolate, kProxyThrewWithoutMessage);
      }
    }
  }
  // Thrown once the try-catch is closed, so that it reaches the caller.
  if (!thrown_message.IsEmpty()) {
    v8::Context::Scope calling_scope(calling);
    isolate->ThrowException(v8::Exception::Error(thrown_message));
    return;
  }

  v8::Local<v8::String> error_text;
  {
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> carried;
    // The direction is reversed here: the function's world is now the source and the caller's the
    // destination, so the error side is the destination to land in the caller's world again.
    if (CarryValue(home, calling, result, home->Global(),
                   support_dynamic_properties,
                   CarryErrorSide::kThrowInDestination)
            .ToLocal(&carried)) {
      info.GetReturnValue().Set(carried);
      return;
    }
    v8::Local<v8::Message> message = try_catch.Message();
    // Only the text leaves this block, because the caught exception is dropped when the try-catch
    // closes. The error is then made anew and thrown outside it, where the caller can catch it.
    error_text = message.IsEmpty() ? Text(isolate, kProxyResultNotCarried)
                                   : message->Get();
  }
  v8::Context::Scope calling_scope(calling);
  isolate->ThrowException(v8::Exception::Error(error_text));
}

}  // namespace vireo
