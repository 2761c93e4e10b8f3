// The context menu a right press asks for: the page hears its contextmenu
// event first; the browser gets the menu's details unless the page
// prevented it, with the marked word of the focused field under the
// pointer (which becomes the selection) and the selected text.
#include <v8-container.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-primitive.h>

#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/field_spelling.h"
#include "platform/content/renderer/frame_document_renderer.h"
#include "platform/content/renderer/render_frame_impl.h"
#include "platform/gin/converter.h"

namespace content {

// Lets the page answer the press first, then gathers the menu's details and sends them to the
// browser as one list of strings. The page's answer carries three flags and a text offset, and the
// offset picks the misspelled word in the focused field. That word is selected before the
// selection is read, so the order of the steps matters. Without a document or a well-formed
// answer, nothing is reported.
void FrameDocumentRenderer::OpenContextMenu(int32_t routing_id,
                                            int32_t x,
                                            int32_t y) {
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  blink::PageDocument* document =
      frame ? frame->GetWebFrame()->document() : nullptr;
  if (!document) {
    return;
  }
  bool editable = false;
  bool in_focused_field = false;
  bool spellcheck = false;
  int32_t offset = -1;
  std::string selection;
  {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> argv[] = {
        document->document(),
        v8::Integer::New(isolate_, x),
        v8::Integer::New(isolate_, y),
    };
    v8::Local<v8::Value> answer;
    if (!document->realm()->Call("openContextMenu", 3, argv).ToLocal(&answer) ||
        !answer->IsArray() || answer.As<v8::Array>()->Length() != 4) {
      return;
    }
    v8::Local<v8::Array> list = answer.As<v8::Array>();
    // Strict on purpose of type: only the boolean true counts, so a failed read or a truthy value
    // such as 1 leaves the flag off.
    auto flag = [&](uint32_t index) {
      v8::Local<v8::Value> value;
      return list->Get(context, index).ToLocal(&value) && value->IsTrue();
    };
    editable = flag(0);
    in_focused_field = flag(1);
    spellcheck =
        flag(2) && GetEmbedderField(frame->GetWebPreferences(), "spellcheck");
    v8::Local<v8::Value> at;
    // Anything but a 32-bit integer leaves the offset at -1, which turns off the spelling steps
    // below.
    if (list->Get(context, 3).ToLocal(&at) && at->IsInt32()) {
      offset = at.As<v8::Int32>()->Value();
    }
  }
  std::vector<std::string> items = {
      std::to_string(x),
      std::to_string(y),
      editable ? "editable" : "",
      spellcheck ? "spellcheck" : "",
  };
  FieldMisspelling misspelling;
  if (spellcheck && in_focused_field && offset >= 0) {
    CheckFocusedFieldNow(frame);
  }
  const bool misspelled =
      spellcheck && in_focused_field &&
      SelectFocusedMisspellingAt(frame, offset, &misspelling);
  {
    // Read in a second scope, after the misspelled word was selected; read earlier, the text would
    // be the selection from before the press.
    v8::HandleScope handle_scope(isolate_);
    v8::Context::Scope context_scope(document->context());
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> argv[] = {document->document()};
    v8::Local<v8::Value> text;
    if (document->realm()
            ->Call("contextMenuSelection", 1, argv)
            .ToLocal(&text)) {
      gin::ConvertFromV8(isolate_, text, &selection);
    }
  }
  items.push_back(selection);
  if (misspelled) {
    items.push_back(base::UTF16ToUTF8(misspelling.word));
    for (const std::u16string& suggestion : misspelling.suggestions) {
      items.push_back(base::UTF16ToUTF8(suggestion));
    }
  } else {
    // The empty word keeps the sixth place filled. A press at 10, 20 in a plain spot with nothing
    // selected gives "10", "20" and four empty strings, while suggestions, when there are some,
    // start at the seventh place.
    items.push_back("");
  }
  Report(routing_id, GetDocumentNumber(routing_id),
         mojom::FrameDocumentEvent::kContextMenu, 0, false, std::string(),
         items);
}

}  // namespace content
