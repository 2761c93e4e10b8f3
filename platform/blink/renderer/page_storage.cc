/*
 * Serves localStorage and sessionStorage from a copy of each area held in the renderer. The window
 * getters hand out one Storage object per world and kind; its methods and property handlers find
 * the document's PageStorage again and open the area, which reads the items from the browser on
 * first use. Writes change the copy at once, are queued in pending and sent on, and the browser's
 * receipts are matched to them in that order. Changes by other documents arrive one at a time
 * through OnChange, are merged around the pending writes, and are then announced to each world as
 * a storage event.
 */
#include "platform/blink/renderer/page_storage.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/blink/renderer/world_events.h"
#include "platform/gin/converter.h"
#include "platform/gin/per_isolate_data.h"

namespace blink {
namespace {

using mojom::StorageKind;

// The exception codes the standard gives these names.
constexpr int kSecurityErrorCode = 18;
constexpr int kQuotaExceededErrorCode = 22;

// Indexed by the numeric value of StorageKind, as are the getters in Install, so the order must
// follow the enum: 0 local, 1 session.
constexpr const char* kPropertyNames[] = {"localStorage", "sessionStorage"};

// Copies the UTF-16 units unchanged, so a lone surrogate survives and keys compare exactly as
// scripts wrote them.
std::u16string UnitsOf(v8::Isolate* isolate, v8::Local<v8::String> text) {
  std::u16string units(static_cast<size_t>(text->Length()), u'\0');
  if (!units.empty()) {
    text->Write(isolate, reinterpret_cast<uint16_t*>(units.data()), 0,
                static_cast<int>(units.size()),
                v8::String::NO_NULL_TERMINATION);
  }
  return units;
}

// Empty when the text is longer than a string can be.
v8::MaybeLocal<v8::String> TextOf(v8::Isolate* isolate,
                                  const std::u16string& units) {
  return v8::String::NewFromTwoByte(
      isolate, reinterpret_cast<const uint16_t*>(units.data()),
      v8::NewStringType::kNormal, static_cast<int>(units.size()));
}

v8::Local<v8::Value> TextOrNull(v8::Isolate* isolate,
                                const std::optional<std::u16string>& units) {
  v8::Local<v8::String> text;
  if (!units || !TextOf(isolate, *units).ToLocal(&text)) {
    return v8::Null(isolate);
  }
  return text;
}

// A script value as an item's key or value: its string conversion, which
// may throw.
bool ItemTextOf(v8::Isolate* isolate,
                v8::Local<v8::Value> value,
                std::u16string* units) {
  v8::Local<v8::String> text;
  // The conversion can run page script, such as an object's toString, and that script may change
  // items or end the document. Callers therefore convert before they look up the PageStorage or
  // hold an Area pointer.
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) {
    return false;
  }
  *units = UnitsOf(isolate, text);
  return true;
}

// The decimal text of an array index, as a key.
std::u16string IndexKey(uint32_t index) {
  return base::UTF8ToUTF16(std::to_string(index));
}

// The array index `key` names, which scripts reach through the indexed
// properties; none for any other key.
std::optional<uint32_t> IndexOf(const std::u16string& key) {
  // At most ten digits, and no leading zero except in "0" itself: "07" is an ordinary name, since
  // that index is written "7".
  if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == u'0')) {
    return std::nullopt;
  }
  // Ten digits reach at most 9999999999, which 64 bits hold. For "42" the value goes 0, 4, 42.
  uint64_t value = 0;
  for (char16_t unit : key) {
    if (unit < u'0' || unit > u'9') {
      return std::nullopt;
    }
    value = value * 10 + (unit - u'0');
  }
  // The highest array index is 4294967294; "4294967295" passes the length test but stays a named
  // key.
  if (value >= 0xFFFFFFFFull) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// A DOMException of the current world (its own class when it has one,
