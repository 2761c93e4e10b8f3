// Input the browser sends a frame's page: handed to the page document,
// which finds the element under the point in its last layout.
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-primitive.h>

#include <string>
#include <vector>

#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/field_spelling.h"
#include "platform/content/renderer/frame_document_renderer.h"
#include "platform/content/renderer/render_frame_impl.h"
#include "platform/gin/converter.h"

namespace content {

void FrameDocumentRenderer::DispatchPageInput(
    int32_t routing_id,
    int32_t x,
    int32_t y,
    const std::vector<std::string>& fields) {
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  blink::PageDocument* document =
      frame ? frame->GetWebFrame()->document() : nullptr;
  // Kind, button, key, code, text and modifiers.
  constexpr size_t kFieldCount = 6;
  if (!document || fields.size() != kFieldCount) {
    return;
  }
  // A press is the user's activation, before the page hears of it.
  if (fields[0] == "mousedown" || fields[0] == "keydown") {
    frame->GetWebFrame()->NotifyUserActivation();
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {
      document->document(),
      gin::StringToV8(isolate_, fields[0]),
      v8::Integer::New(isolate_, x),
      v8::Integer::New(isolate_, y),
      gin::StringToV8(isolate_, fields[1]),
      gin::StringToV8(isolate_, fields[2]),
      gin::StringToV8(isolate_, fields[3]),
      gin::StringToV8(isolate_, fields[4]),
      gin::StringToV8(isolate_, fields[5]),
  };
  v8::Local<v8::Value> answer;
  const bool answered =
      document->realm()->Call("dispatchInput", 9, argv).ToLocal(&answer);
  ScheduleFocusedFieldCheck(frame);
  // A cut or a copy answers, with the text for the clipboard when
  // something was selected.
  if (fields[0] == "edit" && (fields[2] == "cut" || fields[2] == "copy")) {
    const bool has_text = answered && answer->IsString();
    Report(routing_id, 0, mojom::FrameDocumentEvent::kClipboardText, 0,
           has_text,
           has_text ? gin::V8ToString(isolate_, answer) : std::string());
  }
}

}  // namespace content
