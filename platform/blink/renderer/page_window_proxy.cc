// The window a page reaches of another page it opened, or that opened it:
// one object for the window's whole life, as a browser's window proxy is.
// While the window's document is in this renderer and of the caller's
// origin, the object forwards to that document's window in the caller's
// world; otherwise it holds only the members another origin may use.

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-proxy.h>

#include <string_view>
#include <utility>

#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

v8::Local<v8::String> Text(v8::Isolate* isolate, std::string_view text) {
  return gin::StringToV8(isolate, text);
}

// The key under which a proxy's target holds its forwarder data. ForApi gives the same private for
// the same name throughout an isolate, so WindowForwarder, which writes it, and ForwardedGlobal,
// which reads it, meet on one key. Script can't list or read a private.
v8::Local<v8::Private> ForwarderKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, "vireo.windowForwarder"));
}

// Holds, on the same target, the object made by MakeProxy that ForwardTarget falls back to when
// the live window can't be reached.
v8::Local<v8::Private> OtherOriginKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate,
                             Text(isolate, "vireo.windowForwarder.other"));
}

// Both names count, since a removal has to cancel a listener already kept for the next document. A
// symbol key is not a string and gives false before any conversion.
bool IsListenerMethod(v8::Isolate* isolate, v8::Local<v8::Value> key) {
  if (!key->IsString()) {
    return false;
  }
  v8::String::Utf8Value text(isolate, key);
  // Utf8Value yields a null pointer when the conversion fails, and a string_view must not be built
  // from null, so an empty text stands in for it.
  const std::string_view name(*text ? *text : "", text.length());
  return name == "addEventListener" || name == "removeEventListener";
}

}  // namespace

// static
bool PageWindows::ForwarderData(v8::Isolate* isolate,
                                v8::Local<v8::Value> data,
                                PageWindows** self,
                                int32_t* window,
                                int* world_id) {
  // Unpacks the array that WindowForwarder stores: serial at 0, window id at 1, world id at 2. The
  // out parameters are written before the last check, so after a false result they may hold values
  // that must not be used.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!data->IsArray()) {
    return false;
  }
  v8::Local<v8::Array> items = data.As<v8::Array>();
  v8::Local<v8::Value> serial;
  v8::Local<v8::Value> target;
  v8::Local<v8::Value> world;
  // The serial is tested as a Number because WindowForwarder stores it as one, while the two ids
  // must be exact 32-bit integers. An array of another shape is refused here, before anything is
  // looked up.
  if (!items->Get(context, 0).ToLocal(&serial) ||
      !items->Get(context, 1).ToLocal(&target) ||
      !items->Get(context, 2).ToLocal(&world) || !serial->IsNumber() ||
      !target->IsInt32() || !world->IsInt32()) {
    return false;
  }
  *self = FromSerial(serial.As<v8::Number>()->Value());
  *window = target.As<v8::Int32>()->Value();
  *world_id = world.As<v8::Int32>()->Value();
  // A forwarder of a document its frame no longer shows stands for
  // nothing: the frame's origin may have changed since.
  return *self && (*self)->frame_->HasWorld(*world_id) &&
         (*self)->frame_->GetScriptContextFromWorldId(*world_id) ==
             (*self)->forwarder_contexts_[*world_id].Get(isolate);
}

// Decides anew at each call whether the window can be reached directly. The answer is empty when
// the frame is not found here, has another origin, or lacks the caller's world, so one forwarder
// can switch between live and restricted as the window navigates.
v8::Local<v8::Object> PageWindows::LiveGlobalOf(int32_t window, int world_id) {
  WebLocalFrame* local = LocalFrameWithId(window);
  // Worlds other than the main one must already exist in the target frame; the main world needs no
  // such test.
  if (!local || !SameOriginWith(local) ||
      (world_id != kMainWorldId && !local->HasWorld(world_id))) {
    return {};
  }
  v8::Local<v8::Context> other = local->GetScriptContextFromWorldId(world_id);
  return other.IsEmpty() ? v8::Local<v8::Object>() : other->Global();
}

