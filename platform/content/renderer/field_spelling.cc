#include "platform/content/public/renderer/field_spelling.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/web/web_text_check_client.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/gin/converter.h"

namespace content {

namespace {

constexpr char kSpellcheckField[] = "spellcheck";

// Keeps the answer's marks on the frame, if it is still there.
class FieldCompletion : public blink::WebTextCheckingCompletion {
 public:
  explicit FieldCompletion(base::WeakPtr<blink::WebLocalFrame> frame)
      : frame_(std::move(frame)) {}
  void DidFinishCheckingText(
      const std::vector<blink::WebTextCheckingResult>& results) override {
    if (frame_) {
      frame_->set_spelling_marks(results);
    }
  }
  void DidCancelCheckingText() override {}

 private:
  base::WeakPtr<blink::WebLocalFrame> frame_;
};

v8::Local<v8::Value> Get(v8::Local<v8::Context> context,
                         v8::Local<v8::Object> object,
                         const char* key) {
  v8::Local<v8::Value> value;
  if (!object->Get(context, gin::StringToV8(context->GetIsolate(), key))
           .ToLocal(&value)) {
    return {};
  }
  return value;
}

// The focused input or text area's text; false when none is focused or
// the field asks not to be checked.
bool ReadFocusedFieldText(blink::WebLocalFrame* frame, std::u16string* text) {
  blink::PageDocument* document = frame->document();
  if (!document) {
    return false;
  }
  v8::Isolate* isolate = frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> active =
      Get(context, document->document(), "activeElement");
  if (active.IsEmpty() || !active->IsObject()) {
    return false;
  }
  v8::Local<v8::Object> field = active.As<v8::Object>();
  v8::Local<v8::Value> tag = Get(context, field, "tagName");
  const std::string name =
      !tag.IsEmpty() && tag->IsString() ? gin::V8ToString(isolate, tag) : "";
  if (name != "INPUT" && name != "TEXTAREA") {
    return false;
  }
  // The attribute, as the document library keeps no property for it.
  v8::Local<v8::Value> get_attribute = Get(context, field, "getAttribute");
  v8::Local<v8::Value> argv[] = {gin::StringToV8(isolate, "spellcheck")};
  v8::Local<v8::Value> spellcheck;
  if (!get_attribute.IsEmpty() && get_attribute->IsFunction() &&
      get_attribute.As<v8::Function>()
          ->Call(context, field, 1, argv)
          .ToLocal(&spellcheck) &&
      spellcheck->IsString() &&
      gin::V8ToString(isolate, spellcheck) == "false") {
    return false;
  }
  v8::Local<v8::Value> value = Get(context, field, "value");
  if (value.IsEmpty() || !value->IsString()) {
    return false;
  }
  return gin::ConvertFromV8(isolate, value, text);
}

void CheckFocusedField(base::WeakPtr<blink::WebLocalFrame> frame) {
  if (!frame || !frame->text_check_client()) {
    return;
  }
  std::u16string text;
  if (!ReadFocusedFieldText(frame.get(), &text)) {
    return;
  }
  frame->text_check_client()->RequestCheckingOfText(
      text, std::make_unique<FieldCompletion>(frame));
}

}  // namespace

void ScheduleFocusedFieldCheck(RenderFrame* frame) {
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  if (!web_frame || !web_frame->text_check_client() ||
      !GetEmbedderField(frame->GetWebPreferences(), kSpellcheckField)) {
    return;
  }
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&CheckFocusedField, web_frame->GetWeakPtr()));
}

}  // namespace content
