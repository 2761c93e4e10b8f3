#ifndef PLATFORM_CONTENT_BROWSER_JAVASCRIPT_DIALOG_HOST_H_
#define PLATFORM_CONTENT_BROWSER_JAVASCRIPT_DIALOG_HOST_H_

#include <string>

#include "platform/blink/public/common/dialogs/javascript_dialog_ipc.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"

namespace content {

class RenderFrameHost;

// A frame's simple dialogs, browser end: each goes to the dialog manager of
// the frame's contents (its delegate's); without one it answers at once as
// dismissed. The answer goes back whenever the dialog ends; the UI thread
// never waits. Owned by its frame host; lives on the UI thread.
class JavaScriptDialogHostImpl : public blink::mojom::JavaScriptDialogHost {
 public:
  JavaScriptDialogHostImpl(
      RenderFrameHost* frame,
      mojo::PendingReceiver<blink::mojom::JavaScriptDialogHost> receiver);
  JavaScriptDialogHostImpl(const JavaScriptDialogHostImpl&) = delete;
  JavaScriptDialogHostImpl& operator=(const JavaScriptDialogHostImpl&) = delete;
  ~JavaScriptDialogHostImpl() override;

  // blink::mojom::JavaScriptDialogHost:
  void RunJavaScriptDialog(blink::mojom::JavaScriptDialogType type,
                           const std::string& message,
                           const std::string& default_prompt,
                           RunDialogCallback callback) override;
  using blink::mojom::JavaScriptDialogHost::RunJavaScriptDialog;

 private:
  const int process_id_;
  const int routing_id_;
  mojo::Receiver<blink::mojom::JavaScriptDialogHost> receiver_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_JAVASCRIPT_DIALOG_HOST_H_
