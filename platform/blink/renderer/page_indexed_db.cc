/*
 * Gives each script world of a document its IndexedDB globals by running an embedded script bundle
 * there, and carries the bundle's native calls to the browser over one shared interface. Install
 * places lazy properties on a global; a first read compiles the bundle, calls it with the natives
 * and caches the object it returns. Natives that need the document find it through From, which
 * yields null after Reset, so late calls from script do nothing or get an empty answer. Dedicated
 * workers come in through the ForWorker methods and share the same service, world list and
 * connection counts. Browser events are taken one at a time: AwaitEvent asks for one, OnEvent
 * hands it to the worlds and asks again.
 */
#include "platform/blink/renderer/page_indexed_db.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/blink/renderer/worker_thread.h"
#include "platform/gin/converter.h"

// The bundle's bytes, placed by the assembler from the build's output file.
extern "C" const char vireo_page_indexed_db_bundle_start[];
extern "C" const char vireo_page_indexed_db_bundle_end[];
// The macro must be a string literal, since it is pasted between the quotes of the .incbin path.
// The closing .previous returns the assembler to the section it was in; without it, whatever the
// compiler emits next would land in .rodata.
__asm__(
    ".section .rodata\n"
    ".global vireo_page_indexed_db_bundle_start\n"
    ".global vireo_page_indexed_db_bundle_end\n"
    ".balign 16\n"
    "vireo_page_indexed_db_bundle_start:\n"
    ".incbin \"" VIREO_PAGE_INDEXED_DB_BUNDLE
    "\"\n"
    "vireo_page_indexed_db_bundle_end:\n"
    ".byte 0\n"
    ".previous\n");

namespace blink {
namespace {

// The names the bundle's interfaces object holds, each a global.
constexpr const char* kInterfaceNames[] = {
    "indexedDB",
    "IDBCursor",
    "IDBCursorWithValue",
    "IDBDatabase",
    "IDBFactory",
    "IDBIndex",
    "IDBKeyRange",
    "IDBObjectStore",
    "IDBOpenDBRequest",
    "IDBRecord",
    "IDBRequest",
    "IDBTransaction",
    "IDBVersionChangeEvent",
};

// The length is the distance between the two labels. The zero byte the assembler adds comes after
// the end label, so it is not part of the view.
std::string_view BundleText() {
  return std::string_view(
      vireo_page_indexed_db_bundle_start,
      static_cast<size_t>(vireo_page_indexed_db_bundle_end -
                          vireo_page_indexed_db_bundle_start));
}

// Uses the converted length rather than a terminator, so a name with an embedded NUL keeps its
// full text. A value that cannot be converted to a string gives an empty one.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, static_cast<size_t>(text.length()))
               : std::string();
}

// Copies the bytes into a new ArrayBuffer, so the script's buffer does not depend on the life of
// `bytes`.
v8::Local<v8::Value> BytesOf(v8::Isolate* isolate, std::string_view bytes) {
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate, bytes.size());
  // An empty buffer may have no backing memory, and memcpy must not be given a null pointer even
  // for zero bytes.
  if (!bytes.empty()) {
    memcpy(buffer->Data(), bytes.data(), bytes.size());
  }
  return buffer;
}

// Anything but an ArrayBuffer, a typed array included, returns false and leaves `*bytes` as it
// was.
bool ReadBytes(v8::Local<v8::Value> value, std::string* bytes) {
  if (value->IsArrayBuffer()) {
    v8::Local<v8::ArrayBuffer> buffer = value.As<v8::ArrayBuffer>();
    bytes->assign(static_cast<const char*>(buffer->Data()),
                  buffer->ByteLength());
    return true;
  }
  return false;
}

void ThrowTypeError(v8::Isolate* isolate, const char* message) {
  isolate->ThrowException(
      v8::Exception::TypeError(gin::StringToV8(isolate, message)));
}

}  // namespace

PageIndexedDB::PageIndexedDB(WebLocalFrame* frame) : frame_(frame) {}

PageIndexedDB::~PageIndexedDB() {
  Reset();
}

