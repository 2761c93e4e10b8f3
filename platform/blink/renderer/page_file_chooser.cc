/*
 * Connects a document's file inputs to the file chooser its frame reaches through a browser
 * remote. Two kinds of script context take part: the document's realm, which holds the chosen
 * records, and the worlds, whose `files` accessor shows them as a FileList. Realm script calls
 * Open, and the reply comes back through OnAnswered into the realm. The accessor then pulls the
 * records across and caches the list under a generation number taken from the realm. Install must
 * come before Open can work, and Reset cuts off pending replies and the realm's host functions.
 */
#include "platform/blink/renderer/page_file_chooser.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-json.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-typed-array.h>

#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_data.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// Where a world's wrapper of an input keeps [generation, FileList].
constexpr char kFilesKey[] = "vireo:chosenFiles";

// A failed string conversion gives an empty string. The explicit length keeps text after an
// embedded NUL.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// A failed get reads as undefined, so a caller's IsFunction or similar check turns it down just
// like a missing property.
v8::Local<v8::Value> Field(v8::Local<v8::Context> context,
                           v8::Local<v8::Object> object,
                           const char* name) {
  v8::Local<v8::Value> value;
  if (!object->Get(context, gin::StringToV8(context->GetIsolate(), name))
           .ToLocal(&value)) {
    return v8::Undefined(context->GetIsolate());
  }
  return value;
}

PageFileChooser* ChooserOf(v8::Local<v8::Context> context) {
  WebLocalFrame* frame = WebLocalFrame::FrameForContext(context);
  return frame ? frame->file_chooser() : nullptr;
}

}  // namespace

PageFileChooser::PageFileChooser(WebLocalFrame* frame) : frame_(frame) {}

// The cell can outlive this object, since script may still hold the functions bound to it, so its
// pointer has to be cleared here.
PageFileChooser::~PageFileChooser() {
  Reset();
}

// Starting with Reset means a reply still pending for the previous document can't land in the new
// one. `document` is kept as a raw pointer, so it must live until the next Reset or Install.
void PageFileChooser::Install(PageDocument* document) {
  Reset();
  document_ = document;
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> cell;
  if (!document->realm()->holder_template()->NewInstance(realm).ToLocal(
          &cell)) {
    return;
  }
  // The cell carries the raw pointer back to this object. Both host functions get it as their
  // data, so clearing this one field disconnects them together.
  cell->SetAlignedPointerInInternalField(0, this);
  cell_.Reset(isolate, cell);
  v8::Local<v8::Object> host = v8::Object::New(isolate);
  const std::pair<const char*, v8::FunctionCallback> calls[] = {
      {"open", &PageFileChooser::Open},
      {"read", &PageFileChooser::Read},
  };
  for (const auto& [name, callback] : calls) {
    v8::Local<v8::Function> function;
    if (!v8::Function::New(realm, callback, cell).ToLocal(&function) ||
        !host->Set(realm, gin::StringToV8(isolate, name), function)
             .FromMaybe(false)) {
      return;
    }
  }
  v8::Local<v8::Value> argv[] = {document->document(), host};
  document->realm()->Call("setFileChooserHost", 2, argv);
}

