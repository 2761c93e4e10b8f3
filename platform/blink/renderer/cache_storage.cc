/*
 * Gives script its request caches by passing a script's calls on to the browser as blocking
 * requests. An embedded script makes the classes and calls one native function, which packs the
 * arguments into strings, sends them and turns the reply into a plain object. In a frame the
 * request goes over an interface kept per frame and renewed when the document or its origin
 * changes; a worker supplies its own native function but shares the packing and the reply through
 * AnswerCacheStorageCall. A window can get its classes at once or have them wait for the first
 * read of one of their names.
 */
#include "platform/blink/renderer/cache_storage.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/blink/public/common/cache_storage/cache_storage_ipc.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/mojo/bindings/remote.h"

// The script of the classes, placed by the assembler from its file.
extern "C" const char vireo_cache_storage_script_start[];
// Marks the first byte after the script; the distance from the start symbol is the script's
// length. Both are declared as arrays of unknown size so that their names stand for the addresses
// themselves.
extern "C" const char vireo_cache_storage_script_end[];
// Places the script file's bytes in read-only data at assembly time, from the path the build
// passes in as a macro. The zero byte comes after the end symbol, so it terminates the text
// without being counted in its length. The last directive returns to the section in use before;
// without it the code that follows would be emitted into read-only data.
__asm__(
    ".section .rodata\n"
    ".global vireo_cache_storage_script_start\n"
    ".global vireo_cache_storage_script_end\n"
    ".balign 16\n"
    "vireo_cache_storage_script_start:\n"
    ".incbin \"" VIREO_CACHE_STORAGE_SCRIPT
    "\"\n"
    "vireo_cache_storage_script_end:\n"
    ".byte 0\n"
    ".previous\n");