// else an Error with the exception's name and code), thrown.
void ThrowDOMException(v8::Isolate* isolate,
                       const char* name,
                       int code,
                       const std::string& message) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> exception;
  {
    // Looking up and constructing the world's DOMException can run page code and throw. This inner
    // TryCatch swallows that, and its scope ends before the final ThrowException, which must reach
    // the caller.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> constructor;
    v8::Local<v8::Value> argv[] = {gin::StringToV8(isolate, message),
                                   gin::StringToV8(isolate, name)};
    v8::Local<v8::Object> made;
    if (context->Global()
            ->Get(context, gin::StringToV8(isolate, "DOMException"))
            .ToLocal(&constructor) &&
        constructor->IsFunction() &&
        constructor.As<v8::Function>()
            ->NewInstance(context, 2, argv)
            .ToLocal(&made)) {
      exception = made;
    }
  }
  if (exception.IsEmpty()) {
    v8::Local<v8::Object> error =
        v8::Exception::Error(gin::StringToV8(isolate, message))
            .As<v8::Object>();
    error
        ->Set(context, gin::StringToV8(isolate, "name"),
              gin::StringToV8(isolate, name))
        .FromMaybe(false);
    error
        ->Set(context, gin::StringToV8(isolate, "code"),
              v8::Integer::New(isolate, code))
        .FromMaybe(false);
    exception = error;
  }
  isolate->ThrowException(exception);
}

void ThrowTypeError(v8::Isolate* isolate, const std::string& message) {
  isolate->ThrowException(
      v8::Exception::TypeError(gin::StringToV8(isolate, message)));
}

// False, with the standard's TypeError thrown, when `method` got fewer
// than `needed` arguments.
bool HasArguments(const v8::FunctionCallbackInfo<v8::Value>& info,
                  int needed,
                  const char* method) {
  if (info.Length() >= needed) {
    return true;
  }
  // With one argument to setItem this reads: Failed to execute 'setItem' on 'Storage': 2 arguments
  // required, but only 1 present.
  ThrowTypeError(
      info.GetIsolate(),
      std::string("Failed to execute '") + method + "' on 'Storage': " +
          std::to_string(needed) + (needed == 1 ? " argument" : " arguments") +
          " required, but only " + std::to_string(info.Length()) + " present.");
  return false;
}

// Runs for new Storage() in a page. StorageObject makes its objects from the instance template,
// which does not call it.
void IllegalConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ThrowTypeError(info.GetIsolate(), "Illegal constructor");
}

}  // namespace

PageStorage::PageStorage(WebLocalFrame* frame) : frame_(frame) {}

PageStorage::~PageStorage() {
  Reset();
}

// static
PageStorage* PageStorage::StorageOf(v8::Local<v8::Context> context) {
  // Null once the frame released the context.
  WebLocalFrame* frame = WebLocalFrame::FrameForContext(context);
  return frame ? frame->storage_.get() : nullptr;
}

// static
PageStorage* PageStorage::StorageOf(v8::Local<v8::Object> object) {
  // The object's creation context is used, not the current one, so a method that another window
  // calls on this object works on the document the object belongs to.
  v8::Local<v8::Context> context;
  return object->GetCreationContext().ToLocal(&context) ? StorageOf(context)
                                                        : nullptr;
}

// static
StorageKind PageStorage::KindOf(v8::Local<v8::Object> storage) {
  // StorageObject put the kind in field 0; whatever is not the integer 1 reads as local.
  v8::Local<v8::Value> kind = storage->GetInternalField(0);
  return kind->IsInt32() && kind.As<v8::Int32>()->Value() == 1
             ? StorageKind::kSession
             : StorageKind::kLocal;
}

// static
PageStorage::Area* PageStorage::OpenAreaOf(v8::Isolate* isolate,
                                           v8::Local<v8::Object> storage) {
  // Null has two meanings: the frame has let the context go and nothing is thrown, or OpenArea
  // refused and a SecurityError is pending. Callers return without a result in both.
  PageStorage* self = StorageOf(storage);
  return self ? self->OpenArea(isolate, KindOf(storage)) : nullptr;
}