void PageFileChooser::Reset() {
  // OnAnswered is bound to a weak pointer, so this drops the reply to a chooser that is still
  // open.
  weak_factory_.InvalidateWeakPtrs();
  document_ = nullptr;
  host_.reset();
  // Nothing was installed, or an earlier Reset already ran; the destructor may repeat the call
  // without harm.
  if (cell_.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  // Clear the field before letting go of the handle: functions still held by script then find
  // null, which makes Open return false and Read return its error.
  cell_.Get(isolate)->SetAlignedPointerInInternalField(0, nullptr);
  cell_.Reset();
}

// Connects on demand; Open and Read each call this before they use `host_`, which Reset drops.
bool PageFileChooser::EnsureHost() {
  return frame_->EnsureBrowserRemote(&host_);
}

// static
void PageFileChooser::Open(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> realm = isolate->GetCurrentContext();
  auto* self = static_cast<PageFileChooser*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  // Script gets true only once the request has been sent. That says nothing of whether the user
  // picks a file, which arrives later through OnAnswered.
  info.GetReturnValue().Set(false);
  // The order matters: `self` is null after Reset, the type checks guard the casts below, and
  // EnsureHost comes last so that a malformed call opens no connection.
  if (!self || !self->document_ || info.Length() < 3 || !info[0]->IsUint32() ||
      !info[1]->IsArray() || !self->EnsureHost()) {
    return;
  }
  mojom::FileChooserParams params;
  const uint32_t mode = info[0].As<v8::Uint32>()->Value();
  // The number comes from script, so it is checked against the highest mode before the cast to the
  // enum. IsUint32 has already ruled out negatives and fractions.
  if (mode > static_cast<uint32_t>(mojom::FileChooserMode::kUploadFolder)) {
    return;
  }
  params.mode = static_cast<mojom::FileChooserMode>(mode);
  v8::Local<v8::Array> accept = info[1].As<v8::Array>();
  for (uint32_t i = 0; i < accept->Length(); ++i) {
    v8::Local<v8::Value> type;
    // An element that can't be read is skipped, so `accept_types` may end up shorter than the
    // array.
    if (accept->Get(realm, i).ToLocal(&type)) {
      params.accept_types.push_back(base::UTF8ToUTF16(TextOf(isolate, type)));
    }
  }
  params.title = base::UTF8ToUTF16(TextOf(isolate, info[2]));
  self->host_->OpenFileChooser(
      params, base::BindOnce(&PageFileChooser::OnAnswered,
                             self->weak_factory_.GetWeakPtr()));
  info.GetReturnValue().Set(true);
}

void PageFileChooser::OnAnswered(bool chosen,
                                 std::vector<mojom::ChosenFile> files) {
  if (!document_) {
    return;
  }
  v8::Isolate* isolate = document_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document_->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  // Null tells the realm that nothing was chosen, which differs from an array that happens to be
  // empty.
  v8::Local<v8::Value> records = v8::Null(isolate);
  if (chosen) {
    v8::Local<v8::Array> list =
        v8::Array::New(isolate, static_cast<int>(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
      const mojom::ChosenFile& file = files[i];
      v8::Local<v8::Object> record = v8::Object::New(isolate);
      // Writes one property of the record; a failed write is ignored and the remaining ones still
      // go in. Size is passed as a double, exact for whole numbers up to 2^53.
      auto set = [&](const char* name, v8::Local<v8::Value> value) {
        record->Set(realm, gin::StringToV8(isolate, name), value)
            .FromMaybe(false);
      };
      set("path", gin::StringToV8(isolate, file.path));
      set("name", gin::StringToV8(isolate, file.name));
      set("relativePath", gin::StringToV8(isolate, file.relative_path));
      set("type", gin::StringToV8(isolate, file.type));
      set("size", v8::Number::New(isolate, static_cast<double>(file.size)));
      set("lastModified", v8::Number::New(isolate, file.last_modified));
      list->Set(realm, static_cast<uint32_t>(i), record).FromMaybe(false);
    }
    records = list;
  }
  v8::Local<v8::Value> argv[] = {document_->document(), records};
  document_->realm()->Call("fileChooserAnswered", 2, argv);
}

// static
void PageFileChooser::ExtendInputTemplate(
    v8::Isolate* isolate,
    v8::Local<v8::FunctionTemplate> input) {
  // The accessor sits on the prototype and has no signature, so `this` can be any object; both
  // callbacks rely on HiddenOf giving an empty handle for one they can't serve.
  input->PrototypeTemplate()->SetAccessorProperty(
      gin::StringToV8(isolate, "files"),
      v8::FunctionTemplate::New(isolate, &PageFileChooser::Files),
      v8::FunctionTemplate::New(isolate, &PageFileChooser::SetFiles),
      v8::DontEnum);
}

// static
void PageFileChooser::Files(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  DomWorld* world = DomWorld::From(context);
  v8::Local<v8::Object> hidden =
      world ? world->HiddenOf(info.This()) : v8::Local<v8::Object>();
  // Null is the answer for each early return below.
  info.GetReturnValue().SetNull();
  if (hidden.IsEmpty()) {
    return;
  }
  v8::Local<v8::Value> chosen;
  {
    // The realm is entered just for this call, and the TryCatch keeps an exception thrown there
    // from reaching the world's script.
    v8::Context::Scope realm_scope(world->realm()->context());
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> argv[] = {hidden};
    if (!world->realm()->Call("chosenFilesOf", 1, argv).ToLocal(&chosen) ||
        !chosen->IsObject()) {
      return;
    }
  }
  v8::Local<v8::Value> generation =
      Field(world->realm()->context(), chosen.As<v8::Object>(), "generation");
  // ForApi gives the same private symbol for the same name, so this getter and SetFiles share one
  // slot on the wrapper, out of reach of ordinary property access.
  v8::Local<v8::Private> key =
      v8::Private::ForApi(isolate, gin::StringToV8(isolate, kFilesKey));
  v8::Local<v8::Value> cached;
  if (info.This()->GetPrivate(context, key).ToLocal(&cached) &&
      cached->IsArray()) {
    v8::Local<v8::Value> known;
    v8::Local<v8::Value> list;
    // Repeated reads give the same object while the choice stands. With [3, list] cached,
    // generation 3 returns that list; once the realm reports 4, the comparison fails and a new
    // list is built and replaces the entry.
    if (cached.As<v8::Array>()->Get(context, 0).ToLocal(&known) &&
        known->StrictEquals(generation) &&
        cached.As<v8::Array>()->Get(context, 1).ToLocal(&list)) {
      info.GetReturnValue().Set(list);
      return;
    }
  }
  v8::Local<v8::Value> records;
  v8::Local<v8::Object> helpers = PageData::Helpers(context);
  if (!world
           ->ToWorld(Field(world->realm()->context(), chosen.As<v8::Object>(),
                           "records"))
           .ToLocal(&records) ||
      helpers.IsEmpty()) {
    return;
  }
  v8::Local<v8::Value> make = Field(context, helpers, "makeFileList");
  v8::Local<v8::Function> read;
  v8::Local<v8::Value> list;
  // This Read gets no data argument, so it looks up the chooser from its context at each call
  // instead of holding the cell, and keeps no pointer that Reset would have to clear.
  if (!make->IsFunction() ||
      !v8::Function::New(context, &PageFileChooser::Read).ToLocal(&read)) {
    return;
  }
  v8::Local<v8::Value> argv[] = {records, read};
  // No TryCatch is active here, so an exception from `makeFileList` goes on to the script that
  // read `files`, and nothing is cached.
  if (!make.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate), 2, argv)
           .ToLocal(&list)) {
    return;
  }
  v8::Local<v8::Value> entry[] = {generation, list};
  info.This()
      ->SetPrivate(context, key, v8::Array::New(isolate, entry, 2))
      .FromMaybe(false);
  info.GetReturnValue().Set(list);
}

