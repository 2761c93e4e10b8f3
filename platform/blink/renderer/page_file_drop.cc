/*
 * Answers `dataTransfer` on a world's drag events, building the object when it is first read. The
 * getter goes from the event's wrapper to its hidden realm object, asks the realm for the records
 * of the dropped files, carries them into the calling world and lets that world's
 * `makeDropTransfer` helper wrap them. The helper also gets a read function, through which file
 * bytes come later. The finished object is kept on the wrapper, so later reads skip the realm.
 */
#include "platform/blink/renderer/page_file_drop.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_data.h"
#include "platform/blink/renderer/page_file_chooser.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// Where a world's wrapper of a drop keeps its DataTransfer.
constexpr char kTransferKey[] = "vireo:dropTransfer";

void DataTransferOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Set before any check, so that each early return below answers null and not undefined.
  info.GetReturnValue().SetNull();
  DomWorld* world = DomWorld::From(context);
  v8::Local<v8::Object> hidden =
      world ? world->HiddenOf(info.This()) : v8::Local<v8::Object>();
  // A missing world leaves `hidden` empty too, so past this test `world` may be used without
  // another check.
  if (hidden.IsEmpty()) {
    return;
  }
  v8::Local<v8::Private> key =
      v8::Private::ForApi(isolate, gin::StringToV8(isolate, kTransferKey));
  v8::Local<v8::Value> cached;
  // Repeated reads must give the same object, as script may compare them or keep state on it.
  if (info.This()->GetPrivate(context, key).ToLocal(&cached) &&
      cached->IsObject()) {
    info.GetReturnValue().Set(cached);
    return;
  }
  v8::Local<v8::Value> records;
  {
    // The realm is entered for this one call. The block ends before the world's helper runs, and
    // its TryCatch keeps a throw in the realm from reaching page script.
    v8::Context::Scope realm_scope(world->realm()->context());
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> argv[] = {hidden};
    if (!world->realm()->Call("droppedFilesOf", 1, argv).ToLocal(&records) ||
        !records->IsArray()) {
      return;
    }
  }
  v8::Local<v8::Value> own;
  v8::Local<v8::Object> helpers = PageData::Helpers(context);
  if (!world->ToWorld(records).ToLocal(&own) || helpers.IsEmpty()) {
    return;
  }
  v8::Local<v8::Value> make;
  v8::Local<v8::Function> read;
  v8::Local<v8::Value> transfer;
  if (!helpers->Get(context, gin::StringToV8(isolate, "makeDropTransfer"))
           .ToLocal(&make) ||
      !make->IsFunction() ||
      !v8::Function::New(context, PageFileChooser::ReadFunction())
           .ToLocal(&read)) {
    return;
  }
  v8::Local<v8::Value> argv[] = {own, read};
  if (!make.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate), 2, argv)
           .ToLocal(&transfer)) {
    return;
  }
  // A failed store does not stop the answer: the transfer is still returned, and the next read
  // builds another.
  info.This()->SetPrivate(context, key, transfer).FromMaybe(false);
  info.GetReturnValue().Set(transfer);
}

}  // namespace

void ExtendDragEventTemplate(v8::Isolate* isolate,
                             v8::Local<v8::FunctionTemplate> drag_event) {
  // The empty setter template makes the property read-only.
  drag_event->PrototypeTemplate()->SetAccessorProperty(
      gin::StringToV8(isolate, "dataTransfer"),
      v8::FunctionTemplate::New(isolate, &DataTransferOf),
      v8::Local<v8::FunctionTemplate>(), v8::DontEnum);
}

}  // namespace blink