// Finds page worlds only. A worker's entry has a nonzero key and no context here, so it is passed
// over before the contexts are compared.
PageIndexedDB::World* PageIndexedDB::WorldOf(v8::Local<v8::Context> context) {
  for (const std::unique_ptr<World>& world : worlds_) {
    if (!world->worker && world->context == context) {
      return world.get();
    }
  }
  return nullptr;
}

// static
PageIndexedDB* PageIndexedDB::From(v8::Local<v8::Context> context) {
  WebLocalFrame* frame = WebLocalFrame::FrameForContext(context);
  if (!frame) {
    return nullptr;
  }
  PageIndexedDB* self = frame->indexed_db_.get();
  // The frame having an instance is not enough: the context must still be in the world list. Reset
  // empties that list, so functions kept by script from a former document get null here.
  return self && self->WorldOf(context) ? self : nullptr;
}

void PageIndexedDB::Install(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = frame_->isolate();
  // Reading the two globals below can throw; the exception stays in this scope and does not reach
  // whoever installs the interfaces.
  v8::TryCatch try_catch(isolate);
  World* world = WorldOf(context);
  // Installing again on a known context reuses its entry, so its connection counts and listener
  // stay. Only the interfaces object is dropped, to be made anew on the next read.
  if (!world) {
    worlds_.push_back(std::make_unique<World>());
    world = worlds_.back().get();
  }
  world->context.Reset(isolate, context);
  world->interfaces.Reset();
  v8::Local<v8::Object> global = context->Global();
  // The world's own, before a page script could replace them.
  v8::Local<v8::Value> value;
  if (global->Get(context, gin::StringToV8(isolate, "setTimeout"))
          .ToLocal(&value)) {
    world->set_timeout.Reset(isolate, value);
  }
  if (global->Get(context, gin::StringToV8(isolate, "DOMException"))
          .ToLocal(&value)) {
    world->dom_exception.Reset(isolate, value);
  }
  // Each name becomes a lazy property: InterfaceGetter runs at the first read and V8 then keeps
  // the value as plain data. A page that does not touch IndexedDB thus does not pay for compiling
  // the bundle. DontEnum keeps the names out of for-in loops over the global.
  for (const char* name : kInterfaceNames) {
    global
        ->SetLazyDataProperty(context, gin::StringToV8(isolate, name),
                              &InterfaceGetter, v8::Local<v8::Value>(),
                              v8::DontEnum)
        .FromMaybe(false);
  }
}

void PageIndexedDB::Reset() {
  worlds_.clear();
  service_.reset();
  // The pending wait went with the interface. If this stayed true, AwaitEvent would return early
  // for the next document and no event would arrive.
  awaiting_ = false;
  // Replies still bound to the old weak pointers are dropped, and a Dispatch that is running sees
  // its `alive` pointer go null. The factory can still hand out new pointers afterwards.
  weak_factory_.InvalidateWeakPtrs();
}

// static
void PageIndexedDB::InterfaceGetter(
    v8::Local<v8::Name> name,
    const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context;
  // The context comes from the object that holds the property, not from the running script, so a
  // read of another window's global gets that window's interfaces.
  if (!info.Holder()->GetCreationContext().ToLocal(&context)) {
    return;
  }
  PageIndexedDB* self = From(context);
  v8::Local<v8::Object> interfaces;
  if (!self || !self->Interfaces(context).ToLocal(&interfaces)) {
    return;
  }
  v8::Local<v8::Value> value;
  // All the names are read from the one cached object. Reading IDBRequest first and indexedDB
  // later runs the bundle once, and both belong to the same set of classes.
  if (interfaces->Get(context, name).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
  }
}