v8::Local<v8::FunctionTemplate> PageStorage::StorageTemplate() {
  v8::Isolate* isolate = frame_->isolate();
  // One per isolate where it has the data for it, else one per frame:
  // templates live as long as their isolate.
  static const int kTemplateKey = 0;
  // The address of kTemplateKey is the key here; its value plays no part.
  gin::PerIsolateData* per_isolate = gin::PerIsolateData::From(isolate);
  if (per_isolate) {
    v8::Local<v8::FunctionTemplate> made =
        per_isolate->GetFunctionTemplate(&kTemplateKey);
    if (!made.IsEmpty()) {
      return made;
    }
  } else if (!storage_template_.IsEmpty()) {
    return storage_template_.Get(isolate);
  }
  v8::Local<v8::FunctionTemplate> storage =
      v8::FunctionTemplate::New(isolate, &IllegalConstructor);
  storage->SetClassName(gin::StringToV8(isolate, "Storage"));
  // The signature has V8 reject receivers not made from this template before a callback runs,
  // which lets the methods read internal field 0 of info.This() without a check.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, storage);
  v8::Local<v8::ObjectTemplate> prototype = storage->PrototypeTemplate();
  const std::pair<const char*, v8::FunctionCallback> methods[] = {
      {"key", &KeyMethod},         {"getItem", &GetItemMethod},
      {"setItem", &SetItemMethod}, {"removeItem", &RemoveItemMethod},
      {"clear", &ClearMethod},
  };
  for (const auto& [name, callback] : methods) {
    prototype->Set(isolate, name,
                   v8::FunctionTemplate::New(
                       isolate, callback, v8::Local<v8::Value>(), signature));
  }
  prototype->Set(
      v8::Symbol::GetToStringTag(isolate), gin::StringToV8(isolate, "Storage"),
      static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontEnum));
  prototype->SetAccessorProperty(
      gin::StringToV8(isolate, "length"),
      v8::FunctionTemplate::New(isolate, &LengthGetter, v8::Local<v8::Value>(),
                                signature));
  v8::Local<v8::ObjectTemplate> instance = storage->InstanceTemplate();
  instance->SetInternalFieldCount(1);
  // Items never hide the prototype's members, nor answer symbols.
  instance->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &NamedGetter, &NamedSetter, &NamedQuery, &NamedDeleter, &NamedEnumerator,
      v8::Local<v8::Value>(),
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking) |
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings))));
  // Keys that are array indices come here and not to the named handler, so storage[5] and
  // storage['5'] both reach IndexedGetter.
  instance->SetHandler(v8::IndexedPropertyHandlerConfiguration(
      &IndexedGetter, &IndexedSetter, &IndexedQuery, &IndexedDeleter,
      &IndexedEnumerator));
  // Cached once fully set up, since V8 does not let a template change after functions were made
  // from it.
  if (per_isolate) {
    per_isolate->SetFunctionTemplate(&kTemplateKey, storage);
  } else {
    storage_template_.Reset(isolate, storage);
  }
  return storage;
}

void PageStorage::Install(v8::Local<v8::Context> context, int world_id) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  World& world = worlds_[world_id];
  world.context.Reset(isolate, context);
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Function> storage_class;
  if (!StorageTemplate()->GetFunction(context).ToLocal(&storage_class)) {
    return;
  }
  global
      ->DefineOwnProperty(context, gin::StringToV8(isolate, "Storage"),
                          storage_class, v8::DontEnum)
      .FromMaybe(false);
  const v8::FunctionCallback getters[] = {&LocalStorageGetter,
                                          &SessionStorageGetter};
  for (size_t kind = 0; kind < std::size(getters); ++kind) {
    v8::Local<v8::Function> getter;
    if (!v8::Function::New(context, getters[kind]).ToLocal(&getter)) {
      continue;
    }
    // No setter is given, so a page's plain assignment to localStorage does not replace it.
    global->SetAccessorProperty(gin::StringToV8(isolate, kPropertyNames[kind]),
                                getter);
  }
  // Bound now, so that the document hears its origin's changes even before
  // it reads its storage.
  if (!OriginIsOpaque()) {
    EnsureService();
  }
}

void PageStorage::Reset() {
  // Closing the pipe and revoking the weak pointers go together: an answer on its way finds no
  // receiver, and an OnChange loop in progress sees its alive pointer go null.
  service_.reset();
  weak_factory_.InvalidateWeakPtrs();
  // Fresh areas are not loaded, so the next document reads its items anew, and the pending entries
  // go because their receipts will not come.
  for (Area& area : areas_) {
    area = Area();
  }
  worlds_.clear();
}

bool PageStorage::OriginIsOpaque() const {
  // An about: document has the origin of the frame that made it (its
  // parent's, or a window's initial one its opener's); the browser decides
  // it again.
  return PageWindows::EffectiveOriginOf(frame_) == "null";
}

bool PageStorage::EnsureService() {
  // A bound pipe that has lost its browser end answers false and is not bound again until Reset.
  if (service_.is_bound()) {
    return service_.is_connected();
  }
  if (!frame_->BindDomStorage(&service_) || !service_.is_bound()) {
    service_.reset();
    return false;
  }
  AwaitChange();
  return true;
}

