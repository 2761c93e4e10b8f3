/*
 * Links the document library's animation code and the frame's animation frames in both directions.
 * WatchDocumentAnimations registers RunStep with the frame and gives the library a function,
 * backed by AskFrame, that requests a frame; RunStep then calls the library with the frame's time.
 * Both directions carry only the frame's raw pointer. RunStep looks the document up again on each
 * run, so it steps whichever document the frame has by then, or none.
 */
#include "platform/blink/renderer/document_animations.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/animation_frames.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {
namespace {

// The realm's way to ask for the next frame.
void AskFrame(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* frame =
      static_cast<WebLocalFrame*>(info.Data().As<v8::External>()->Value());
  frame->animation_frames()->RequestDocumentStep();
}

void RunStep(WebLocalFrame* frame, double time) {
  PageDocument* document = frame->document();
  if (!document) {
    return;
  }
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  // A listener that throws is reported by its world.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {document->window(),
                                 v8::Number::New(isolate, time)};
  // A call that throws gives an empty result and leaves its exception in `try_catch`, so nothing
  // reaches the code that runs the frame.
  document->realm()->Call("runAnimationFrame", 2, argv).IsEmpty();
}

}  // namespace

void WatchDocumentAnimations(WebLocalFrame* frame) {
  PageDocument* document = frame ? frame->document() : nullptr;
  if (!document) {
    return;
  }
  // The frame owns its animation frames and its document, so it outlives
  // both callbacks.
  frame->animation_frames()->SetDocumentStep(
      base::BindRepeating(&RunStep, base::Unretained(frame)));
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Function> ask;
  // The frame travels as the function's External data, which is what AskFrame unpacks.
  if (!v8::Function::New(context, &AskFrame, v8::External::New(isolate, frame))
           .ToLocal(&ask)) {
    return;
  }
  v8::Local<v8::Value> argv[] = {document->window(), ask};
  document->realm()->Call("watchAnimationFrames", 2, argv).IsEmpty();
}

}  // namespace blink