// static
v8::Local<v8::Object> PageWindows::ForwardedGlobal(
    v8::Local<v8::Object> object) {
  // Turns a forwarder back into the window global it stands for. A proxy the page made itself has
  // no private on its target, so the lookup gives undefined, ForwarderData finds no array and the
  // result is empty. A revoked proxy has a null target and ends the same way.
  if (!object->IsProxy()) {
    return {};
  }
  v8::Isolate* isolate = object->GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> target = object.As<v8::Proxy>()->GetTarget();
  v8::Local<v8::Value> data;
  PageWindows* self = nullptr;
  int32_t window = 0;
  int world_id = 0;
  if (!target->IsObject() ||
      !target.As<v8::Object>()
           ->GetPrivate(context, ForwarderKey(isolate))
           .ToLocal(&data) ||
      !ForwarderData(isolate, data, &self, &window, &world_id)) {
    return {};
  }
  return self->LiveGlobalOf(window, world_id);
}

v8::Local<v8::Object> PageWindows::WindowForwarder(
    v8::Local<v8::Context> context,
    int32_t window) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  // Forwarders are kept per world and window, as worlds must not share objects: window 7 seen from
  // worlds 0 and 3 has the keys (0, 7) and (3, 7), and two forwarders.
  const int world_id = WebLocalFrame::WorldIdOfContext(context);
  const auto key = std::make_pair(world_id, window);
  auto known = forwarders_.find(key);
  if (known != forwarders_.end()) {
    v8::Local<v8::Object> forwarder = known->second.Get(isolate);
    // A forwarder made in an earlier document's context is not handed to the new one. It is
    // replaced below under the same key. Within one context the same object comes back, which
    // keeps comparisons of the window with itself true.
    if (forwarder->GetCreationContextChecked() == context) {
      return scope.Escape(forwarder);
    }
  }
  // The traps get a serial, not a pointer, so a trap that runs after this object has gone finds
  // nothing through FromSerial instead of reading freed memory. The order of the items must match
  // the indexes read in ForwarderData.
  v8::Local<v8::Value> data_items[] = {v8::Number::New(isolate, serial_),
                                       v8::Integer::New(isolate, window),
                                       v8::Integer::New(isolate, world_id)};
  v8::Local<v8::Array> data = v8::Array::New(isolate, data_items, 3);
  // V8 checks what the traps report against this target. As it is empty, extensible and without a
  // prototype, it does not contradict the properties and prototype of the real window.
  v8::Local<v8::Object> target =
      v8::Object::New(isolate, v8::Null(isolate), nullptr, nullptr, 0);
  target->SetPrivate(context, ForwarderKey(isolate), data).FromMaybe(false);
  // Made once and kept with the target, so the window's restricted side is the same object at each
  // use.
  target
      ->SetPrivate(context, OtherOriginKey(isolate), MakeProxy(context, window))
      .FromMaybe(false);
  // The null prototype keeps trap lookup to the handler itself. Otherwise an operation with no
  // entry below, such as setPrototypeOf, would look for its trap on Object.prototype, which the
  // page can change.
  v8::Local<v8::Object> handler =
      v8::Object::New(isolate, v8::Null(isolate), nullptr, nullptr, 0);
  const std::pair<const char*, v8::FunctionCallback> traps[] = {
      {"get", &PageWindows::ForwardGet},
      {"set", &PageWindows::ForwardSet},
      {"has", &PageWindows::ForwardHas},
      {"deleteProperty", &PageWindows::ForwardDelete},
      {"ownKeys", &PageWindows::ForwardOwnKeys},
      {"getOwnPropertyDescriptor", &PageWindows::ForwardDescriptor},
      {"defineProperty", &PageWindows::ForwardDefine},
      {"getPrototypeOf", &PageWindows::ForwardPrototype},
  };
  for (const auto& [name, trap] : traps) {
    handler
        ->Set(context, Text(isolate, name),
              v8::Function::New(context, trap, data).ToLocalChecked())
        .FromMaybe(false);
  }
  v8::Local<v8::Proxy> forwarder;
  // Without a proxy the caller still gets the restricted object. It is not recorded in
  // forwarders_, so the next call tries again.
  if (!v8::Proxy::New(context, target, handler).ToLocal(&forwarder)) {
    return scope.Escape(MakeProxy(context, window));
  }
  forwarders_[key].Reset(isolate, forwarder);
  // ForwarderData compares this context with the one the frame shows now. Without the entry, each
  // trap of the new forwarder would be refused.
  forwarder_contexts_[world_id].Reset(isolate, context);
  return scope.Escape(forwarder);
}

