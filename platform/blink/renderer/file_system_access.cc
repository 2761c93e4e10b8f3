/*
 * Carries the file-system calls of a frame's script worlds to the browser and brings the answers
 * back. Installing a world evaluates the handle-class script with a native call function bound to
 * a heap-allocated World, which owns the pipe, the waiting callbacks and the script cells. A call
 * stores its callback under a fresh id before it is sent, and the answer finds it again by that
 * id. The answer holds only a weak pointer, so one that arrives after its world was dropped does
 * nothing.
 */
#include "platform/blink/renderer/file_system_access.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-typed-array.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/file_system_access_script.h"
#include "platform/blink/renderer/host_objects.h"
#include "platform/blink/renderer/page_data.h"
#include "platform/blink/renderer/script_members.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {
namespace {

using Host = mojom::FileSystemAccessHost;

// The byte count is passed explicitly, so text with embedded zero bytes keeps its full length.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// A value whose conversion to a string throws gives a null pointer and becomes an empty string.
std::string Utf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value utf8(isolate, value);
  return std::string(*utf8 ? *utf8 : "", utf8.length());
}

}  // namespace

v8::Local<v8::Object> FileSystemAccessNatives(v8::Local<v8::Context> context,
                                              v8::Local<v8::Object> helpers,
                                              bool worker) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> natives = v8::Object::New(isolate);
  // Without helpers the property stays absent, the script reads undefined, and it skips
  // registering its maker of dropped handles.
  if (!helpers.IsEmpty()) {
    natives->Set(context, V8Text(isolate, "helpers"), helpers).FromMaybe(false);
  }
  natives
      ->Set(context, V8Text(isolate, "worker"),
            v8::Boolean::New(isolate, worker))
      .FromMaybe(false);
  const std::pair<const char*, v8::FunctionCallback> functions[] = {
      {"hostObject", &NewHostObjectNative},
      {"registerHost", &RegisterHostNative}};
  for (const auto& [name, callback] : functions) {
    v8::Local<v8::Function> function;
    // With kThrow, calling either native through `new` throws instead of constructing an object.
    if (v8::Function::New(context, callback, v8::Local<v8::Value>(), 0,
                          v8::ConstructorBehavior::kThrow)
            .ToLocal(&function)) {
      natives->Set(context, V8Text(isolate, name), function).FromMaybe(false);
    }
  }
  return natives;
}

PageFileSystemAccess::PageFileSystemAccess(WebLocalFrame* frame)
    : frame_(frame) {}

// Dropping the worlds uses the frame's isolate, so the frame must still be usable here.
PageFileSystemAccess::~PageFileSystemAccess() {
  Reset();
}

void PageFileSystemAccess::Install(v8::Local<v8::Context> context,
                                   int world_id) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  // The old World is detached from its script cells before it is freed, because native calls reach
  // it through a raw pointer.
  if (auto found = worlds_.find(world_id); found != worlds_.end()) {
    Drop(found->second.get());
    worlds_.erase(found);
  }
  auto world = std::make_unique<World>(frame_);
  // The cells refer to the World by address; moving the unique_ptr into the map afterwards leaves
  // that address unchanged.
  if (!InstallScriptMembers(
          context, world.get(), &PageFileSystemAccess::Run,
          kFileSystemAccessSource, &world->cells,
          FileSystemAccessNatives(context, PageData::HelpersOnFirstUse(context),
                                  /*worker=*/false))) {
    Drop(world.get());
    return;
  }
  // Set only once the script has installed; Answer discards whatever comes while this is empty.
  world->context.Reset(isolate, context);
  worlds_[world_id] = std::move(world);
}

void PageFileSystemAccess::Reset() {
  for (auto& [id, world] : worlds_) {
    Drop(world.get());
  }
  worlds_.clear();
}

