#ifndef PLATFORM_BLINK_RENDERER_PAGE_DIALOGS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_DIALOGS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-persistent-handle.h>

#include <vector>

#include "platform/blink/public/common/dialogs/javascript_dialog_ipc.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class WebLocalFrame;

// A frame's `alert`, `confirm` and `prompt`, in every world: each asks the
// browser and the calling script waits for the answer, as in a browser.
// The browser's interface is bound on the first dialog. Lives with its
// frame, on its thread.
class PageDialogs {
 public:
  explicit PageDialogs(WebLocalFrame* frame);
  PageDialogs(const PageDialogs&) = delete;
  PageDialogs& operator=(const PageDialogs&) = delete;
  ~PageDialogs();

  // Puts the three functions on `context`'s global.
  void Install(v8::Local<v8::Context> context);
  // The document's contexts go: their functions do nothing from now on.
  void Reset();

 private:
  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info);

  bool EnsureHost();

  WebLocalFrame* const frame_;
  mojo::Remote<mojom::JavaScriptDialogHost> host_;
  // Hold this object for the contexts' functions, which may outlive it.
  std::vector<v8::Global<v8::Object>> cells_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_DIALOGS_H_