// The trap's window now: its live global (`*live`) or the object of the
// members another origin may use (`*other`). False when the frame that
// made the forwarder went.
// static
bool PageWindows::ForwardTarget(const v8::FunctionCallbackInfo<v8::Value>& info,
                                v8::Local<v8::Object>* live,
                                v8::Local<v8::Object>* other) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  PageWindows* self = nullptr;
  int32_t window = 0;
  int world_id = 0;
  // V8 passes the proxy's own target as the first argument of a trap, so info[0] is the object
  // that carries the private read below.
  if (!ForwarderData(isolate, info.Data(), &self, &window, &world_id) ||
      info.Length() < 1 || !info[0]->IsObject()) {
    return false;
  }
  *live = self->LiveGlobalOf(window, world_id);
  v8::Local<v8::Value> value;
  // The restricted object is looked up only when there is no live global, so at most one of the
  // two handles is filled. Callers rely on this when they choose with live.IsEmpty().
  if (live->IsEmpty() &&
      info[0]
          .As<v8::Object>()
          ->GetPrivate(context, OtherOriginKey(isolate))
          .ToLocal(&value) &&
      value->IsObject()) {
    *other = value.As<v8::Object>();
  }
  return !live->IsEmpty() || !other->IsEmpty();
}

// static
void PageWindows::ForwardGet(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> live;
  v8::Local<v8::Object> other;
  // The get trap receives target, key and receiver. Returning without a value makes the property
  // read as undefined.
  if (info.Length() < 2 || !ForwardTarget(info, &live, &other)) {
    return;
  }
  v8::Local<v8::Object> from = live.IsEmpty() ? other : live;
  v8::Local<v8::Value> value;
  // An exception thrown by a getter of the window stays pending, and the caller of the trap sees
  // it.
  if (!from->Get(context, info[1]).ToLocal(&value)) {
    return;
  }
  // The window's own names of itself (`window`, `self`, `frames`, and
  // `parent`/`top` of a top window) give this object back, as a browser's
  // window proxy is one object.
  if (value->StrictEquals(from) && info.Length() > 2 && info[2]->IsProxy() &&
      info[2].As<v8::Proxy>()->GetTarget()->StrictEquals(info[0])) {
    info.GetReturnValue().Set(info[2]);
    return;
  }
  // Listeners the opener adds to a window still on its initial empty
  // document go with the window to its next document of the same origin,
  // as the browser's window object does.
  if (!live.IsEmpty() && value->IsFunction() &&
      IsListenerMethod(isolate, info[1])) {
    WebLocalFrame* frame =
        WebLocalFrame::FrameForContext(live->GetCreationContextChecked());
    if (frame && frame->IsOnInitialEmptyDocument()) {
      // CarryListener unpacks these by index: the forwarder's data, the window's real method, and
      // the name that tells adding from removing.
      v8::Local<v8::Value> items[] = {info.Data(), value, info[1]};
      value = v8::Function::New(context, &PageWindows::CarryListener,
                                v8::Array::New(isolate, items, 3))
                  .ToLocalChecked();
    }
  }
  info.GetReturnValue().Set(value);
}