// static
void PageFileChooser::SetFiles(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Setting runs in three steps: the world's helpers check the list and extract its records, the
  // realm stores them, and the wrapper remembers the list under the generation the realm answers.
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  DomWorld* world = DomWorld::From(context);
  v8::Local<v8::Object> hidden =
      world ? world->HiddenOf(info.This()) : v8::Local<v8::Object>();
  v8::Local<v8::Object> helpers = PageData::Helpers(context);
  // A null list changes nothing.
  if (hidden.IsEmpty() || helpers.IsEmpty() || info.Length() < 1 ||
      info[0]->IsNull()) {
    return;
  }
  v8::Local<v8::Value> is_list = Field(context, helpers, "isFileList");
  v8::Local<v8::Value> records_of = Field(context, helpers, "fileRecordsOf");
  v8::Local<v8::Value> argv[] = {info[0]};
  v8::Local<v8::Value> answer;
  // Anything but a plain true from `isFileList` counts as a wrong type, and so does a missing
  // helper.
  if (!is_list->IsFunction() || !records_of->IsFunction() ||
      !is_list.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate), 1, argv)
           .ToLocal(&answer) ||
      !answer->IsTrue()) {
    isolate->ThrowException(v8::Exception::TypeError(gin::StringToV8(
        isolate,
        "Failed to set the 'files' property on 'HTMLInputElement': The "
        "provided value is not of type 'FileList'.")));
    return;
  }
  // Plain records cross into the document's realm as text.
  v8::Local<v8::Value> records;
  v8::Local<v8::String> text;
  if (!records_of.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate), 1, argv)
           .ToLocal(&records) ||
      !v8::JSON::Stringify(context, records).ToLocal(&text)) {
    return;
  }
  v8::Local<v8::Value> generation;
  {
    v8::Local<v8::Context> realm = world->realm()->context();
    v8::Context::Scope realm_scope(realm);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> parsed;
    // Parsing inside the realm creates the records as the realm's own objects, with its prototypes
    // and no references back into the world.
    if (!v8::JSON::Parse(realm, text).ToLocal(&parsed)) {
      return;
    }
    v8::Local<v8::Value> call_argv[] = {hidden, parsed};
    // A result that isn't a number means the realm gave no generation; the cached entry is then
    // left as it was.
    if (!world->realm()
             ->Call("setChosenFiles", 2, call_argv)
             .ToLocal(&generation) ||
        !generation->IsNumber()) {
      return;
    }
  }
  // The input gives back the very list it was given.
  v8::Local<v8::Private> key =
      v8::Private::ForApi(isolate, gin::StringToV8(isolate, kFilesKey));
  // If the realm answers 5, [5, list] is stored, and the next read of `files` finds generation 5
  // and returns this list without building another.
  v8::Local<v8::Value> entry[] = {
      v8::Number::New(isolate, generation.As<v8::Number>()->Value()), info[0]};
  info.This()
      ->SetPrivate(context, key, v8::Array::New(isolate, entry, 2))
      .FromMaybe(false);
}