// Cuts a world off from both sides: the cells first, so script no longer reaches it, then the weak
// pointers, so pending answers find nothing. The promises still waiting are neither resolved nor
// rejected.
void PageFileSystemAccess::Drop(World* world) {
  ClearScriptMemberCells(frame_->isolate(), &world->cells);
  world->weak_factory.InvalidateWeakPtrs();
  world->waiting.clear();
  world->context.Reset();
  world->host.reset();
}

// static
// (operation, arguments, bytes or null, callback(status, values, bytes)).
void PageFileSystemAccess::Run(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  auto* world = static_cast<World*>(OwnerOfCell(info));
  // On malformed arguments no id is taken and the callback is never called.
  if (!world || info.Length() < 4 || !info[0]->IsUint32() ||
      !info[1]->IsArray() || !info[3]->IsFunction()) {
    return;
  }
  // The script's getFile on a handle with id "7" arrives as operation 3 with arguments {"7"} and
  // null bytes, so `data` stays empty.
  const uint32_t operation = info[0].As<v8::Uint32>()->Value();
  std::vector<std::string> arguments;
  v8::Local<v8::Array> list = info[1].As<v8::Array>();
  for (uint32_t i = 0; i < list->Length(); ++i) {
    v8::Local<v8::Value> item;
    if (!list->Get(context, i).ToLocal(&item)) {
      return;
    }
    arguments.push_back(Utf8(isolate, item));
  }
  std::vector<uint8_t> data;
  if (info[2]->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = info[2].As<v8::ArrayBufferView>();
    // Sized to the view, not to its whole buffer, so only the part the script selected is sent.
    data.resize(view->ByteLength());
    view->CopyContents(data.data(), data.size());
  }
  const uint32_t id = world->next_id++;
  // Stored before anything can answer, since the failure path below answers synchronously.
  world->waiting[id].Reset(isolate, info[3].As<v8::Function>());
  auto answer = base::BindOnce(
      [](base::WeakPtr<World> world, uint32_t id, uint32_t status,
         std::vector<std::string> values, std::vector<uint8_t> data) {
        if (world) {
          world->Answer(id, status, std::move(values), std::move(data));
        }
      },
      world->weak_factory.GetWeakPtr(), id);
  // Failure takes the same route as a browser answer: the script's promise rejects with the single
  // value as its message.
  if (!world->frame->EnsureBrowserRemote(&world->host)) {
    std::move(answer).Run(Host::kStatusInvalidState,
                          {"The document is in an invalid state."}, {});
    return;
  }
  world->host->Call(operation, std::move(arguments), std::move(data),
                    std::move(answer));
}

// Hands one result to the callback stored under `id`. An unknown id, or a world without a context,
// is ignored.
void PageFileSystemAccess::World::Answer(uint32_t id,
                                         uint32_t status,
                                         std::vector<std::string> values,
                                         std::vector<uint8_t> data) {
  auto found = waiting.find(id);
  if (found == waiting.end() || context.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> callback = found->second.Get(isolate);
  // Erased before the call, so each callback runs at most once; the local handle keeps the
  // function alive meanwhile.
  waiting.erase(found);
  v8::Local<v8::Context> own = context.Get(isolate);
  v8::Context::Scope context_scope(own);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Array> list =
      v8::Array::New(isolate, static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    if (list->Set(own, static_cast<uint32_t>(i), V8Text(isolate, values[i]))
            .IsNothing()) {
      return;
    }
  }
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate, data.size());
  if (!data.empty()) {
    std::copy(data.begin(), data.end(),
              static_cast<uint8_t*>(buffer->GetBackingStore()->Data()));
  }
  // Matches the script's (status, values, data) parameters; `data` is a Uint8Array even when no
  // bytes came back.
  v8::Local<v8::Value> argv[] = {v8::Integer::NewFromUnsigned(isolate, status),
                                 list,
                                 v8::Uint8Array::New(buffer, 0, data.size())};
  // What the page's promise then does is the page's own.
  (void)callback->Call(own, v8::Undefined(isolate), 3, argv);
}

}  // namespace blink