// static
void PageWindows::ForwardSet(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> live;
  v8::Local<v8::Object> other;
  // The answer is true even for a write that is ignored, because a set trap that returns false
  // makes strict-mode code throw a TypeError.
  info.GetReturnValue().Set(true);
  if (info.Length() < 3 || !ForwardTarget(info, &live, &other)) {
    return;
  }
  if (!live.IsEmpty()) {
    // The document in place gets the value first. CarryProperty depends on this order: a new
    // property of the opener must already exist on the global to be recognised as plain data.
    live->Set(context, info[1], info[2]).FromMaybe(false);
    PageWindows* self = nullptr;
    int32_t window = 0;
    int world_id = 0;
    WebLocalFrame* frame = nullptr;
    // Looked up after the write, since a setter may run script that closes or navigates either
    // window. A frame gone by now has nothing to carry to.
    if (ForwarderData(isolate, info.Data(), &self, &window, &world_id)) {
      frame = LocalFrameWithId(window);
    }
    if (frame && frame->IsOnInitialEmptyDocument()) {
      frame->page_windows()->CarryProperty(self, world_id, live, info[1],
                                           info[2]);
    }
    return;
  }
  // Another origin's window: only its location may be set.
  if (info[1]->IsString() &&
      info[1].As<v8::String>()->StringEquals(Text(isolate, "location"))) {
    other->Set(context, info[1], info[2]).FromMaybe(false);
  }
}

// static
void PageWindows::ForwardHas(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Object> live;
  v8::Local<v8::Object> other;
  // False stands for a window that can't be reached. For a reachable one the question goes to the
  // live global or, across origins, to the restricted object, so `in` agrees with what ForwardGet
  // can read.
  info.GetReturnValue().Set(false);
  if (info.Length() < 2 || !ForwardTarget(info, &live, &other) ||
      !info[1]->IsName()) {
    return;
  }
  v8::Local<v8::Object> from = live.IsEmpty() ? other : live;
  info.GetReturnValue().Set(from->Has(context, info[1]).FromMaybe(false));
}

// static
void PageWindows::ForwardDelete(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Object> live;
  v8::Local<v8::Object> other;
  // Deleting is refused across origins. A delete trap that returns false makes `delete` throw in
  // strict mode and evaluate to false elsewhere.
  info.GetReturnValue().Set(false);
  if (info.Length() < 2 || !ForwardTarget(info, &live, &other) ||
      live.IsEmpty()) {
    return;
  }
  info.GetReturnValue().Set(live->Delete(context, info[1]).FromMaybe(false));
}

// static
void PageWindows::ForwardOwnKeys(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> live;
  v8::Local<v8::Object> other;
  // An ownKeys trap has to return an object, or V8 throws a TypeError, so an empty list is set
  // before anything can fail.
  info.GetReturnValue().Set(v8::Array::New(isolate));
  if (!ForwardTarget(info, &live, &other)) {
    return;
  }
  v8::Local<v8::Object> from = live.IsEmpty() ? other : live;
  v8::Local<v8::Array> keys;
  // Indexes are converted because ownKeys may list only strings and symbols: key 0 has to be
  // reported as "0". ALL_PROPERTIES brings in symbols and non-enumerable names too.
  if (from->GetOwnPropertyNames(context, v8::ALL_PROPERTIES,
                                v8::KeyConversionMode::kConvertToString)
          .ToLocal(&keys)) {
    info.GetReturnValue().Set(keys);
  }
}

// static
void PageWindows::ForwardDescriptor(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> live;
  v8::Local<v8::Object> other;
  // Leaving the result undefined reports that there is no such property, which the empty,
  // extensible target permits.
  if (info.Length() < 2 || !ForwardTarget(info, &live, &other) ||
      !info[1]->IsName()) {
    return;
  }
  v8::Local<v8::Object> from = live.IsEmpty() ? other : live;
  v8::Local<v8::Value> descriptor;
  if (!from->GetOwnPropertyDescriptor(context, info[1].As<v8::Name>())
           .ToLocal(&descriptor) ||
      !descriptor->IsObject()) {
    return;
  }
  // The forwarder's own target holds nothing: a property it reports must
  // be configurable.
  descriptor.As<v8::Object>()
      ->Set(context, Text(isolate, "configurable"), v8::True(isolate))
      .FromMaybe(false);
  info.GetReturnValue().Set(descriptor);
}

