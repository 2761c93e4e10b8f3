#ifndef PLATFORM_BLINK_RENDERER_PAGE_PRINT_REQUEST_H_
#define PLATFORM_BLINK_RENDERER_PAGE_PRINT_REQUEST_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-persistent-handle.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/printing/print_manager_host_ipc.h"
#include "platform/blink/renderer/print_render_frame_helper_delegate.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class WebLocalFrame;

// A frame's `print()`, in every world: unless the embedder's delegate
// handles it, asks the browser for the default settings, then to print the
// page under their cookie, and returns at once. The
// browser's interface is bound on the first call. Lives with its frame, on its
// thread.
class PagePrintRequest {
 public:
  explicit PagePrintRequest(WebLocalFrame* frame);
  PagePrintRequest(const PagePrintRequest&) = delete;
  PagePrintRequest& operator=(const PagePrintRequest&) = delete;
  ~PagePrintRequest();

  // Puts `print` on `context`'s global.
  void Install(v8::Local<v8::Context> context);
  // The document's contexts go: their functions do nothing from now on.
  void Reset();

  // The embedder's delegate, asked first on each print; may be null.
  void SetDelegate(std::unique_ptr<PrintRenderFrameHelperDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  PrintRenderFrameHelperDelegate* delegate() const { return delegate_.get(); }

 private:
  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info);

  WebLocalFrame* const frame_;
  std::unique_ptr<PrintRenderFrameHelperDelegate> delegate_;
  mojo::Remote<mojom::PrintManagerHost> host_;
  // Hold this object for the contexts' functions, which may outlive it.
  std::vector<v8::Global<v8::Object>> cells_;
  base::WeakPtrFactory<PagePrintRequest> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_PRINT_REQUEST_H_
