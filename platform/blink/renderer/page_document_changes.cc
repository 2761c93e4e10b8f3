/*
 * Calls the `noteDocumentChanged` function of a document's realm from native code, inside the
 * document's own context. Its result is dropped, and the TryCatch keeps an exception from reaching
 * the caller.
 */
#include "platform/blink/renderer/page_document_changes.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-isolate.h>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"

namespace blink {

void NoteDocumentChanged(PageDocument* document) {
  if (!document) {
    return;
  }
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(document->context());
  v8::TryCatch try_catch(isolate);
  document->realm()->Call("noteDocumentChanged", 0, nullptr).IsEmpty();
}

}  // namespace blink