// The bundle's script must evaluate to a function, which is called with the natives and must
// return an object. Only a full success is cached; after a failure the next call compiles and runs
// the bundle again.
v8::MaybeLocal<v8::Object> PageIndexedDB::Interfaces(
    v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  World* world = WorldOf(context);
  if (!world) {
    return {};
  }
  if (!world->interfaces.IsEmpty()) {
    return world->interfaces.Get(isolate);
  }
  v8::Context::Scope context_scope(context);
  const std::string_view text = BundleText();
  v8::Local<v8::String> source;
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> made;
  v8::ScriptOrigin origin(isolate,
                          gin::StringToV8(isolate, "vireo:indexed-db"));
  if (!v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                               static_cast<int>(text.size()))
           .ToLocal(&source) ||
      !v8::Script::Compile(context, source, &origin).ToLocal(&script) ||
      !script->Run(context).ToLocal(&made) || !made->IsFunction()) {
    return {};
  }
  v8::Local<v8::Value> argv[] = {Natives(context)};
  v8::Local<v8::Value> result;
  if (!made.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate), 1, argv)
           .ToLocal(&result) ||
      !result->IsObject()) {
    return {};
  }
  // Looked up again: the frame may have let its worlds go while the
  // bundle ran.
  world = WorldOf(context);
  // `world` from before the call may point to a freed entry by now, which is why the pointer is
  // fetched again before it is written through.
  if (!world) {
    return {};
  }
  world->interfaces.Reset(isolate, result.As<v8::Object>());
  return result.As<v8::Object>();
}

v8::Local<v8::Object> PageIndexedDB::Natives(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // Own data properties: no setter a page put on Object.prototype runs.
  v8::Local<v8::Object> natives = v8::Object::New(isolate);
  auto set = [&](const char* name, v8::Local<v8::Value> value) {
    natives->CreateDataProperty(context, gin::StringToV8(isolate, name), value)
        .FromMaybe(false);
  };
  // The strings are the names the bundle looks up, so they must change together with it. They
  // differ from the method names in places: "structuredClone" is Clone, for instance.
  const std::pair<const char*, v8::FunctionCallback> functions[] = {
      {"allowed", &Allowed},     {"structuredClone", &Clone},
      {"serialize", &Serialize}, {"deserialize", &Deserialize},
      {"open", &Open},           {"commit", &Commit},
      {"remove", &Remove},       {"list", &List},
      {"hold", &Hold},           {"upgrade", &Upgrade},
      {"events", &Events},
  };
  for (const auto& [name, callback] : functions) {
    set(name, v8::Function::New(context, callback).ToLocalChecked());
  }
  // These are the values Install saved, not what the global holds now, so a page that replaced
  // setTimeout or DOMException does not affect the bundle.
  World* world = WorldOf(context);
  if (world) {
    set("setTimeout", world->set_timeout.Get(isolate));
    set("DOMException", world->dom_exception.Get(isolate));
  }
  return natives;
}

bool PageIndexedDB::OriginIsOpaque() const {
  if (frame_->IsSandboxed(WebSandboxFlags::kOrigin)) {
    return true;
  }
  // An about: document has the origin of the frame that made it.
  const WebLocalFrame* frame = frame_;
  // Climbs while the document is an about: one and has a parent. An about:blank frame inside an
  // about:srcdoc frame inside an https page ends at the https page and takes its origin text. An
  // opaque origin is written as "null".
  while (frame->Parent() && frame->GetDocumentUrl().SchemeIs("about")) {
    frame = frame->Parent();
  }
  return frame->DocumentOriginText() == "null";
}

mojom::IndexedDB* PageIndexedDB::Service() {
  // Binds on first use. Once bound but disconnected, the remote is not bound again here: callers
  // get null until Reset clears it.
  if (!service_.is_bound()) {
    if (!frame_->BindIndexedDB(&service_) || !service_.is_bound()) {
      service_.reset();
      return nullptr;
    }
  }
  return service_.is_connected() ? service_.get() : nullptr;
}

// static
void PageIndexedDB::Allowed(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // False covers both an opaque origin and a context that is no longer served.
  PageIndexedDB* self = From(info.GetIsolate()->GetCurrentContext());
  info.GetReturnValue().Set(self && !self->OriginIsOpaque());
}

