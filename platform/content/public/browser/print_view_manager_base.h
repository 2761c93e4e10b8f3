#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PRINT_VIEW_MANAGER_BASE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PRINT_VIEW_MANAGER_BASE_H_

#include "platform/blink/public/common/printing/print_manager_host_ipc.h"
#include "platform/mojo/bindings/pending.h"

namespace content {

class RenderFrameHost;
class WebContents;

// The print view manager of one web contents as the engine knows it: it
// answers its frames' print requests. The embedder's manager derives from
// it; at most one per contents. UI thread.
class PrintViewManagerBase {
 public:
  explicit PrintViewManagerBase(WebContents* contents);
  PrintViewManagerBase(const PrintViewManagerBase&) = delete;
  PrintViewManagerBase& operator=(const PrintViewManagerBase&) = delete;
  virtual ~PrintViewManagerBase();

  // Null for none.
  static PrintViewManagerBase* FromWebContents(WebContents* contents);

  // Binds a frame's print requests to the manager of its contents, or
  // drops the endpoint without one.
  static void BindPrintManagerHost(
      RenderFrameHost* frame,
      mojo::PendingReceiver<blink::mojom::PrintManagerHost> receiver);

  // `frame`'s document asked to be printed.
  virtual void ScriptedPrint(RenderFrameHost* frame) = 0;

 private:
  WebContents* const contents_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PRINT_VIEW_MANAGER_BASE_H_
