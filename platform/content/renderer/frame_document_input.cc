// Input the browser sends a frame's page: handed to the page document,
// which finds the element under the point in its last layout.
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-primitive.h>

#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_subresources.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/field_spelling.h"
#include "platform/content/renderer/frame_document_renderer.h"
#include "platform/content/renderer/render_frame_impl.h"
#include "platform/gin/converter.h"
#include "platform/skia/sk_bitmap.h"

namespace content {
namespace {

// The renderer whose frames' documents tell of their changes; the frame's
// routing id travels in each sink's data.
base::WeakPtr<FrameDocumentRenderer>& SizeWatchingRenderer() {
  static base::WeakPtr<FrameDocumentRenderer> renderer;
  return renderer;
}

}  // namespace

void FrameDocumentRenderer::DispatchPageInput(
    int32_t routing_id,
    int32_t x,
    int32_t y,
    const std::vector<std::string>& fields) {
  // Kind, button, key, code, text and modifiers.
  constexpr size_t kFieldCount = 6;
  if (fields.size() != kFieldCount) {
    return;
  }
  if (fields[0] == "copyimage") {
    ReportImageAt(routing_id, x, y);
    return;
  }
  // Keys and editing go to the frame of the tree that has the focus.
  const bool to_focus = fields[0] == "keydown" || fields[0] == "keyup" ||
                        fields[0] == "char" || fields[0] == "edit";
  const int32_t target_id = to_focus && GetDocument(routing_id)
                                ? FocusedFrameBelow(routing_id)
                                : routing_id;
  RenderFrameImpl* frame = GetRenderFrame(target_id);
  blink::PageDocument* document =
      frame ? frame->GetWebFrame()->document() : nullptr;
  // Every key-down is answered, so the browser knows which the page left.
  if (!document) {
    if (fields[0] == "keydown") {
      Report(routing_id, 0, mojom::FrameDocumentEvent::kKeyDownResult, 0);
    }
    return;
  }
  if (fields[0] == "frameboxes") {
    WatchFrameBoxes(routing_id);
    return;
  }
  if (fields[0] == "preferredsize") {
    // Reported from now on, starting with the size it has.
    preferred_sizes_.try_emplace(routing_id);
    WatchDocumentChanges(routing_id, document);
    ReportPreferredSize(routing_id);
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
  if (fields[0] == "focusedge" || fields[0] == "focusafter") {
    const bool reverse = fields[4] == "reverse";
    int place = -1;
    if (fields[0] == "focusafter") {
      // On from the iframe whose frame, in another renderer, Tab left.
      if (!base::StringToInt(fields[1], &place) || place < 0) {
        return;
      }
      FocusRemoteChild(routing_id, place);
    }
    // A frame whose parent is in another renderer hands the focus back
    // when it has nothing (more) to focus; so does a page Tab leaves from
    // such a frame (not one the browser sent round, which would loop).
    if (!MoveFocus(routing_id, reverse, place < 0) &&
        (place >= 0 || !frame->GetWebFrame()->IsMainFrame())) {
      Report(LocalRootOf(routing_id),
             GetDocumentNumber(LocalRootOf(routing_id)),
             mojom::FrameDocumentEvent::kTakeFocus, reverse ? 1 : 0);
    }
    ScheduleFocusedFieldCheck(GetRenderFrame(FocusedFrameBelow(routing_id)));
    return;
  }
  if (fields[0] == "focusdocument") {
    FocusDocument(routing_id);
    return;
  }
  if (fields[0] == "focuschild") {
    int place = -1;
    if (base::StringToInt(fields[1], &place)) {
      FocusRemoteChild(routing_id, place);
    }
    return;
  }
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
  // A replacement of the marked word at the caret takes that word;
  // without one it takes the selection.
  if (fields[0] == "edit" && fields[2] == "replaceMisspelling" &&
      ReplaceFocusedMisspelling(frame, base::UTF8ToUTF16(fields[4]))) {
    ReportPreferredSize(routing_id);
    return;
  }
  v8::Local<v8::Value> answer;
  const bool answered =
      document->realm()->Call("dispatchInput", 9, argv).ToLocal(&answer);
  if (fields[0] == "mousemove") {
    ReportCursor(routing_id, x, y);
  }
  if (fields[0] == "mousedown" && fields[1] == "right") {
    OpenContextMenu(routing_id, x, y);
  }
  if (fields[0] == "keydown") {
    const bool prevented = answered && answer->IsFalse();
    Report(routing_id, GetDocumentNumber(routing_id),
           mojom::FrameDocumentEvent::kKeyDownResult, prevented ? 1 : 0);
  }
  // Tab the page let through moves the focus on; past its ends the
  // browser is asked to take it.
  if (fields[0] == "keydown" && fields[2] == "Tab" && answered &&
      answer->IsTrue()) {
    const bool reverse =
        (" " + fields[5] + " ").find(" shift ") != std::string::npos;
    if (!MoveFocus(target_id, reverse, false)) {
      const int32_t root = LocalRootOf(target_id);
      Report(root, GetDocumentNumber(root),
             mojom::FrameDocumentEvent::kTakeFocus, reverse ? 1 : 0);
    }
  }
  if (fields[0] != "mousemove") {
    ScheduleSelectionReport(target_id);
  }
  // What the page did with the input may have changed its size, or
  // scrolled its iframes.
  ReportPreferredSize(routing_id);
  ReportFrameBoxes(routing_id);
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

void FrameDocumentRenderer::WatchDocumentChanges(
    int32_t routing_id,
    blink::PageDocument* document) {
  SizeWatchingRenderer() = weak_factory_.GetWeakPtr();
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> id = v8::Integer::New(isolate_, routing_id);
  v8::Local<v8::Function> sink;
  if (!v8::Function::New(context, &FrameDocumentRenderer::OnDocumentChanged, id)
           .ToLocal(&sink)) {
    return;
  }
  v8::Local<v8::Value> argv[] = {id, sink};
  document->realm()->Call("watchChanges", 2, argv).IsEmpty();
}

// static
void FrameDocumentRenderer::OnDocumentChanged(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  FrameDocumentRenderer* self = SizeWatchingRenderer().get();
  if (!self || !info.Data()->IsInt32()) {
    return;
  }
  const int32_t routing_id = info.Data().As<v8::Int32>()->Value();
  // Measured once the page's scripts are done; a frame that left the
  // mode, or went, is not.
  if ((!self->preferred_sizes_.count(routing_id) &&
       !self->frame_boxes_.count(routing_id)) ||
      !self->size_checks_posted_.insert(routing_id).second) {
    return;
  }
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](base::WeakPtr<FrameDocumentRenderer> renderer, int32_t id) {
            if (renderer) {
              renderer->size_checks_posted_.erase(id);
              renderer->ReportPreferredSize(id);
              renderer->ReportFrameBoxes(id);
            }
          },
          self->weak_factory_.GetWeakPtr(), routing_id));
}

