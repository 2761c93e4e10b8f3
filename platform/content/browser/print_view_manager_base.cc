/*
 * Routes print requests from renderer frames to the print manager registered for the contents each
 * frame is in. A frame can bind an endpoint only if its contents has a manager at that moment. The
 * endpoint then joins one shared receiver set, tagged with the frame's ids, and each call looks up
 * the frame and manager afresh. Managers enter a shared map when constructed and leave it when
 * destroyed. The base manager answers with default paper parameters and leaves the printing to
 * PrintScriptedDocument. Neither the map nor the set is locked, so use must stay on one thread.
 */
#include "platform/content/public/browser/print_view_manager_base.h"

#include <map>
#include <utility>
#include <variant>

#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/printing/print_to_pdf.h"

namespace content {
namespace {

using blink::mojom::PrintParams;

// The default paper's parameters under `cookie`.
PrintParams DefaultParams(int cookie) {
  // Empty settings select the defaults. If the result holds anything but PrintPagesParams, the
  // reply still carries the cookie, but `fields` is left as constructed.
  auto params = print_to_pdf::GetPrintPagesParams({});
  PrintParams out;
  out.document_cookie = cookie;
  if (auto* pages = std::get_if<print_to_pdf::PrintPagesParams>(&params)) {
    // Must precede EncodeParams, which reads `*pages`: set later, the cookie would be missing from
    // the encoded fields.
    pages->document_cookie = cookie;
    out.fields = print_to_pdf::EncodeParams(*pages);
  }
  return out;
}

// Keys and values are raw pointers that own nothing, so an entry is good only while its manager
// lives. The map is never destroyed, so a manager going away during exit can still erase itself.
std::map<WebContents*, PrintViewManagerBase*>& Managers() {
  static base::NoDestructor<std::map<WebContents*, PrintViewManagerBase*>>
      managers;
  return *managers;
}

// Which frame a print request came from.
struct FrameId {
  int process_id = 0;
  int routing_id = 0;
};

// The browser end of every frame's print requests; each names its frame
// by the receiver it came through.
class PrintManagerHostImpl : public blink::mojom::PrintManagerHost {
 public:
  // Never destroyed, so the `this` that Add() gives the receiver set stays valid.
  static PrintManagerHostImpl* Get() {
    static base::NoDestructor<PrintManagerHostImpl> host;
    return host.get();
  }

  void Add(RenderFrameHost* frame,
           mojo::PendingReceiver<blink::mojom::PrintManagerHost> receiver) {
    // Keeps ids, not the frame pointer, because the endpoint can outlast the frame.
    receivers_.Add(this, std::move(receiver),
                   {frame->GetProcess()->GetID(), frame->GetRoutingID()});
  }

  // blink::mojom::PrintManagerHost:
  void ScriptedPrint(int32_t cookie, PrintParamsCallback callback) override {
    RenderFrameHost* frame = nullptr;
    // `frame` is filled in by this call, so the manager test has to come before the sandbox test.
    // A refused request drops its callback without running it.
    PrintViewManagerBase* manager = CurrentManager(&frame);
    // A document sandboxed without allow-modals prints nothing.
    if (manager && !frame->IsSandboxed(blink::WebSandboxFlags::kModals)) {
      manager->ScriptedPrint(frame, cookie, std::move(callback));
    }
  }
  void GetDefaultPrintSettings(PrintParamsCallback callback) override {
    RenderFrameHost* frame = nullptr;
    if (PrintViewManagerBase* manager = CurrentManager(&frame)) {
      manager->GetDefaultPrintSettings(frame, std::move(callback));
    }
  }
  void SetupScriptedPrintPreview(
      SetupScriptedPrintPreviewCallback callback) override {
    RenderFrameHost* frame = nullptr;
    if (PrintViewManagerBase* manager = CurrentManager(&frame)) {
      manager->SetupScriptedPrintPreview(frame, std::move(callback));
    }
  }
  void ShowScriptedPrintPreview(bool source_is_modifiable) override {
    RenderFrameHost* frame = nullptr;
    if (PrintViewManagerBase* manager = CurrentManager(&frame)) {
      manager->ShowScriptedPrintPreview(frame, source_is_modifiable);
    }
  }
  void RequestPrintPreview(bool is_modifiable, bool has_selection) override {
    RenderFrameHost* frame = nullptr;
    if (PrintViewManagerBase* manager = CurrentManager(&frame)) {
      manager->RequestPrintPreview(frame, is_modifiable, has_selection);
    }
  }
  void CheckForCancel(int32_t preview_ui_id,
                      int32_t request_id,
                      CheckForCancelCallback callback) override {
    RenderFrameHost* frame = nullptr;
    if (PrintViewManagerBase* manager = CurrentManager(&frame)) {
      manager->CheckForCancel(frame, preview_ui_id, request_id,
                              std::move(callback));
    }
  }

