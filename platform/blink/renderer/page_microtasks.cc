/*
 * Adds `queueMicrotask` to a context's global object. Install defines the function; Queue checks
 * its argument and wraps the callback in a second function that carries it as data; Run is what
 * the microtask queue then calls. The wrapper exists so that an exception from the callback can be
 * caught and reported to the context's frame.
 */
#include "platform/blink/renderer/page_microtasks.h"

#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>

#include "platform/blink/renderer/web_local_frame.h"

namespace blink {
namespace {

v8::Local<v8::String> V8Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text).ToLocalChecked();
}

}  // namespace

// static
void PageMicrotasks::Run(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!info.Data()->IsFunction()) {
    return;
  }
  v8::TryCatch try_catch(isolate);
  if (info.Data()
          .As<v8::Function>()
          ->Call(context, context->Global(), 0, nullptr)
          .IsEmpty() &&
      try_catch.HasCaught() && !try_catch.HasTerminated()) {
    v8::Local<v8::Value> thrown = try_catch.Exception();
    // Cleared first so that the reporting code does not run with this exception still caught;
    // `thrown` keeps the value.
    try_catch.Reset();
    // A context whose document went has no one to tell.
    if (WebLocalFrame* frame = WebLocalFrame::FrameForContext(context)) {
      frame->ReportException(context, thrown);
    }
  }
}

// static
void PageMicrotasks::Queue(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    isolate->ThrowException(v8::Exception::TypeError(V8Text(
        isolate, info.Length() < 1
                     ? "Failed to execute 'queueMicrotask' on 'Window': 1 "
                       "argument required, but only 0 present."
                     : "Failed to execute 'queueMicrotask' on 'Window': "
                       "parameter 1 is not of type 'Function'.")));
    return;
  }
  v8::Local<v8::Function> run;
  if (!v8::Function::New(context, &PageMicrotasks::Run, info[0])
           .ToLocal(&run)) {
    return;
  }
  // A context can have a microtask queue of its own. The isolate's default queue is drained
  // separately, so a callback put there would miss this context's checkpoint.
  if (v8::MicrotaskQueue* queue = context->GetMicrotaskQueue()) {
    queue->EnqueueMicrotask(isolate, run);
  } else {
    isolate->EnqueueMicrotask(run);
  }
}

// static
void PageMicrotasks::Install(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> function;
  // The 1 is the function's `length`; kThrow makes `new queueMicrotask()` a TypeError.
  if (!v8::Function::New(context, &PageMicrotasks::Queue,
                         v8::Local<v8::Value>(), 1,
                         v8::ConstructorBehavior::kThrow)
           .ToLocal(&function)) {
    return;
  }
  function->SetName(V8Text(isolate, "queueMicrotask"));
  // DontEnum hides the property from enumeration but leaves it writable and configurable, so a
  // page can replace it.
  context->Global()
      ->DefineOwnProperty(context, V8Text(isolate, "queueMicrotask"), function,
                          v8::DontEnum)
      .FromMaybe(false);
}

}  // namespace blink