void FrameDocumentRenderer::ReportPreferredSize(int32_t routing_id) {
  auto last = preferred_sizes_.find(routing_id);
  RenderFrameImpl* frame =
      last != preferred_sizes_.end() ? GetRenderFrame(routing_id) : nullptr;
  blink::PageDocument* document =
      frame ? frame->GetWebFrame()->document() : nullptr;
  if (!document) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {document->document()};
  v8::Local<v8::Value> answer;
  if (!document->realm()->Call("documentSize", 1, argv).ToLocal(&answer) ||
      !answer->IsArray() || answer.As<v8::Array>()->Length() != 2) {
    return;
  }
  v8::Local<v8::Array> size = answer.As<v8::Array>();
  v8::Local<v8::Value> width, height;
  if (!size->Get(context, 0).ToLocal(&width) ||
      !size->Get(context, 1).ToLocal(&height)) {
    return;
  }
  const std::pair<int32_t, int32_t> now(
      width->Int32Value(context).FromMaybe(0),
      height->Int32Value(context).FromMaybe(0));
  if (last->second == now) {
    return;
  }
  last->second = now;
  Report(routing_id, GetDocumentNumber(routing_id),
         mojom::FrameDocumentEvent::kPreferredSize, 0, false, std::string(),
         {std::to_string(now.first), std::to_string(now.second)});
}

