// A frame's document's accessibility tree, as the browser asks for it.
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-primitive.h>

#include <string>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/content/renderer/frame_document_renderer.h"

namespace content {

// Asks the document's realm for the tree as a string and reports it under the caller's request
// number. Each path ends in a report: without a document it says there is no value, and with one a
// failed call or an answer that is not a string still goes out as the empty list set beforehand.
void FrameDocumentRenderer::RequestAccessibilityTree(int32_t routing_id,
                                                     uint32_t request) {
  blink::PageDocument* document = GetDocument(routing_id);
  if (!document) {
    Report(routing_id, 0, mojom::FrameDocumentEvent::kAccessibilityTree,
           request, /*has_value=*/false);
    return;
  }
  std::string json = "[]";
  {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> argv[] = {document->document()};
    v8::Local<v8::Value> answer;
    if (document->realm()
            ->Call("accessibilityTree", 1, argv)
            .ToLocal(&answer) &&
        answer->IsString()) {
      v8::String::Utf8Value text(isolate_, answer);
      if (*text) {
        // The length is passed along because the text may hold zero bytes, at which a plain C
        // string would end early.
        json.assign(*text, text.length());
      }
    }
  }
  Report(routing_id, GetDocumentNumber(routing_id),
         mojom::FrameDocumentEvent::kAccessibilityTree, request,
         /*has_value=*/true, json);
}

}  // namespace content