// Each request is answered by a single change, so it must be renewed after each one or the
// document stops hearing of changes. The weak pointer drops an answer that comes after Reset.
void PageStorage::AwaitChange() {
  service_->AwaitChange(
      base::BindOnce(&PageStorage::OnChange, weak_factory_.GetWeakPtr()));
}

// static
void PageStorage::LocalStorageGetter(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  GetStorage(StorageKind::kLocal, info);
}

// static
void PageStorage::SessionStorageGetter(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  GetStorage(StorageKind::kSession, info);
}

// static
void PageStorage::GetStorage(StorageKind kind,
                             const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // A native function runs in its own context: the world it belongs to.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  PageStorage* self = StorageOf(context);
  World* world = nullptr;
  if (self) {
    auto found = self->worlds_.find(WebLocalFrame::WorldIdOfContext(context));
    world = found == self->worlds_.end() ? nullptr : &found->second;
  }
  if (!world) {
    // The getter of a document that is gone.
    info.GetReturnValue().SetNull();
    return;
  }
  self->GetStorageOf(kind, world, info);
}

void PageStorage::GetStorageOf(
    StorageKind kind,
    World* world,
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Checked on the property read itself, so an opaque document gets no Storage object. For
  // kSession the message names 'sessionStorage'.
  if (OriginIsOpaque()) {
    ThrowDOMException(isolate, "SecurityError", kSecurityErrorCode,
                      std::string("Failed to read the '") +
                          kPropertyNames[static_cast<size_t>(kind)] +
                          "' property from 'Window': Access is denied for "
                          "this document.");
    return;
  }
  v8::Local<v8::Context> context = world->context.Get(isolate);
  v8::Local<v8::Object> storage = StorageObject(world, context, kind);
  if (!storage.IsEmpty()) {
    info.GetReturnValue().Set(storage);
  }
}

v8::Local<v8::Object> PageStorage::StorageObject(World* world,
                                                 v8::Local<v8::Context> context,
                                                 StorageKind kind) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Global<v8::Object>& slot = world->storage[static_cast<size_t>(kind)];
  // One object per world and kind until Reset, so localStorage === localStorage holds and a
  // storage event's storageArea is that same object.
  if (!slot.IsEmpty()) {
    return slot.Get(isolate);
  }
  v8::Local<v8::Object> storage;
  if (!StorageTemplate()->InstanceTemplate()->NewInstance(context).ToLocal(
          &storage)) {
    return {};
  }
  storage->SetInternalField(0,
                            v8::Integer::New(isolate, static_cast<int>(kind)));
  slot.Reset(isolate, storage);
  return storage;
}

PageStorage::Area* PageStorage::OpenArea(v8::Isolate* isolate,
                                         StorageKind kind) {
  // Areas belong to the document, not to a world: its worlds read and write the same copy.
  Area& area = areas_[static_cast<size_t>(kind)];
  // A failed call leaves loaded false and is tried again at the next use. A refusal is remembered:
  // with loaded true and allowed false, the area throws from then on without asking the browser.
  if (!area.loaded && !OriginIsOpaque() && EnsureService()) {
    bool allowed = false;
    mojom::StorageItems items;
    // The one blocking call: the area's items, read once per document.
    if (service_->OpenArea(kind, &allowed, &items)) {
      area.loaded = true;
      area.allowed = allowed;
      // Counts the UTF-16 units of keys and values together, the measure SetItem holds against the
      // quota: key "a" with value "xyz" counts 4.
      area.units = 0;
      for (const auto& [key, value] : items) {
        area.units += key.size() + value.size();
      }
      area.items = std::move(items);
    }
  }
  if (area.loaded && area.allowed) {
    return &area;
  }
  ThrowDOMException(isolate, "SecurityError", kSecurityErrorCode,
                    "Storage is not available to this document.");
  return nullptr;
}

