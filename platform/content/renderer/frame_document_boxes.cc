// Where a frame's document shows its iframes, told to the browser, which
// sends a frame in another renderer the input at a point inside its box.
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-primitive.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/content/renderer/frame_document_renderer.h"
#include "platform/gin/converter.h"

namespace content {

void FrameDocumentRenderer::WatchFrameBoxes(int32_t routing_id) {
  blink::PageDocument* document = GetDocument(routing_id);
  if (!document) {
    return;
  }
  frame_boxes_.try_emplace(routing_id);
  WatchDocumentChanges(routing_id, document);
  // The browser asks again for a new child frame: it hears them all.
  ReportFrameBoxes(routing_id, /*always=*/true);
}

void FrameDocumentRenderer::ReportFrameBoxes(int32_t routing_id, bool always) {
  auto last = frame_boxes_.find(routing_id);
  blink::PageDocument* document =
      last != frame_boxes_.end() ? GetDocument(routing_id) : nullptr;
  if (!document) {
    return;
  }
  std::vector<std::string> boxes;
  {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> argv[] = {document->document()};
    v8::Local<v8::Value> answer;
    if (!document->realm()->Call("frameBoxes", 1, argv).ToLocal(&answer) ||
        !gin::ConvertFromV8(isolate_, answer, &boxes)) {
      return;
    }
  }
  const uint32_t number = GetDocumentNumber(routing_id);
  if (!always && last->second.first == number && last->second.second == boxes) {
    return;
  }
  last->second = {number, boxes};
  Report(routing_id, number, mojom::FrameDocumentEvent::kChildFrameBoxes, 0,
         false, std::string(), boxes);
}

}  // namespace content