// static
void PageWindows::ForwardDefine(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> live;
  v8::Local<v8::Object> other;
  // Defining is allowed on a live window alone. False makes Object.defineProperty throw, while
  // Reflect.defineProperty hands it back.
  info.GetReturnValue().Set(false);
  if (info.Length() < 3 || !ForwardTarget(info, &live, &other) ||
      live.IsEmpty() || !info[1]->IsName() || !info[2]->IsObject()) {
    return;
  }
  v8::Local<v8::Object> given = info[2].As<v8::Object>();
  // Tells a field that is absent from one given as undefined, since leaving a flag out of a
  // definition differs from setting it.
  auto field = [&](const char* name, v8::Local<v8::Value>* value) {
    v8::Local<v8::String> key = Text(isolate, name);
    return given->Has(context, key).FromMaybe(false) &&
           given->Get(context, key).ToLocal(value);
  };
  v8::Local<v8::Value> value;
  v8::Local<v8::Value> getter;
  v8::Local<v8::Value> setter;
  v8::Local<v8::Value> flag;
  const bool has_value = field("value", &value);
  const bool has_getter = field("get", &getter);
  const bool has_setter = field("set", &setter);
  std::unique_ptr<v8::PropertyDescriptor> descriptor;
  // V8 fixes the kind of a descriptor in its constructor, so an accessor has to be picked out
  // before a data property. `{get: f}` takes this branch with an undefined setter, `{value: 1,
  // writable: true}` the next, and `{value: 1}` the last, which leaves writable unset.
  if (has_getter || has_setter) {
    descriptor = std::make_unique<v8::PropertyDescriptor>(
        has_getter ? getter : v8::Undefined(isolate).As<v8::Value>(),
        has_setter ? setter : v8::Undefined(isolate).As<v8::Value>());
  } else if (field("writable", &flag)) {
    descriptor = std::make_unique<v8::PropertyDescriptor>(
        has_value ? value : v8::Undefined(isolate).As<v8::Value>(),
        flag->BooleanValue(isolate));
  } else {
    descriptor = std::make_unique<v8::PropertyDescriptor>(
        has_value ? value : v8::Undefined(isolate).As<v8::Value>());
  }
  // A flag that was not given stays unset in the descriptor. For a property that exists, its
  // present attribute is then kept; for a new one it counts as false.
  if (field("enumerable", &flag)) {
    descriptor->set_enumerable(flag->BooleanValue(isolate));
  }
  if (field("configurable", &flag)) {
    descriptor->set_configurable(flag->BooleanValue(isolate));
  }
  info.GetReturnValue().Set(
      live->DefineProperty(context, info[1].As<v8::Name>(), *descriptor)
          .FromMaybe(false));
}

// static
void PageWindows::ForwardPrototype(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> live;
  v8::Local<v8::Object> other;
  // Null is a valid answer for this trap and is what another origin sees. A live window shows its
  // real prototype.
  info.GetReturnValue().SetNull();
  if (ForwardTarget(info, &live, &other) && !live.IsEmpty()) {
    info.GetReturnValue().Set(live->GetPrototype());
  }
}