// A false result means an exception is already pending. True covers the case where nothing had to
// change.
bool PageStorage::SetItem(v8::Isolate* isolate,
                          StorageKind kind,
                          const std::u16string& key,
                          const std::u16string& value) {
  Area* area = OpenArea(isolate, kind);
  if (!area) {
    return false;
  }
  auto found = area->items.find(key);
  // Writing the value already there sends nothing, so no change goes out for other documents and
  // no receipt is awaited.
  if (found != area->items.end() && found->second == value) {
    return true;
  }
  // The new total takes out the old item whole and adds the new one. With 100 units held and "ab"
  // going from "xyz" to "hello", it is 100 - 5 + 2 + 5 = 102.
  const size_t old_units =
      found == area->items.end() ? 0 : key.size() + found->second.size();
  const size_t units = area->units - old_units + key.size() + value.size();
  // A total equal to the quota is still accepted. Nothing has been touched yet, so a refusal
  // leaves the copy as it was.
  if (units > mojom::kStorageQuotaUnits) {
    ThrowDOMException(isolate, "QuotaExceededError", kQuotaExceededErrorCode,
                      "Failed to execute 'setItem' on 'Storage': Setting the "
                      "value of '" +
                          base::UTF16ToUTF8(key) + "' exceeded the quota.");
    return false;
  }
  area->items[key] = value;
  area->units = units;
  // An insertion can shift the positions of other keys, so the walk position kept for key() is
  // void.
  area->cursor.reset();
  // Queued in sending order: TakeReceipt matches the browser's receipts to this list from the
  // front, so each message sent needs exactly one entry.
  area->pending.push_back(key);
  // service_ is bound here because an area gets loaded through it and Reset drops both together.
  service_->SetItem(kind, key, value);
  return true;
}

void PageStorage::RemoveItem(StorageKind kind,
                             Area* area,
                             const std::u16string& key) {
  auto found = area->items.find(key);
  // A missing key sends nothing and queues nothing, which keeps pending in step with the messages.
  if (found == area->items.end()) {
    return;
  }
  area->units -= key.size() + found->second.size();
  area->items.erase(found);
  area->cursor.reset();
  area->pending.push_back(key);
  service_->RemoveItem(kind, key);
}

void PageStorage::OnChange(const mojom::StorageChange& change) {
  // Asked again first: a handler may end the document.
  AwaitChange();
  Area& area = areas_[static_cast<size_t>(change.kind)];
  // The document's own write coming back: it settles the pending list and fires no event, since
  // storage events go to other documents.
  if (change.from_this_document) {
    TakeReceipt(&area, change);
    return;
  }
  // An area not yet read needs no merging, as its first OpenArea will fetch the items; the event
  // is fired regardless.
  if (area.loaded && area.allowed) {
    FollowChange(&area, change);
  }
  // The ids are copied and looked up again one by one, because a listener may bring about a Reset
  // that clears worlds_ during the walk.
  std::vector<int> world_ids;
  for (const auto& [world_id, world] : worlds_) {
    world_ids.push_back(world_id);
  }
  base::WeakPtr<PageStorage> alive = weak_factory_.GetWeakPtr();
  for (int world_id : world_ids) {
    auto found = worlds_.find(world_id);
    if (found != worlds_.end()) {
      DispatchStorageEvent(&found->second, change);
    }
    // Null after Reset or destruction; nothing of this object may be read then, not even worlds_.
    if (!alive) {
      return;
    }
  }
}

// static
void PageStorage::FollowChange(Area* area, const mojom::StorageChange& change) {
  // Writes still pending count as later than this change, so they win over it. An empty entry
  // stands for a clear: it will wipe whatever this change did, so the change is ignored.
  bool clearing_on_the_way = false;
  std::set<std::u16string> own_keys;
  for (const std::optional<std::u16string>& key : area->pending) {
    if (key) {
      own_keys.insert(*key);
    } else {
      clearing_on_the_way = true;
    }
  }
  if (clearing_on_the_way) {
    return;
  }
  area->cursor.reset();
  // No key means the other document cleared the area. Items with a pending write of our own stay:
  // with "a" pending, the items "a" and "b" shrink to "a", and the units are counted afresh.
  if (!change.key) {
    std::erase_if(area->items, [&own_keys](const auto& item) {
      return !own_keys.count(item.first);
    });
    area->units = 0;
    for (const auto& [key, value] : area->items) {
      area->units += key.size() + value.size();
    }
    return;
  }
  if (!own_keys.count(*change.key)) {
    PutItem(area, *change.key, change.new_value);
  }
}

