#ifndef PLATFORM_BLINK_RENDERER_PAGE_MICROTASKS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_MICROTASKS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>

namespace blink {

// A window's `queueMicrotask(callback)`: the callback runs in the world's
// microtask checkpoint, after the current script and before the next
// task; what it throws is the page's uncaught error, reported as a
// script's is, and does not stop the other microtasks.
class PageMicrotasks {
 public:
  static void Install(v8::Local<v8::Context> context);

 private:
  static void Queue(const v8::FunctionCallbackInfo<v8::Value>& info);
  // Runs one queued callback (the function's data).
  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info);
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_MICROTASKS_H_
