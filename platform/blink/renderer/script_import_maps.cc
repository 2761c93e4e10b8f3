// Import maps a page's script adds to its document: taken while no module
// began to load, else ignored with the parser's warning.

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-template.h>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/document_script_runner.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {

// Hands the realm's `watchImportMaps` a native function to call for added import maps. The
// function's data is a holder object whose internal field 0 points back to this runner, which is
// how the static callback finds it.
void DocumentScriptRunner::WatchImportMaps() {
  PageDocument* document = frame_->document();
  if (!document) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document->context();
  v8::Context::Scope realm_scope(realm);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> cell;
  v8::Local<v8::Function> sink;
  if (!document->realm()->holder_template()->NewInstance(realm).ToLocal(
          &cell) ||
      !v8::Function::New(realm, &DocumentScriptRunner::OnImportMapAdded, cell)
           .ToLocal(&sink)) {
    return;
  }
  cell->SetAlignedPointerInInternalField(0, this);
  // Keeps a handle on the holder, the one place where the function's way back to this runner can
  // be cut; the callback takes a null field as no runner.
  import_map_cell_.Reset(isolate, cell);
  v8::Local<v8::Value> argv[] = {document->document(), sink};
  document->realm()->Call("watchImportMaps", 2, argv).IsEmpty();
}

// static
void DocumentScriptRunner::OnImportMapAdded(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* self = static_cast<DocumentScriptRunner*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  // The arguments are the element, the map's text and a flag that is true for a map that is not
  // inline.
  if (!self || info.Length() < 3 || !info[0]->IsObject() ||
      !self->frame_->document()) {
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  Entry entry;
  entry.import_map = true;
  entry.element.Reset(isolate, info[0].As<v8::Object>());
  // The weak pointer lets the task do nothing if the runner goes first. The entry moves into the
  // task with its element handle, keeping the element alive until then.
  if (info[2]->IsTrue()) {
    // Import maps come inline only: the element hears `error`, later.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](base::WeakPtr<DocumentScriptRunner> runner, Entry entry) {
              if (runner) {
                runner->FireElementEvent(entry, "error");
              }
            },
            self->weak_factory_.GetWeakPtr(), std::move(entry)));
    return;
  }
  v8::String::Utf8Value text(isolate, info[1]);
  // Text that cannot be converted is passed on as an empty string.
  entry.text = *text ? std::string(*text, text.length()) : std::string();
  self->AddImportMap(entry);
}

}  // namespace blink