namespace blink {
namespace {

using mojom::CacheStorageOp;
using mojom::CacheStorageReply;

// A frame's interface, bound for the document it had then: a new
// document, or one of another origin, binds again.
struct Binding {
  // Kept for comparison and not followed, so it may outlive the document it pointed to.
  const PageDocument* document = nullptr;
  // The document alone does not settle the binding: its effective origin is compared too, so that
  // requests do not go on to the former origin's caches.
  std::string origin;
  // Held by pointer so that a rebind replaces the whole remote, which closes the old connection
  // and starts from an unbound one.
  std::unique_ptr<mojo::Remote<mojom::CacheStorage>> remote;
};

// One map for the process, made on first use. No lock guards it, so its users have to stay on one
// thread.
std::map<WebLocalFrame*, Binding>& Bindings() {
  static std::map<WebLocalFrame*, Binding> bindings;
  return bindings;
}

}  // namespace

// Finds or makes the frame's connection. The pointer belongs to the binding and dies when the
// frame is bound again or its entry is erased, so it should be fetched for each request rather
// than kept, as Call does.
mojom::CacheStorage* CacheStorageServiceOf(WebLocalFrame* frame) {
  std::map<WebLocalFrame*, Binding>& bindings = Bindings();
  // Frames that went take their bindings along.
  const std::vector<WebLocalFrame*> live = PageWindows::LiveFrames();
  // The keys are plain pointers that are compared with the live frames and not followed. Erase
  // gives the next iterator itself; advancing the erased one would be invalid.
  for (auto it = bindings.begin(); it != bindings.end();) {
    bool alive = false;
    for (WebLocalFrame* other : live) {
      alive = alive || other == it->first;
    }
    it = alive ? std::next(it) : bindings.erase(it);
  }
  const std::string origin = PageWindows::EffectiveOriginOf(frame);
  if (!frame->document() || origin == "null") {
    return nullptr;
  }
  Binding& binding = bindings[frame];
  // Any one of these calls for a new connection: another document, another origin, a first use, or
  // a browser end that closed. Otherwise the present one is reused.
  if (binding.document != frame->document() || binding.origin != origin ||
      !binding.remote || !binding.remote->is_connected()) {
    binding.document = frame->document();
    binding.origin = origin;
    binding.remote = std::make_unique<mojo::Remote<mojom::CacheStorage>>();
    // On failure the entry is removed, so the next request begins afresh. The reference `binding`
    // dangles after the erase, which is why the function returns at once.
    if (!frame->EnsureBrowserRemote(binding.remote.get())) {
      bindings.erase(frame);
      return nullptr;
    }
  }
  return binding.remote->get();
}

namespace {

v8::Local<v8::String> Text(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// A string as it stands, or a list (of strings or lists) packed.
bool PackText(v8::Local<v8::Context> context,
              v8::Local<v8::Value> value,
              std::string* packed) {
  v8::Isolate* isolate = context->GetIsolate();
  // Lists are packed from the inside out: for [["a", "b"], "c"] the inner list becomes one string,
  // which is then packed beside "c" as an outer list of two. The result does not say which items
  // were lists, so the receiver has to know the shape from the operation.
  if (!value->IsArray()) {
    *packed = Utf8Of(isolate, value);
    return true;
  }
  v8::Local<v8::Array> list = value.As<v8::Array>();
  std::vector<std::string> items;
  for (uint32_t i = 0; i < list->Length(); ++i) {
    v8::Local<v8::Value> item;
    std::string text;
    // Reading an element may run page code and throw. False then means that an exception is
    // pending, and it travels out through the nested calls unchanged.
    if (!list->Get(context, i).ToLocal(&item) ||
        !PackText(context, item, &text)) {
      return false;
    }
    items.push_back(std::move(text));
  }
  *packed = mojom::PackCacheStorageList(items);
  return true;
}

// call(op, cache, text, bodies) in a frame's world.
void Call(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WebLocalFrame* frame =
      WebLocalFrame::FrameForContext(info.GetIsolate()->GetCurrentContext());
  // The frame pointer is captured bare, which is enough because the function is called before
  // AnswerCacheStorageCall returns and is not kept there.
  AnswerCacheStorageCall(
      info, [frame](CacheStorageOp op, const std::string& cache,
                    const std::string& text, const std::string& body,
                    CacheStorageReply* reply) {
        // The interface is looked up again for each call, since the document may have changed
        // since the last. A missing frame, an opaque origin and a failed request all end as false,
        // which script sees as null.
        mojom::CacheStorage* service =
            frame ? CacheStorageServiceOf(frame) : nullptr;
        return service && service->Call(op, cache, text, body, reply);
      });
}

const std::string& Script() {
  // Copied into a string once; the string's own terminator then backs the c_str() that the
  // installers pass on, and later worlds reuse the copy.
  static const std::string source(
      vireo_cache_storage_script_start,
      static_cast<size_t>(vireo_cache_storage_script_end -
                          vireo_cache_storage_script_start));
  return source;
}

}  // namespace

// call(op, cache, text, bodies): the browser's answer as
// { ok, items, body }, items the answer's list unpacked for the listing
// operations; null when the document may keep no caches.
void AnswerCacheStorageCall(const v8::FunctionCallbackInfo<v8::Value>& info,
                            const CacheStorageCall& call) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const uint32_t op = info[0]->Uint32Value(context).FromMaybe(0);
  // The number comes from script, so it is bounded before the cast to the enumeration below. A
  // value of -1 arrives as 4294967295, for example, as the conversion is unsigned.
  if (op > mojom::kCacheStorageLastOp) {
    info.GetReturnValue().SetNull();
    return;
  }
  std::string text;
  // PackText failed with an exception pending; setting no return value lets script see that
  // exception.
  if (!PackText(context, info[2], &text)) {
    return;
  }
  std::string body;
  if (info[3]->IsArray()) {
    v8::Local<v8::Array> list = info[3].As<v8::Array>();
    std::vector<std::string> bodies;
    for (uint32_t i = 0; i < list->Length(); ++i) {
      v8::Local<v8::Value> item;
      // Bodies have to be array buffers. Anything else ends the call with undefined before a
      // request is sent, which differs from the null that stands for a refusal.
      if (!list->Get(context, i).ToLocal(&item) || !item->IsArrayBuffer()) {
        return;
      }
      v8::Local<v8::ArrayBuffer> buffer = item.As<v8::ArrayBuffer>();
      // Built from pointer and length, so zero bytes within a body are kept. The copy is needed
      // because the bodies are joined into one string for the request.
      bodies.emplace_back(static_cast<const char*>(buffer->Data()),
                          buffer->ByteLength());
    }
    body = mojom::PackCacheStorageList(bodies);
  }
  CacheStorageReply reply;
  if (!call(static_cast<CacheStorageOp>(op), Utf8Of(isolate, info[1]), text,
            body, &reply)) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  result
      ->CreateDataProperty(context, Text(isolate, "ok"),
                           v8::Boolean::New(isolate, reply.ok))
      .FromMaybe(false);
  // Filled for the two listing operations alone. For the others `items` still goes out as an empty
  // array, so script can read its length without asking which operation it was.
  std::vector<std::string> items;
  if (op == static_cast<uint32_t>(CacheStorageOp::kKeys) ||
      op == static_cast<uint32_t>(CacheStorageOp::kEntries)) {
    mojom::UnpackCacheStorageList(reply.text, &items);
  }
  v8::Local<v8::Array> list =
      v8::Array::New(isolate, static_cast<int>(items.size()));
  for (uint32_t i = 0; i < items.size(); ++i) {
    // CreateDataProperty defines the property on the object itself, so a setter that a page put on
    // a prototype is neither run nor able to swallow the value.
    list->CreateDataProperty(context, i, Text(isolate, items[i]))
        .FromMaybe(false);
  }
  result->CreateDataProperty(context, Text(isolate, "items"), list)
      .FromMaybe(false);
  // The script gets an array buffer even when the reply has no body; it is then zero bytes long.
  // The copy is skipped in that case, as an empty store may have no memory to point to.
  std::unique_ptr<v8::BackingStore> store =
      v8::ArrayBuffer::NewBackingStore(isolate, reply.body.size());
  if (!reply.body.empty()) {
    std::memcpy(store->Data(), reply.body.data(), reply.body.size());
  }
  result
      ->CreateDataProperty(context, Text(isolate, "body"),
                           v8::ArrayBuffer::New(isolate, std::move(store)))
      .FromMaybe(false);
  info.GetReturnValue().Set(result);
}

namespace {

// Builds the classes for a window's world. The second parameter is there to fit the callback of
// the first-read group, and the direct path passes an empty handle for it, so the body must not
// use it.
void InstallWindowCacheStorage(v8::Local<v8::Context> context,
                               v8::Local<v8::Value> /*data*/) {
  // A world whose document went makes none.
  if (!DomWorld::From(context)) {
    return;
  }
  v8::Context::Scope context_scope(context);
  // An exception from the script stops here and does not reach the page, which may be in the
  // middle of reading a global when the classes are built.
  v8::TryCatch try_catch(context->GetIsolate());
  const NativeMethod methods[] = {{"call", &Call}};
  MakePageScriptClass(context, nullptr, methods, Script().c_str()).IsEmpty();
}

// Ties the deferred names to the same function that the immediate path calls, so both ways of
// installing end in identical classes.
constexpr FirstReadGroup kCacheGroup = {"vireo-cache-storage-waiting",
                                        &InstallWindowCacheStorage};

}  // namespace

// With kNow the script runs at once; with any other time its three names are registered and the
// script waits, which spares worlds that do not touch the caches the cost of running it.
void InstallCacheStorage(v8::Local<v8::Context> context, InstallTime time) {
  if (time == InstallTime::kNow) {
    InstallWindowCacheStorage(context, {});
    return;
  }
  // The script makes nothing outside a secure context.
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> secure;
  // The property has to be on the global before this runs: a lookup that finds nothing gives an
  // empty handle and installs no names, just as a plain false does. GetRealNamedProperty also goes
  // past interceptors, so the answer is the one defined on the global and its prototypes.
  if (!context->Global()
           ->GetRealNamedProperty(context, Text(isolate, "isSecureContext"))
           .ToLocal(&secure) ||
      secure->IsFalse()) {
    return;
  }
  // `caches` is marked enumerable while the two class names are not, so listing the global's
  // properties can show the object and not its classes.
  constexpr FirstReadName kNames[] = {
      {"Cache"}, {"CacheStorage"}, {"caches", /*enumerable=*/true}};
  InstallOnFirstRead(context, kCacheGroup, kNames, v8::Undefined(isolate));
}

// Builds the classes at once, without the window path's check for a DomWorld. `self` travels with
// the native function as its data, so it has to stay valid for as long as the worker's script can
// make a call.
void InstallWorkerCacheStorage(v8::Local<v8::Context> context,
                               void* self,
                               v8::FunctionCallback call) {
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(context->GetIsolate());
  const NativeMethod methods[] = {{"call", call}};
  MakePageScriptClass(context, self, methods, Script().c_str()).IsEmpty();
}

}  // namespace blink