void FrameDocumentRenderer::ReportCursor(int32_t routing_id,
                                         int32_t x,
                                         int32_t y) {
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  blink::PageDocument* document = web_frame ? web_frame->document() : nullptr;
  if (!document) {
    return;
  }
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
  // Null: the cursor did not change.
  if (!document->realm()->Call("cursorAt", 3, argv).ToLocal(&answer) ||
      !answer->IsArray()) {
    return;
  }
  std::vector<int32_t> numbers;
  std::string url;
  double scale = 1;
  v8::Local<v8::Array> cursor = answer.As<v8::Array>();
  for (uint32_t i = 0; i < cursor->Length(); ++i) {
    v8::Local<v8::Value> item;
    if (!cursor->Get(context, i).ToLocal(&item)) {
      return;
    }
    if (i == 1) {
      url = gin::V8ToString(isolate_, item);
    } else if (i == 5) {
      scale = item->NumberValue(context).FromMaybe(1);
    } else {
      numbers.push_back(item->Int32Value(context).FromMaybe(0));
    }
  }
  if (numbers.empty()) {
    return;
  }
  constexpr int32_t kCustom = 45;
  // A custom cursor: [45, url, x, y, fallback, scale]; its image is the
  // one the page loaded for the URL, else the fallback shows.
  if (numbers[0] == kCustom && numbers.size() == 4) {
    blink::PageSubresources* loads = web_frame->subresources();
    const SkBitmap* image = loads ? loads->ImageFor(url) : nullptr;
    if (!image || image->drawsNothing() || numbers[1] >= image->width() ||
        numbers[2] >= image->height()) {
      Report(routing_id, 0, mojom::FrameDocumentEvent::kCursor,
             static_cast<uint32_t>(numbers[3]), true);
      return;
    }
    std::string pixels;
    pixels.reserve(size_t{4} * image->width() * image->height());
    for (int row = 0; row < image->height(); ++row) {
      pixels.append(reinterpret_cast<const char*>(image->getAddr32(0, row)),
                    size_t{4} * image->width());
    }
    Report(routing_id, 0, mojom::FrameDocumentEvent::kCursor, kCustom, true,
           pixels,
           {std::to_string(image->width()), std::to_string(image->height()),
            std::to_string(numbers[1]), std::to_string(numbers[2]),
            base::NumberToString(scale)});
    return;
  }
  Report(routing_id, 0, mojom::FrameDocumentEvent::kCursor,
         static_cast<uint32_t>(numbers[0]), true);
}

void FrameDocumentRenderer::ReportImageAt(int32_t routing_id,
                                          int32_t x,
                                          int32_t y) {
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  blink::PageDocument* document = web_frame ? web_frame->document() : nullptr;
  blink::PageSubresources* loads =
      web_frame ? web_frame->subresources() : nullptr;
  const SkBitmap* image = nullptr;
  if (document && loads) {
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
    if (document->realm()->Call("imageAt", 3, argv).ToLocal(&answer) &&
        answer->IsString()) {
      image = loads->ImageFor(gin::V8ToString(isolate_, answer));
    }
  }
  // Every request is answered, so the browser stops waiting for it.
  if (!image || image->drawsNothing()) {
    Report(routing_id, 0, mojom::FrameDocumentEvent::kClipboardImage, 0);
    return;
  }
  std::string pixels;
  pixels.reserve(size_t{4} * image->width() * image->height());
  for (int row = 0; row < image->height(); ++row) {
    pixels.append(reinterpret_cast<const char*>(image->getAddr32(0, row)),
                  size_t{4} * image->width());
  }
  Report(routing_id, 0, mojom::FrameDocumentEvent::kClipboardImage, 0, true,
         pixels,
         {std::to_string(image->width()), std::to_string(image->height())});
}

}  // namespace content
