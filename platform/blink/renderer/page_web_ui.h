#ifndef PLATFORM_BLINK_RENDERER_PAGE_WEB_UI_H_
#define PLATFORM_BLINK_RENDERER_PAGE_WEB_UI_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-persistent-handle.h>

#include <vector>

#include "platform/blink/public/common/web_ui/web_ui_host_ipc.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class WebLocalFrame;

// `webui.send(message, args)` of a built-in page's main world: the page's
// messages to its browser-side handlers. Only documents of a scheme
// registered as built-in pages get it; the browser decides whether the
// frame shows one and binds the channel only then.
class PageWebUi {
 public:
  explicit PageWebUi(WebLocalFrame* frame);
  PageWebUi(const PageWebUi&) = delete;
  PageWebUi& operator=(const PageWebUi&) = delete;
  ~PageWebUi();

  void Install(v8::Local<v8::Context> context);
  void Reset();

 private:
  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info);

  WebLocalFrame* const frame_;
  mojo::Remote<mojom::WebUiHost> host_;
  std::vector<v8::Global<v8::Object>> cells_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_WEB_UI_H_