// static
void PageStorage::TakeReceipt(Area* area, const mojom::StorageChange& receipt) {
  if (area->pending.empty()) {
    return;
  }
  // Receipts are taken to come in the order of sending, so this one answers the front entry.
  area->pending.pop_front();
  if (!receipt.refused || !receipt.key) {
    return;
  }
  // The browser kept its own value; later changes of the key still on the
  // way will decide it.
  for (const std::optional<std::u16string>& key : area->pending) {
    // Say "a" was set to 1 and then to 2, and the first write is refused. The second entry for "a"
    // is still queued, so the copy keeps 2. An empty entry, a clear, covers any key.
    if (!key || *key == *receipt.key) {
      return;
    }
  }
  area->cursor.reset();
  PutItem(area, *receipt.key, receipt.old_value);
}

// static
void PageStorage::PutItem(Area* area,
                          const std::u16string& key,
                          const std::optional<std::u16string>& value) {
  // Takes the old item out with its units, then adds the new one; without a value the key stays
  // removed. No quota test is made, as the value is the one the browser reported. Callers drop the
  // cursor first, since the erase could leave its iterator dangling.
  if (auto found = area->items.find(key); found != area->items.end()) {
    area->units -= key.size() + found->second.size();
    area->items.erase(found);
  }
  if (value) {
    area->units += key.size() + value->size();
    area->items.emplace(key, *value);
  }
}

void PageStorage::DispatchStorageEvent(World* world,
                                       const mojom::StorageChange& change) {
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = world->context.Get(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Object> area = StorageObject(world, context, change.kind);
  const std::pair<const char*, v8::Local<v8::Value>> fields[] = {
      {"key", TextOrNull(isolate, change.key)},
      {"oldValue", TextOrNull(isolate, change.old_value)},
      {"newValue", TextOrNull(isolate, change.new_value)},
      {"url", gin::StringToV8(isolate, change.url)},
      {"storageArea", area.IsEmpty() ? v8::Null(isolate).As<v8::Value>()
                                     : area.As<v8::Value>()},
  };
  auto get = [&](v8::Local<v8::Object> object, const char* name) {
    v8::Local<v8::Value> value;
    return object->Get(context, gin::StringToV8(isolate, name)).ToLocal(&value)
               ? value
               : v8::Undefined(isolate).As<v8::Value>();
  };
  // The world's own event, with its own storage object as the area; its
  // listeners alone hear it (see `FireAtWindowForWorld`).
  v8::Local<v8::Value> storage_event = get(global, "StorageEvent");
  DomWorld* dom_world = DomWorld::From(context);
  if (storage_event->IsFunction() && dom_world) {
    v8::Local<v8::Object> init = v8::Object::New(isolate);
    // storageArea is left out of the constructor's init and defined on the finished event instead,
    // as a read-only own property, so it is this world's Storage object whatever the constructor
    // does with its init.
    for (const auto& [name, value] : fields) {
      if (std::string_view(name) != "storageArea") {
        init->Set(context, gin::StringToV8(isolate, name), value)
            .FromMaybe(false);
      }
    }
    v8::Local<v8::Value> argv[] = {gin::StringToV8(isolate, "storage"), init};
    v8::Local<v8::Object> event;
    if (storage_event.As<v8::Function>()
            ->NewInstance(context, 2, argv)
            .ToLocal(&event)) {
      event
          ->DefineOwnProperty(context, gin::StringToV8(isolate, "storageArea"),
                              area.IsEmpty() ? v8::Null(isolate).As<v8::Value>()
                                             : area.As<v8::Value>(),
                              v8::ReadOnly)
          .FromMaybe(false);
      FireAtWindowForWorld(dom_world, event);
    }
  }
  if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
    frame_->ReportException(context, try_catch.Exception());
  }
}

// static
void PageStorage::GetItemMethod(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::u16string key;
  if (!HasArguments(info, 1, "getItem") ||
      !ItemTextOf(isolate, info[0], &key)) {
    return;
  }
  Area* area = OpenAreaOf(isolate, info.This());
  if (!area) {
    return;
  }
  auto found = area->items.find(key);
  v8::Local<v8::String> value;
  // A missing item is null here, while the property form storage.name gives undefined.
  if (found == area->items.end() ||
      !TextOf(isolate, found->second).ToLocal(&value)) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(value);
}