// static
bool PageIndexedDB::SerializeOrThrow(v8::Local<v8::Context> context,
                                     v8::Local<v8::Value> value,
                                     std::vector<uint8_t>* bytes) {
  v8::Isolate* isolate = context->GetIsolate();
  {
    // Drops whatever the serializer threw, so that one DataCloneError can take its place. The
    // block has to end before that error is thrown, or this TryCatch would catch it too.
    v8::TryCatch try_catch(isolate);
    if (SerializeScriptValue(context, value, bytes)) {
      return true;
    }
    // Termination is not an ordinary exception and must keep unwinding the script, so it is passed
    // on and no error object is made.
    if (try_catch.HasTerminated()) {
      try_catch.ReThrow();
      return false;
    }
  }
  // The standard's error, of the world's own class.
  PageIndexedDB* self = From(context);
  World* world = self ? self->WorldOf(context) : nullptr;
  v8::Local<v8::Value> constructor =
      world ? world->dom_exception.Get(isolate) : v8::Local<v8::Value>();
  v8::Local<v8::Value> argv[] = {
      gin::StringToV8(isolate, "The value could not be cloned."),
      gin::StringToV8(isolate, "DataCloneError")};
  v8::Local<v8::Object> error;
  if (!constructor.IsEmpty() && constructor->IsFunction() &&
      constructor.As<v8::Function>()
          ->NewInstance(context, 2, argv)
          .ToLocal(&error)) {
    isolate->ThrowException(error);
    return false;
  }
  // Reached when the world is gone, its saved DOMException is not a function, or constructing the
  // error failed. The caller still finds an exception pending whenever this method returns false.
  ThrowTypeError(isolate, "The value could not be cloned.");
  return false;
}

// static
void PageIndexedDB::Serialize(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<uint8_t> bytes;
  if (SerializeOrThrow(isolate->GetCurrentContext(), info[0], &bytes)) {
    info.GetReturnValue().Set(BytesOf(
        isolate, std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                  bytes.size())));
  }
}

// static
void PageIndexedDB::Deserialize(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Throws for anything but an ArrayBuffer, since the cast below is valid for that type only. This
  // method does not use From, which lets a worker's context call it as well.
  if (!info[0]->IsArrayBuffer()) {
    ThrowTypeError(isolate, "Not a stored value.");
    return;
  }
  v8::Local<v8::ArrayBuffer> buffer = info[0].As<v8::ArrayBuffer>();
  const auto* data = static_cast<const uint8_t*>(buffer->Data());
  v8::Local<v8::Value> value;
  if (DeserializeScriptValue(
          isolate->GetCurrentContext(),
          std::vector<uint8_t>(data, data + buffer->ByteLength()))
          .ToLocal(&value)) {
    info.GetReturnValue().Set(value);
  }
}

// static
void PageIndexedDB::Clone(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value = info[0];
  // Keys and most values are primitives: nothing to copy.
  if (!value->IsObject()) {
    info.GetReturnValue().Set(value);
    return;
  }
  // The copy is made by a round trip through the storage format, so a value that could not be
  // stored fails here with the same DataCloneError. On failure no return value is set.
  std::vector<uint8_t> bytes;
  v8::Local<v8::Value> copy;
  if (SerializeOrThrow(context, value, &bytes) &&
      DeserializeScriptValue(context, bytes).ToLocal(&copy)) {
    info.GetReturnValue().Set(copy);
  }
}