// `addEventListener`/`removeEventListener` of a window on its initial
// empty document, called through its forwarder: done there, and kept for
// the window's next document.
// static
void PageWindows::CarryListener(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> items = info.Data().As<v8::Array>();
  v8::Local<v8::Value> data;
  v8::Local<v8::Value> method;
  v8::Local<v8::Value> name;
  PageWindows* self = nullptr;
  int32_t window = 0;
  int world_id = 0;
  if (!items->Get(context, 0).ToLocal(&data) ||
      !items->Get(context, 1).ToLocal(&method) ||
      !items->Get(context, 2).ToLocal(&name) || !method->IsFunction() ||
      !ForwarderData(isolate, data, &self, &window, &world_id)) {
    return;
  }
  // The window is resolved again at the call, because script may hold on to the method it read and
  // call it after the window has navigated or closed.
  v8::Local<v8::Object> live = self->LiveGlobalOf(window, world_id);
  if (live.IsEmpty()) {
    return;
  }
  std::vector<v8::Local<v8::Value>> argv;
  for (int i = 0; i < info.Length(); ++i) {
    argv.push_back(info[i]);
  }
  v8::Local<v8::Value> result;
  // The receiver is the real global, not the forwarder the script called on. When the call throws,
  // nothing is kept and the exception goes on to the caller.
  if (!method.As<v8::Function>()
           ->Call(context, live, static_cast<int>(argv.size()), argv.data())
           .ToLocal(&result) ||
      info.Length() < 2) {
    return;
  }
  // Found after the call, which can run script, for instance a getter on the options object, and
  // so remove the frame.
  WebLocalFrame* frame = LocalFrameWithId(window);
  if (!frame) {
    return;
  }
  const bool adding =
      name.As<v8::String>()->StringEquals(Text(isolate, "addEventListener"));
  std::vector<CarriedListener>& carried = frame->page_windows()->carried_;
  // A matching entry is dropped for both methods. For a removal that is the whole work; for an
  // addition it means one entry per world, type and callback, so the next document does not get
  // the listener twice.
  for (auto it = carried.begin(); it != carried.end(); ++it) {
    if (it->world_id == world_id &&
        it->type.Get(isolate)->StrictEquals(info[0]) &&
        it->callback.Get(isolate)->StrictEquals(info[1])) {
      carried.erase(it);
      break;
    }
  }
  if (adding) {
    CarriedListener listener;
    listener.world_id = world_id;
    // The origin is that of the frame adding the listener, while the list belongs to the window
    // being listened to. AdoptCarriedListeners compares it with the origin of that window's next
    // document.
    listener.origin = EffectiveOriginOf(self->frame_);
    listener.type.Reset(isolate, info[0]);
    listener.callback.Reset(isolate, info[1]);
    if (info.Length() > 2) {
      listener.options.Reset(isolate, info[2]);
    }
    // The counter is shared with CarryProperty, so listeners and properties can later be put back
    // in one common order.
    listener.order = ++frame->page_windows()->carried_count_;
    carried.push_back(std::move(listener));
  }
}

void PageWindows::CarryProperty(PageWindows* setter,
                                int world_id,
                                v8::Local<v8::Object> global,
                                v8::Local<v8::Value> key,
                                v8::Local<v8::Value> value) {
  v8::Isolate* isolate = frame_->isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!key->IsName()) {
    return;
  }
  // The window's own members (`location`, `name`, …) act on this document
  // alone; event handlers and the opener's own properties go on.
  v8::String::Utf8Value text(isolate, key);
  // A symbol can't be converted and gives an empty name, so it goes through the accessor test
  // below like an ordinary property.
  const std::string_view name(*text ? *text : "", text.length());
  // Handlers skip the test because `onload` and its kind are accessors themselves and would be
  // turned away by it. Any name that starts with "on" is kept this way.
  if (name.substr(0, 2) != "on") {
    // Walks from the global up its prototypes to the first holder of the key. An accessor there
    // marks a member of the window: `w.name = "a"` stops here, while `w.myData = 1` finds a data
    // property and is kept. The walk ends at the null prototype.
    for (v8::Local<v8::Value> holder = global; holder->IsObject();
         holder = holder.As<v8::Object>()->GetPrototype()) {
      v8::Local<v8::Value> descriptor;
      if (!holder.As<v8::Object>()
               ->GetOwnPropertyDescriptor(context, key.As<v8::Name>())
               .ToLocal(&descriptor) ||
          !descriptor->IsObject()) {
        continue;
      }
      // A failed lookup counts as an accessor, so in doubt the property is not carried.
      if (descriptor.As<v8::Object>()
              ->Has(context, Text(isolate, "get"))
              .FromMaybe(true)) {
        return;
      }
      break;
    }
  }
  // Setting a property again replaces the kept value and moves it to the end of the order: the
  // last write wins.
  for (auto it = carried_properties_.begin(); it != carried_properties_.end();
       ++it) {
    if (it->world_id == world_id && it->key.Get(isolate)->StrictEquals(key)) {
      carried_properties_.erase(it);
      break;
    }
  }
  CarriedProperty property;
  property.world_id = world_id;
  property.origin = EffectiveOriginOf(setter->frame_);
  property.key.Reset(isolate, key);
  property.value.Reset(isolate, value);
  property.order = ++carried_count_;
  carried_properties_.push_back(std::move(property));
}