// static
void PageStorage::SetItemMethod(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::u16string key;
  std::u16string value;
  if (!HasArguments(info, 2, "setItem") ||
      !ItemTextOf(isolate, info[0], &key) ||
      !ItemTextOf(isolate, info[1], &value)) {
    return;
  }
  if (PageStorage* self = StorageOf(info.This())) {
    self->SetItem(isolate, KindOf(info.This()), key, value);
  }
}

// static
void PageStorage::RemoveItemMethod(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::u16string key;
  if (!HasArguments(info, 1, "removeItem") ||
      !ItemTextOf(isolate, info[0], &key)) {
    return;
  }
  PageStorage* self = StorageOf(info.This());
  if (!self) {
    return;
  }
  const StorageKind kind = KindOf(info.This());
  if (Area* area = self->OpenArea(isolate, kind)) {
    self->RemoveItem(kind, area, key);
  }
}

// static
void PageStorage::ClearMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageStorage* self = StorageOf(info.This());
  if (!self) {
    return;
  }
  const StorageKind kind = KindOf(info.This());
  Area* area = self->OpenArea(info.GetIsolate(), kind);
  if (!area || area->items.empty()) {
    return;
  }
  area->items.clear();
  area->units = 0;
  area->cursor.reset();
  // The empty entry marks a clear for FollowChange and TakeReceipt. An area that was already empty
  // returned above, with nothing queued or sent.
  area->pending.push_back(std::nullopt);
  self->service_->Clear(kind);
}

// static
void PageStorage::KeyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  uint32_t index = 0;
  // Conversion to uint32 wraps: key(-1) asks for 4294967295, which lies beyond the items and gives
  // null, and key(NaN) asks for 0.
  if (!HasArguments(info, 1, "key") ||
      !info[0]->Uint32Value(isolate->GetCurrentContext()).To(&index)) {
    return;
  }
  Area* area = OpenAreaOf(isolate, info.This());
  if (!area) {
    return;
  }
  if (index >= area->items.size()) {
    info.GetReturnValue().SetNull();
    return;
  }
  // Walks in order go on from where the last one stopped.
  auto at = area->items.cbegin();
  uint32_t position = 0;
  // A loop over key(0), key(1), key(2) moves one step per call instead of starting over. With the
  // cursor at 5, key(7) moves 2 steps, while key(3) starts at the beginning and moves 3.
  if (area->cursor && area->cursor->first <= index) {
    std::tie(position, at) = *area->cursor;
  }
  std::advance(at, index - position);
  // The stored iterator stays good because each change of the items resets the cursor.
  area->cursor.emplace(index, at);
  v8::Local<v8::String> key;
  if (TextOf(isolate, at->first).ToLocal(&key)) {
    info.GetReturnValue().Set(key);
  }
}

// static
void PageStorage::LengthGetter(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  Area* area = OpenAreaOf(info.GetIsolate(), info.This());
  if (area) {
    info.GetReturnValue().Set(static_cast<uint32_t>(area->items.size()));
  }
}

// static
void PageStorage::NamedGetter(v8::Local<v8::Name> name,
                              const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Area* area = OpenAreaOf(isolate, info.Holder());
  if (!area) {
    return;
  }
  auto found = area->items.find(UnitsOf(isolate, name.As<v8::String>()));
  v8::Local<v8::String> value;
  // Without an answer V8 goes on with its ordinary lookup, so a missing item reads as undefined.
  // An item called "getItem" does not come up here, since the handler is non-masking;
  // getItem("getItem") still finds it.
  if (found != area->items.end() &&
      TextOf(isolate, found->second).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
  }
}

// static
void PageStorage::NamedSetter(v8::Local<v8::Name> name,
                              v8::Local<v8::Value> value,
                              const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::u16string text;
  if (!ItemTextOf(isolate, value, &text)) {
    return;
  }
  PageStorage* self = StorageOf(info.Holder());
  if (self && self->SetItem(isolate, KindOf(info.Holder()),
                            UnitsOf(isolate, name.As<v8::String>()), text)) {
    // Giving an answer tells V8 the write is done; otherwise it would also store an ordinary
    // property on the object.
    info.GetReturnValue().Set(value);
  }
}

// static
void PageStorage::NamedQuery(
    v8::Local<v8::Name> name,
    const v8::PropertyCallbackInfo<v8::Integer>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Area* area = OpenAreaOf(isolate, info.Holder());
  if (area && area->items.count(UnitsOf(isolate, name.As<v8::String>()))) {
    // No attributes: the item shows as enumerable, writable and deletable. Leaving the answer
    // unset says there is no such item, which the in operator and hasOwnProperty rely on.
    info.GetReturnValue().Set(v8::None);
  }
}