// static
void PageIndexedDB::Open(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  PageIndexedDB* self = From(context);
  mojom::IndexedDB* service = self ? self->Service() : nullptr;
  bool allowed = false;
  bool found = false;
  mojom::IndexedDBStoredDatabase database;
  // The one blocking call: the database as the browser keeps it.
  if (!service ||
      !service->Open(TextOf(isolate, info[0]), &allowed, &found, &database) ||
      !allowed || !found) {
    // Null stands for four cases alike: no service, a failed call, a refusal by the browser, and
    // no stored database of that name. The caller cannot tell them apart.
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(StoredDatabaseToV8(context, database));
}

// static
v8::Local<v8::Object> PageIndexedDB::StoredDatabaseToV8(
    v8::Local<v8::Context> context,
    const mojom::IndexedDBStoredDatabase& database) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  // Two entries for each record, flat: records of stores 1 and 2 become [1, bytes, 2, bytes],
  // length 4.
  v8::Local<v8::Array> records =
      v8::Array::New(isolate, static_cast<int>(database.records.size() * 2));
  uint32_t at = 0;
  for (const mojom::IndexedDBRecord& record : database.records) {
    records
        ->CreateDataProperty(
            context, at++, v8::Integer::NewFromUnsigned(isolate, record.store))
        .FromMaybe(false);
    records->CreateDataProperty(context, at++, BytesOf(isolate, record.value))
        .FromMaybe(false);
  }
  // The version crosses as a double, which holds whole numbers exactly up to 2^53.
  result
      ->CreateDataProperty(
          context, gin::StringToV8(isolate, "version"),
          v8::Number::New(isolate, static_cast<double>(database.version)))
      .FromMaybe(false);
  result
      ->CreateDataProperty(context, gin::StringToV8(isolate, "schema"),
                           gin::StringToV8(isolate, database.schema))
      .FromMaybe(false);
  result
      ->CreateDataProperty(context, gin::StringToV8(isolate, "records"),
                           records)
      .FromMaybe(false);
  return result;
}

// static
void PageIndexedDB::Commit(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  PageIndexedDB* self = From(context);
  mojom::IndexedDB* service = self ? self->Service() : nullptr;
  // The arguments are name, base, version, schema and the list of operations. Without a list
  // nothing is sent.
  if (!service || !info[4]->IsArray()) {
    return;
  }
  const uint64_t base =
      static_cast<uint64_t>(info[1]->IntegerValue(context).FromMaybe(0));
  const uint64_t version =
      static_cast<uint64_t>(info[2]->IntegerValue(context).FromMaybe(0));
  v8::Local<v8::Array> ops = info[4].As<v8::Array>();
  std::vector<mojom::IndexedDBWrite> writes;
  // Operations lie flat in groups of four: kind, store, key, value. With 9 elements the groups at
  // 0 and 4 are read; at 8 the test 8 + 3 < 9 fails, so an incomplete tail is left out.
  for (uint32_t i = 0; i + 3 < ops->Length(); i += 4) {
    v8::Local<v8::Value> kind;
    v8::Local<v8::Value> store;
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> value;
    if (!ops->Get(context, i).ToLocal(&kind) ||
        !ops->Get(context, i + 1).ToLocal(&store) ||
        !ops->Get(context, i + 2).ToLocal(&key) ||
        !ops->Get(context, i + 3).ToLocal(&value)) {
      // A read that throws abandons the whole transaction: nothing has been sent yet, so the
      // browser does not get part of it.
      return;
    }
    mojom::IndexedDBWrite write;
    // The remainder keeps the cast within 0 to 2; a kind of 4 would become 1.
    write.kind = static_cast<mojom::IndexedDBWrite::Kind>(
        kind->Uint32Value(context).FromMaybe(0) % 3);
    write.store = store->Uint32Value(context).FromMaybe(0);
    write.key = TextOf(isolate, key);
    // The result is ignored on purpose of the format: an operation whose value is not an
    // ArrayBuffer goes out with empty bytes.
    ReadBytes(value, &write.value);
    writes.push_back(std::move(write));
  }
  service->Commit(base, version, TextOf(isolate, info[0]),
                  TextOf(isolate, info[3]), std::move(writes));
}

// static
void PageIndexedDB::Remove(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  PageIndexedDB* self = From(isolate->GetCurrentContext());
  if (mojom::IndexedDB* service = self ? self->Service() : nullptr) {
    service->Delete(TextOf(isolate, info[0]));
  }
}

// static
void PageIndexedDB::List(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  PageIndexedDB* self = From(context);
  mojom::IndexedDB* service = self ? self->Service() : nullptr;
  bool allowed = false;
  std::vector<mojom::IndexedDBDatabaseInfo> infos;
  if (!service || !service->List(&allowed, &infos) || !allowed) {
    // A failed or refused call gives the script an empty array, not null, so it can walk the
    // result without a check.
    infos.clear();
  }
  v8::Local<v8::Array> list =
      v8::Array::New(isolate, static_cast<int>(infos.size()));
  uint32_t at = 0;
  for (const mojom::IndexedDBDatabaseInfo& entry : infos) {
    // Each database becomes a [name, version] pair.
    v8::Local<v8::Value> pair[] = {
        gin::StringToV8(isolate, entry.name),
        v8::Number::New(isolate, static_cast<double>(entry.version))};
    list->CreateDataProperty(context, at++, v8::Array::New(isolate, pair, 2))
        .FromMaybe(false);
  }
  info.GetReturnValue().Set(list);
}

