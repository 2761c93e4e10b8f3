#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PRINT_VIEW_MANAGER_BASE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PRINT_VIEW_MANAGER_BASE_H_

#include "platform/blink/public/common/printing/print_manager_host_ipc.h"
#include "platform/mojo/bindings/pending.h"

namespace content {

class RenderFrameHost;
class WebContents;

// The print view manager of one web contents as the engine knows it: it
// answers its frames' print requests. The embedder's manager derives from
// it and may answer the requests itself; at most one per contents. UI
// thread.
class PrintViewManagerBase {
 public:
  using PrintParamsCallback =
      blink::mojom::PrintManagerHost::PrintParamsCallback;
  using SetupScriptedPrintPreviewCallback =
      blink::mojom::PrintManagerHost::SetupScriptedPrintPreviewCallback;
  using CheckForCancelCallback =
      blink::mojom::PrintManagerHost::CheckForCancelCallback;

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

  // The frame's requests. The base answers the default settings with the
  // default paper under a new document cookie; a scripted print prints the
  // frame's document (`PrintScriptedDocument`) and answers the defaults
  // under the print's cookie; it shows no preview and cancels none.
  virtual void GetDefaultPrintSettings(RenderFrameHost* frame,
                                       PrintParamsCallback callback);
  virtual void ScriptedPrint(RenderFrameHost* frame,
                             int cookie,
                             PrintParamsCallback callback);
  virtual void SetupScriptedPrintPreview(
      RenderFrameHost* frame,
      SetupScriptedPrintPreviewCallback callback);
  virtual void ShowScriptedPrintPreview(RenderFrameHost* frame,
                                        bool source_is_modifiable);
  virtual void RequestPrintPreview(RenderFrameHost* frame,
                                   bool is_modifiable,
                                   bool has_selection);
  virtual void CheckForCancel(RenderFrameHost* frame,
                              int preview_ui_id,
                              int request_id,
                              CheckForCancelCallback callback);

 protected:
  // `frame`'s document asked to be printed and the base lets it.
  virtual void PrintScriptedDocument(RenderFrameHost* frame) = 0;

 private:
  WebContents* const contents_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PRINT_VIEW_MANAGER_BASE_H_
