#ifndef PLATFORM_BLINK_RENDERER_PAGE_CONSOLE_H_
#define PLATFORM_BLINK_RENDERER_PAGE_CONSOLE_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <map>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/base/time/time.h"
#include "platform/blink/renderer/page_document.h"

namespace blink {

// The `console` of one script context (a world of a frame, a worker): every
// method of the console standard, its arguments formatted as browsers do
// (`%s`, `%d`, `%i`, `%f`, `%o`, `%O`, `%c` and `%%` in a first string
// argument, other values as short previews), each message handed to the
// sink with the line and script of the call. The context's counters and
// timers live here. Lives on its context's thread; the context's console
// functions do nothing once it is gone.
class PageConsole {
 public:
  // (level, message, line, source).
  using Sink = base::RepeatingCallback<
      void(ConsoleMessageLevel, const std::string&, int, const std::string&)>;

  // `default_source` names calls made outside any script.
  PageConsole(v8::Isolate* isolate, Sink sink, std::string default_source);
  PageConsole(const PageConsole&) = delete;
  PageConsole& operator=(const PageConsole&) = delete;
  ~PageConsole();

  // Puts a new `console` object on `context`'s global.
  void Install(v8::Local<v8::Context> context);

  // The arguments `from` on as the console prints them. Needs a context.
  static std::string Format(const v8::FunctionCallbackInfo<v8::Value>& info,
                            int from);
  // A value as the console prints it alone (a string as it is). Needs a
  // context.
  static std::string Preview(v8::Local<v8::Context> context,
                             v8::Local<v8::Value> value);

 private:
  static void Call(const v8::FunctionCallbackInfo<v8::Value>& info);

  void Run(int method, const v8::FunctionCallbackInfo<v8::Value>& info);
  void Add(const v8::FunctionCallbackInfo<v8::Value>& info,
           ConsoleMessageLevel level,
           const std::string& message);

  v8::Isolate* const isolate_;
  const Sink sink_;
  const std::string default_source_;
  std::map<std::string, int> counts_;
  std::map<std::string, base::TimeTicks> timers_;
  // Holds this console for the context's functions, which may outlive it;
  // emptied when it goes.
  v8::Global<v8::Array> cell_;
  v8::Global<v8::Context> cell_context_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_CONSOLE_H_