// static
void PageFileChooser::Read(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Script gets its result synchronously: a Uint8Array on success, or a nonzero error number in
  // its place, so callers must tell the two apart by type.
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // A world's reader finds its frame's chooser; the document's host has it
  // bound.
  PageFileChooser* self = info.Data()->IsObject()
                              ? static_cast<PageFileChooser*>(
                                    info.Data()
                                        .As<v8::Object>()
                                        ->GetAlignedPointerFromInternalField(0))
                              : ChooserOf(context);
  // Without an answer the read failed as a refused one does.
  int32_t error = -10;
  std::vector<uint8_t> bytes;
  // A missing argument, no chooser or no connection skips the read and leaves the initial -10 in
  // place.
  if (info.Length() > 0 && self && self->EnsureHost() &&
      !self->host_->ReadChosenFile(TextOf(isolate, info[0]), &error, &bytes)) {
    // Overwrites whatever the failed call may have left in `error`, including a 0 that would pass
    // for success.
    error = -10;
  }
  if (error != 0) {
    info.GetReturnValue().Set(error);
    return;
  }
  const size_t size = bytes.size();
  // An empty vector's data() may be null, so an empty file gets its own zero-length buffer instead
  // of a backing store around that pointer.
  if (size == 0) {
    info.GetReturnValue().Set(
        v8::Uint8Array::New(v8::ArrayBuffer::New(isolate, 0), 0, 0));
    return;
  }
  // The buffer takes the received bytes over rather than copying them.
  auto* held = new std::vector<uint8_t>(std::move(bytes));
  // The heap-allocated vector must last as long as the buffer, which may outlive this call and the
  // chooser; the deleter frees it when the backing store goes.
  std::shared_ptr<v8::BackingStore> store = v8::ArrayBuffer::NewBackingStore(
      held->data(), size,
      [](void* /*data*/, size_t /*length*/, void* holder) {
        delete static_cast<std::vector<uint8_t>*>(holder);
      },
      held);
  info.GetReturnValue().Set(v8::Uint8Array::New(
      v8::ArrayBuffer::New(isolate, std::move(store)), 0, size));
}

}  // namespace blink