// static
void PageIndexedDB::Hold(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  PageIndexedDB* self = From(context);
  World* world = self ? self->WorldOf(context) : nullptr;
  if (!world || info.Length() < 2) {
    return;
  }
  const std::string name = TextOf(isolate, info[0]);
  const uint64_t connections =
      static_cast<uint64_t>(info[1]->IntegerValue(context).FromMaybe(0));
  // The count replaces the world's earlier one; it is not added to it. Zero removes the entry, so
  // `held` lists only databases with open connections.
  if (connections > 0) {
    world->held[name] = connections;
  } else {
    world->held.erase(name);
  }
  self->SendHeld(name);
}

// Sends the sum over page and worker worlds, not a change. If one world holds 2 connections and a
// worker 1, the browser is told 3; when the first lets go, it is told 1. A name nobody holds is
// sent as 0.
void PageIndexedDB::SendHeld(const std::string& name) {
  uint64_t total = 0;
  for (const std::unique_ptr<World>& world : worlds_) {
    auto found = world->held.find(name);
    total += found == world->held.end() ? 0 : found->second;
  }
  if (mojom::IndexedDB* service = Service()) {
    service->Hold(name, total);
  }
}

// static
void PageIndexedDB::Upgrade(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  PageIndexedDB* self = From(context);
  mojom::IndexedDB* service = self ? self->Service() : nullptr;
  if (!service || info.Length() < 4 || !info[3]->IsFunction()) {
    return;
  }
  // The browser asks other documents; this one's workers hear it here.
  self->DispatchToWorkers(
      TextOf(isolate, info[0]),
      static_cast<uint64_t>(info[1]->IntegerValue(context).FromMaybe(0)),
      static_cast<uint64_t>(info[2]->IntegerValue(context).FromMaybe(0)));
  // The reply may come after the document has gone. The weak pointer then drops it, while the two
  // globals keep the context and the callback alive until it runs.
  service->Upgrade(
      TextOf(isolate, info[0]),
      static_cast<uint64_t>(info[1]->IntegerValue(context).FromMaybe(0)),
      static_cast<uint64_t>(info[2]->IntegerValue(context).FromMaybe(0)),
      base::BindOnce(
          &PageIndexedDB::OnUpgraded, self->weak_factory_.GetWeakPtr(),
          v8::Global<v8::Context>(isolate, context),
          v8::Global<v8::Function>(isolate, info[3].As<v8::Function>())));
}

void PageIndexedDB::OnUpgraded(v8::Global<v8::Context> context,
                               v8::Global<v8::Function> done) {
  v8::Isolate* isolate = frame_->isolate();
  // Called from a reply and not from script, so there is no handle scope around it to rely on.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> local = context.Get(isolate);
  // The weak pointer only shows that this object is still there; the world that asked must also
  // still be served before its callback runs.
  if (!WorldOf(local)) {
    return;
  }
  v8::Context::Scope context_scope(local);
  v8::TryCatch try_catch(isolate);
  done.Get(isolate)
      ->Call(local, v8::Undefined(isolate), 0, nullptr)
      .FromMaybe(v8::Local<v8::Value>());
}

// static
void PageIndexedDB::Events(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  PageIndexedDB* self = From(context);
  World* world = self ? self->WorldOf(context) : nullptr;
  if (!world || info.Length() < 1 || !info[0]->IsFunction()) {
    return;
  }
  // One listener for each world: a later call replaces the earlier function.
  world->on_event.Reset(isolate, info[0].As<v8::Function>());
  self->AwaitEvent();
}

