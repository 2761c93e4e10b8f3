/*
 * Relays a frame's dialog request to the embedder's dialog manager and sends the answer back over
 * the pipe. The frame is looked up by its ids for each request, then followed through its contents
 * and delegate to the manager; a gap anywhere on that path refuses the dialog. Text is UTF-8 on
 * the pipe and UTF-16 at the manager, so it is converted both ways.
 */
#include "platform/content/browser/javascript_dialog_host.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/browser/javascript_dialog_manager.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_contents_delegate.h"

namespace content {

JavaScriptDialogHostImpl::JavaScriptDialogHostImpl(
    RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::JavaScriptDialogHost> receiver)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()) {
  receiver_.Bind(std::move(receiver));
  // Unretained holds because the receiver is a member: its handler goes when the host does.
  receiver_.set_disconnect_handler(base::BindOnce(
      [](JavaScriptDialogHostImpl* self) {
        // A dialog still open answers nobody.
        self->receiver_.reset();
      },
      base::Unretained(this)));
}

JavaScriptDialogHostImpl::~JavaScriptDialogHostImpl() = default;

void JavaScriptDialogHostImpl::RunJavaScriptDialog(
    blink::mojom::JavaScriptDialogType type,
    const std::string& message,
    const std::string& default_prompt,
    RunDialogCallback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  WebContents* contents =
      frame ? WebContents::FromRenderFrameHost(frame) : nullptr;
  WebContentsDelegate* delegate = contents ? contents->GetDelegate() : nullptr;
  // A non-null manager implies a non-null frame, which is why the test below checks `manager`
  // before it uses `frame`.
  JavaScriptDialogManager* manager =
      delegate ? delegate->GetJavaScriptDialogManager(contents) : nullptr;
  // A document sandboxed without allow-modals shows none.
  if (!manager || type > blink::mojom::JavaScriptDialogType::kPrompt ||
      frame->IsSandboxed(blink::WebSandboxFlags::kModals)) {
    // A type above kPrompt is refused here too, with the same false and empty text.
    std::move(callback).Run(false, std::string());
    return;
  }
  bool did_suppress_message = false;
  // The bound callback uses nothing of this host, which may be gone by the time the dialog ends.
  manager->RunJavaScriptDialog(
      contents, frame, type, base::UTF8ToUTF16(message),
      base::UTF8ToUTF16(default_prompt),
      base::BindOnce(
          [](RunDialogCallback callback, bool success,
             const std::u16string& user_input) {
            std::move(callback).Run(success, base::UTF16ToUTF8(user_input));
          },
          std::move(callback)),
      &did_suppress_message);
}

}  // namespace content
