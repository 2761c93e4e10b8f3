#include "platform/content/public/browser/print_view_manager_base.h"

#include <map>
#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/mojo/bindings/receiver_set.h"

namespace content {
namespace {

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
  static PrintManagerHostImpl* Get() {
    static base::NoDestructor<PrintManagerHostImpl> host;
    return host.get();
  }

  void Add(RenderFrameHost* frame,
           mojo::PendingReceiver<blink::mojom::PrintManagerHost> receiver) {
    receivers_.Add(this, std::move(receiver),
                   {frame->GetProcess()->GetID(), frame->GetRoutingID()});
  }

  // blink::mojom::PrintManagerHost:
  void ScriptedPrint() override {
    const FrameId& id = receivers_.current_context();
    RenderFrameHost* frame =
        RenderFrameHost::FromID(id.process_id, id.routing_id);
    // The contents' manager may have gone since the endpoint was bound.
    if (PrintViewManagerBase* manager = PrintViewManagerBase::FromWebContents(
            WebContents::FromRenderFrameHost(frame))) {
      manager->ScriptedPrint(frame);
    }
  }

 private:
  mojo::ReceiverSet<blink::mojom::PrintManagerHost, FrameId> receivers_;
};

}  // namespace

PrintViewManagerBase::PrintViewManagerBase(WebContents* contents)
    : contents_(contents) {
  Managers()[contents_] = this;
}

PrintViewManagerBase::~PrintViewManagerBase() {
  auto found = Managers().find(contents_);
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
  if (!frame || !FromWebContents(WebContents::FromRenderFrameHost(frame))) {
    return;
  }
  PrintManagerHostImpl::Get()->Add(frame, std::move(receiver));
}

}  // namespace content