void PageIndexedDB::AwaitEvent() {
  mojom::IndexedDB* service = Service();
  // At most one wait is outstanding, however many worlds and workers start listening.
  if (awaiting_ || !service) {
    return;
  }
  awaiting_ = true;
  service->AwaitEvent(
      base::BindOnce(&PageIndexedDB::OnEvent, weak_factory_.GetWeakPtr()));
}

void PageIndexedDB::OnEvent(mojom::IndexedDB::EventKind kind,
                            const std::string& name,
                            uint64_t old_version,
                            uint64_t new_version) {
  // Cleared before the listeners run, so that a wait can be asked for again. If a listener
  // registers during the dispatch and starts one, the call at the end finds the flag set and does
  // nothing.
  awaiting_ = false;
  // A listener is page script and may take the frame down, and this object with it. No member may
  // be touched after Dispatch until this pointer has been checked.
  base::WeakPtr<PageIndexedDB> alive = weak_factory_.GetWeakPtr();
  Dispatch(kind, name, old_version, new_version, nullptr);
  if (!alive) {
    return;
  }
  // The answer to a versionchange: what the worlds still hold.
  if (kind == mojom::IndexedDB::EventKind::kVersionChange) {
    // Sent after the listeners ran, so the count already leaves out connections they closed.
    SendHeld(name);
  }
  AwaitEvent();
}

void PageIndexedDB::Dispatch(mojom::IndexedDB::EventKind kind,
                             const std::string& name,
                             uint64_t old_version,
                             uint64_t new_version,
                             const World* skip) {
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope outer_scope(isolate);
  base::WeakPtr<PageIndexedDB> alive = weak_factory_.GetWeakPtr();
  // Every world hears it; a world's listener may close connections.
  std::vector<std::pair<v8::Global<v8::Context>, v8::Global<v8::Function>>>
      listeners;
  // Contexts and functions are copied out first, because a listener can change `worlds_` and break
  // a loop that runs over it directly.
  for (const std::unique_ptr<World>& world : worlds_) {
    if (world.get() != skip && !world->on_event.IsEmpty()) {
      listeners.emplace_back(
          v8::Global<v8::Context>(isolate, world->context.Get(isolate)),
          v8::Global<v8::Function>(isolate, world->on_event.Get(isolate)));
    }
  }
  for (auto& [context, listener] : listeners) {
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> local = context.Get(isolate);
    // Checked again before each call, since an earlier listener may have removed this world or the
    // whole object. `alive` comes first because WorldOf reads a member.
    if (!alive || !WorldOf(local)) {
      continue;
    }
    v8::Context::Scope context_scope(local);
    // Keeps an exception from one world's listener from stopping the others.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> argv[] = {
        v8::Integer::NewFromUnsigned(isolate, static_cast<uint32_t>(kind)),
        gin::StringToV8(isolate, name),
        v8::Number::New(isolate, static_cast<double>(old_version)),
        v8::Number::New(isolate, static_cast<double>(new_version))};
    listener.Get(isolate)
        ->Call(local, v8::Undefined(isolate), 4, argv)
        .FromMaybe(v8::Local<v8::Value>());
  }
  if (!alive) {
    return;
  }
  // Workers hear it on their threads; what they hold then follows.
  for (const std::unique_ptr<World>& world : worlds_) {
    if (world.get() != skip && world->worker && world->worker_events) {
      world->worker_events.Run(static_cast<uint32_t>(kind), name, old_version,
                               new_version);
    }
  }
}

// static
std::string_view PageIndexedDB::BundleSource() {
  return BundleText();
}

// static
std::span<const char* const> PageIndexedDB::InterfaceNames() {
  return kInterfaceNames;
}

// Finds the worker's entry or adds one. Keys must be nonzero, as 0 marks a page world. The entries
// are held by unique_ptr, so a returned pointer stays valid when the vector grows, until that
// entry is erased.
PageIndexedDB::World* PageIndexedDB::WorkerWorld(int worker) {
  for (const std::unique_ptr<World>& world : worlds_) {
    if (world->worker == worker) {
      return world.get();
    }
  }
  worlds_.push_back(std::make_unique<World>());
  worlds_.back()->worker = worker;
  return worlds_.back().get();
}