 private:
  // The manager of the contents the current request's frame is in, which
  // may have gone since the endpoint was bound; its requests are dropped.
  PrintViewManagerBase* CurrentManager(RenderFrameHost** frame) {
    // The context is set only while a message is being dispatched, so call this directly from a
    // handler, not from a posted task.
    const FrameId& id = receivers_.current_context();
    *frame = RenderFrameHost::FromID(id.process_id, id.routing_id);
    return PrintViewManagerBase::FromWebContents(
        WebContents::FromRenderFrameHost(*frame));
  }

  mojo::ReceiverSet<blink::mojom::PrintManagerHost, FrameId> receivers_;
};

}  // namespace

PrintViewManagerBase::PrintViewManagerBase(WebContents* contents)
    : contents_(contents) {
  // A second manager for the same contents replaces the first in the map.
  Managers()[contents_] = this;
}

PrintViewManagerBase::~PrintViewManagerBase() {
  auto found = Managers().find(contents_);
  // If A was replaced by B for the same contents, destroying A finds B here and leaves the entry
  // alone.
  if (found != Managers().end() && found->second == this) {
    Managers().erase(found);
  }
}

// static
PrintViewManagerBase* PrintViewManagerBase::FromWebContents(
    WebContents* contents) {
  if (!contents) {
    return nullptr;
  }
  auto found = Managers().find(contents);
  return found != Managers().end() ? found->second : nullptr;
}

// static
void PrintViewManagerBase::BindPrintManagerHost(
    RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::PrintManagerHost> receiver) {
  // Returning here destroys `receiver`, which closes the pipe.
  if (!frame || !FromWebContents(WebContents::FromRenderFrameHost(frame))) {
    return;
  }
  PrintManagerHostImpl::Get()->Add(frame, std::move(receiver));
}

void PrintViewManagerBase::GetDefaultPrintSettings(
    RenderFrameHost* /*frame*/,
    PrintParamsCallback callback) {
  // Each call takes a new cookie, whereas ScriptedPrint echoes the one it was given.
  std::move(callback).Run(DefaultParams(print_to_pdf::NewDocumentCookie()));
}

void PrintViewManagerBase::ScriptedPrint(RenderFrameHost* frame,
                                         int cookie,
                                         PrintParamsCallback callback) {
  // The page does not wait for its print: it is answered at once.
  std::move(callback).Run(DefaultParams(cookie));
  // Runs after the reply, so nothing done here can change the parameters already sent.
  PrintScriptedDocument(frame);
}

void PrintViewManagerBase::SetupScriptedPrintPreview(
    RenderFrameHost* /*frame*/,
    SetupScriptedPrintPreviewCallback callback) {
  std::move(callback).Run();
}

void PrintViewManagerBase::ShowScriptedPrintPreview(
    RenderFrameHost* /*frame*/,
    bool /*source_is_modifiable*/) {}

void PrintViewManagerBase::RequestPrintPreview(RenderFrameHost* /*frame*/,
                                               bool /*is_modifiable*/,
                                               bool /*has_selection*/) {}

void PrintViewManagerBase::CheckForCancel(RenderFrameHost* /*frame*/,
                                          int /*preview_ui_id*/,
                                          int /*request_id*/,
                                          CheckForCancelCallback callback) {
  std::move(callback).Run(false);
}

}  // namespace content