// static
void PageStorage::NamedDeleter(
    v8::Local<v8::Name> name,
    const v8::PropertyCallbackInfo<v8::Boolean>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  PageStorage* self = StorageOf(info.Holder());
  if (!self) {
    return;
  }
  const StorageKind kind = KindOf(info.Holder());
  Area* area = self->OpenArea(isolate, kind);
  const std::u16string key = UnitsOf(isolate, name.As<v8::String>());
  if (area && area->items.count(key)) {
    self->RemoveItem(kind, area, key);
    info.GetReturnValue().Set(true);
  }
}

// static
void PageStorage::NamedEnumerator(
    const v8::PropertyCallbackInfo<v8::Array>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Area* area = OpenAreaOf(isolate, info.Holder());
  if (!area) {
    return;
  }
  std::vector<v8::Local<v8::Value>> names;
  for (const auto& [key, value] : area->items) {
    v8::Local<v8::String> name;
    // Index keys are left to IndexedEnumerator, or they would be listed twice. Of "7", "07" and
    // "x", this lists "07" and "x".
    if (!IndexOf(key) && TextOf(isolate, key).ToLocal(&name)) {
      names.push_back(name);
    }
  }
  info.GetReturnValue().Set(
      v8::Array::New(isolate, names.data(), names.size()));
}

// static
void PageStorage::IndexedGetter(
    uint32_t index,
    const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Area* area = OpenAreaOf(isolate, info.Holder());
  if (!area) {
    return;
  }
  // Index 5 becomes the key "5", so storage[5] and getItem("5") reach the same item.
  auto found = area->items.find(IndexKey(index));
  v8::Local<v8::String> value;
  if (found != area->items.end() &&
      TextOf(isolate, found->second).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
  }
}

// static
void PageStorage::IndexedSetter(
    uint32_t index,
    v8::Local<v8::Value> value,
    const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::u16string text;
  if (!ItemTextOf(isolate, value, &text)) {
    return;
  }
  PageStorage* self = StorageOf(info.Holder());
  if (self &&
      self->SetItem(isolate, KindOf(info.Holder()), IndexKey(index), text)) {
    // As in NamedSetter, the answer keeps V8 from adding an element of its own.
    info.GetReturnValue().Set(value);
  }
}

// static
void PageStorage::IndexedQuery(
    uint32_t index,
    const v8::PropertyCallbackInfo<v8::Integer>& info) {
  Area* area = OpenAreaOf(info.GetIsolate(), info.Holder());
  if (area && area->items.count(IndexKey(index))) {
    info.GetReturnValue().Set(v8::None);
  }
}

// static
void PageStorage::IndexedDeleter(
    uint32_t index,
    const v8::PropertyCallbackInfo<v8::Boolean>& info) {
  PageStorage* self = StorageOf(info.Holder());
  if (!self) {
    return;
  }
  const StorageKind kind = KindOf(info.Holder());
  Area* area = self->OpenArea(info.GetIsolate(), kind);
  const std::u16string key = IndexKey(index);
  // An index without an item gets no answer and is left to V8's ordinary delete.
  if (area && area->items.count(key)) {
    self->RemoveItem(kind, area, key);
    info.GetReturnValue().Set(true);
  }
}

// static
void PageStorage::IndexedEnumerator(
    const v8::PropertyCallbackInfo<v8::Array>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Area* area = OpenAreaOf(isolate, info.Holder());
  if (!area) {
    return;
  }
  std::vector<uint32_t> indices;
  for (const auto& [key, value] : area->items) {
    if (std::optional<uint32_t> index = IndexOf(key)) {
      indices.push_back(*index);
    }
  }
  // Numeric order, which text order would not give: 2 comes before 10, though "10" sorts before
  // "2".
  std::sort(indices.begin(), indices.end());
  std::vector<v8::Local<v8::Value>> names;
  for (uint32_t index : indices) {
    names.push_back(v8::Integer::NewFromUnsigned(isolate, index));
  }
  info.GetReturnValue().Set(
      v8::Array::New(isolate, names.data(), names.size()));
}

}  // namespace blink