bool PageIndexedDB::OpenForWorker(const std::string& name,
                                  mojom::IndexedDBStoredDatabase* database) {
  mojom::IndexedDB* service = Service();
  bool allowed = false;
  bool found = false;
  // The opaque origin is tested before the browser is asked. True means the call worked, was
  // allowed and found the database; otherwise `database` is not to be read.
  return service && !OriginIsOpaque() &&
         service->Open(name, &allowed, &found, database) && allowed && found;
}

std::vector<mojom::IndexedDBDatabaseInfo> PageIndexedDB::ListForWorker() {
  mojom::IndexedDB* service = Service();
  bool allowed = false;
  std::vector<mojom::IndexedDBDatabaseInfo> infos;
  if (!service || !service->List(&allowed, &infos) || !allowed) {
    infos.clear();
  }
  return infos;
}

void PageIndexedDB::CommitForWorker(uint64_t base,
                                    uint64_t version,
                                    const std::string& name,
                                    const std::string& schema,
                                    std::vector<mojom::IndexedDBWrite> writes) {
  if (mojom::IndexedDB* service = Service()) {
    service->Commit(base, version, name, schema, std::move(writes));
  }
}

void PageIndexedDB::RemoveForWorker(const std::string& name) {
  if (mojom::IndexedDB* service = Service()) {
    service->Delete(name);
  }
}

void PageIndexedDB::HoldForWorker(int worker,
                                  const std::string& name,
                                  uint64_t connections) {
  World* world = WorkerWorld(worker);
  if (connections > 0) {
    world->held[name] = connections;
  } else {
    world->held.erase(name);
  }
  SendHeld(name);
}

void PageIndexedDB::UpgradeForWorker(const std::string& name,
                                     uint64_t old_version,
                                     uint64_t new_version,
                                     base::OnceClosure done,
                                     int worker) {
  // The browser asks other documents; this one's other worlds hear it
  // here.
  base::WeakPtr<PageIndexedDB> alive = weak_factory_.GetWeakPtr();
  // The asking worker is skipped, so it does not get a version change event for its own upgrade.
  // The listeners run here, before the browser is asked.
  Dispatch(mojom::IndexedDB::EventKind::kVersionChange, name, old_version,
           new_version, WorkerWorld(worker));
  // The listeners just run may have ended the document, and Service reads members.
  if (!alive) {
    return;
  }
  if (mojom::IndexedDB* service = Service()) {
    service->Upgrade(name, old_version, new_version, std::move(done));
  }
}

void PageIndexedDB::DispatchToWorkers(const std::string& name,
                                      uint64_t old_version,
                                      uint64_t new_version) {
  // Only workers are told here; unlike Dispatch, this calls no page world's listener.
  for (const std::unique_ptr<World>& world : worlds_) {
    if (world->worker && world->worker_events) {
      world->worker_events.Run(
          static_cast<uint32_t>(mojom::IndexedDB::EventKind::kVersionChange),
          name, old_version, new_version);
    }
  }
}

void PageIndexedDB::ListenForWorker(int worker, WorkerEvents events) {
  WorkerWorld(worker)->worker_events = std::move(events);
  // A worker may be the first to listen in this document, so the wait for browser events has to
  // start from here too.
  AwaitEvent();
}

void PageIndexedDB::DropWorker(int worker) {
  auto found = std::find_if(worlds_.begin(), worlds_.end(),
                            [worker](const std::unique_ptr<World>& world) {
                              return world->worker == worker;
                            });
  if (found == worlds_.end()) {
    return;
  }
  // The names are copied because the entry's `held` map is destroyed with it on erase.
  std::vector<std::string> names;
  for (const auto& [name, connections] : (*found)->held) {
    names.push_back(name);
  }
  worlds_.erase(found);
  // Sent after the erase so the totals no longer count the worker. If it held 1 connection to a
  // database and the page 2, the browser is now told 2.
  for (const std::string& name : names) {
    SendHeld(name);
  }
}

}  // namespace blink