void PageWindows::AdoptCarriedListeners() {
  if (carried_.empty() && carried_properties_.empty()) {
    return;
  }
  // Both lists are emptied before any script runs, so what script adds meanwhile is not mixed into
  // this pass. The hand-over happens once: entries refused below for their origin or world are
  // dropped, not saved for a later document.
  std::vector<CarriedListener> carried = std::move(carried_);
  carried_.clear();
  std::vector<CarriedProperty> properties = std::move(carried_properties_);
  carried_properties_.clear();
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  // Only a document of the origin they were given from gets them.
  const std::string origin = EffectiveOriginOf(frame_);
  auto context_for = [&](int world_id, const std::string& from) {
    // Opaque origins all read "null", so two unrelated ones would compare as equal. That text is
    // therefore refused outright.
    if (origin == "null" || from != origin ||
        (world_id != kMainWorldId && !frame_->HasWorld(world_id))) {
      return v8::Local<v8::Context>();
    }
    return frame_->GetScriptContextFromWorldId(world_id);
  };
  auto set = [&](CarriedProperty& property) {
    v8::Local<v8::Context> context =
        context_for(property.world_id, property.origin);
    if (context.IsEmpty()) {
      return;
    }
    v8::Context::Scope context_scope(context);
    // Each entry has its own TryCatch, so a setter that throws does not keep the remaining entries
    // from being applied.
    v8::TryCatch try_catch(isolate);
    context->Global()
        ->Set(context, property.key.Get(isolate), property.value.Get(isolate))
        .FromMaybe(false);
  };
  auto add = [&](CarriedListener& listener) {
    v8::Local<v8::Context> context =
        context_for(listener.world_id, listener.origin);
    if (context.IsEmpty()) {
      return;
    }
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Object> global = context->Global();
    v8::Local<v8::Value> method;
    std::vector<v8::Local<v8::Value>> argv = {listener.type.Get(isolate),
                                              listener.callback.Get(isolate)};
    if (!listener.options.IsEmpty()) {
      argv.push_back(listener.options.Get(isolate));
    }
    // The method is read from the new document's global; the one captured by ForwardGet belonged
    // to the old document.
    if (global->Get(context, Text(isolate, "addEventListener"))
            .ToLocal(&method) &&
        method->IsFunction()) {
      // V8 marks the result of Call as one that must be used, and IsEmpty serves for that. An
      // exception ends in try_catch.
      method.As<v8::Function>()
          ->Call(context, global, static_cast<int>(argv.size()), argv.data())
          .IsEmpty();
    }
  };
  // In the order they were given: handlers and listeners fire so.
  size_t next_listener = 0;
  size_t next_property = 0;
  // Merges two lists that are each in rising order, as entries are appended with an increasing
  // number. With listeners 1 and 4 and properties 2 and 3, the steps are add 1, set 2, set 3, add
  // 4. Numbers are never equal, coming from one counter.
  while (next_listener < carried.size() || next_property < properties.size()) {
    if (next_property == properties.size() ||
        (next_listener < carried.size() &&
         carried[next_listener].order < properties[next_property].order)) {
      add(carried[next_listener++]);
    } else {
      set(properties[next_property++]);
    }
  }
}

void PageWindows::InstallDefaultView(v8::Local<v8::Context> context,
                                     int world_id) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> document;
  v8::Local<v8::Value> prototype;
  v8::Local<v8::Value> descriptor;
  v8::Local<v8::Value> getter;
  // Finds the getter of `defaultView` on Document.prototype. If any step fails, the attribute is
  // left as it is. A second run in the same context would find and wrap the getter installed by
  // the first.
  if (!context->Global()
           ->Get(context, Text(isolate, "Document"))
           .ToLocal(&document) ||
      !document->IsFunction() ||
      !document.As<v8::Object>()
           ->Get(context, Text(isolate, "prototype"))
           .ToLocal(&prototype) ||
      !prototype->IsObject() ||
      !prototype.As<v8::Object>()
           ->GetOwnPropertyDescriptor(context, Text(isolate, "defaultView"))
           .ToLocal(&descriptor) ||
      !descriptor->IsObject() ||
      !descriptor.As<v8::Object>()
           ->Get(context, Text(isolate, "get"))
           .ToLocal(&getter) ||
      !getter->IsFunction()) {
    return;
  }
  // The original getter travels at index 3, where DefaultView reads it.
  v8::Local<v8::Value> data[] = {v8::Number::New(isolate, serial_),
                                 v8::Integer::New(isolate, 0),
                                 v8::Integer::New(isolate, world_id), getter};
  v8::Local<v8::Function> view;
  if (!v8::Function::New(context, &PageWindows::DefaultView,
                         v8::Array::New(isolate, data, 4))
           .ToLocal(&view)) {
    return;
  }
  // Keeps the name that a built-in getter of this attribute has.
  view->SetName(Text(isolate, "get defaultView"));
  // The attribute as it was, but for its getter.
  v8::Local<v8::Value> enumerable;
  const bool listed = descriptor.As<v8::Object>()
                          ->Get(context, Text(isolate, "enumerable"))
                          .ToLocal(&enumerable) &&
                      enumerable->IsTrue();
  // With no setter the attribute stays read-only, and without DontDelete it stays configurable.
  prototype.As<v8::Object>()->SetAccessorProperty(
      Text(isolate, "defaultView"), view, v8::Local<v8::Function>(),
      listed ? v8::None : v8::DontEnum);
}

// static
void PageWindows::DefaultView(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> getter;
  v8::Local<v8::Value> view;
  // The original getter runs with the caller's receiver, so it does its own check of `this`, and
  // its exception reaches the caller.
  if (!info.Data().As<v8::Array>()->Get(context, 3).ToLocal(&getter) ||
      !getter->IsFunction() ||
      !getter.As<v8::Function>()
           ->Call(context, info.This(), 0, nullptr)
           .ToLocal(&view)) {
    return;
  }
  // The original answer is set first, and each early return below leaves it standing. A document
  // without a window therefore still gives null.
  info.GetReturnValue().Set(view);
  // Another frame's script reading this window's document gets the window
  // as it reached it: the one object it holds for this window.
  v8::Local<v8::Context> entered = isolate->GetEnteredOrMicrotaskContext();
  // The current context is that of the document whose getter this is; the entered one tells who
  // came in. When they are the same, or the view is not this context's global, there is nothing to
  // swap.
  if (!view->StrictEquals(context->Global()) || entered.IsEmpty() ||
      entered == context) {
    return;
  }
  WebLocalFrame* own = WebLocalFrame::FrameForContext(context);
  WebLocalFrame* caller = WebLocalFrame::FrameForContext(entered);
  // Objects must not pass between worlds, so the caller has to be in the same world as the
  // document as well as in another frame.
  if (!own || !caller || own == caller ||
      WebLocalFrame::WorldIdOfContext(entered) !=
          WebLocalFrame::WorldIdOfContext(context)) {
    return;
  }
  v8::Local<v8::Value> reached =
      caller->page_windows()->WindowFor(entered, own, 0);
  // Anything but a proxy is ignored, and the caller keeps the view set above.
  if (reached->IsProxy()) {
    info.GetReturnValue().Set(reached);
  }
}

}  // namespace blink
