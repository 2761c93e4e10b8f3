#include "platform/content/renderer/frame_document_renderer.h"

#include <v8-locker.h>

#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/renderer/content_renderer_client.h"

namespace content {

// One frame of the renderer: relays its document's events.
class FrameDocumentRenderer::Frame : public blink::PageDocumentDelegate {
 public:
  Frame(FrameDocumentRenderer* owner, int32_t routing_id)
      : owner_(owner), routing_id_(routing_id) {}

  ~Frame() override { DropDocument(); }

  void Commit(v8::Isolate* isolate,
              uint32_t number,
              const std::string& url,
              const std::string& body) {
    DropDocument();
    number_ = number;
    v8::HandleScope handle_scope(isolate);
    std::string error;
    document_ =
        blink::PageDocument::Create(isolate, GURL(url), body, this, &error);
    if (!document_) {
      LOG(ERROR) << "cannot parse " << url << ": " << error;
      // The frame still finishes, as an empty document would.
      Report(mojom::FrameDocumentEvent::kContentLoaded);
      Report(mojom::FrameDocumentEvent::kLoaded);
      return;
    }
    if (ContentRendererClient* client = GetRendererClient()) {
      client->DidCommitDocument(routing_id_, document_.get());
    }
  }

  blink::PageDocument* document() const { return document_.get(); }

  // blink::PageDocumentDelegate:
  void DidCreateChildFrame(const blink::ChildFrame& frame) override {
    Report(mojom::FrameDocumentEvent::kChildFrame, 0, false, frame.url.spec(),
           {frame.name});
  }
  void DidReceiveTitle(const std::string& title) override {
    Report(mojom::FrameDocumentEvent::kTitle, 0, false, title);
  }
  void DidChangeThemeColor(std::optional<uint32_t> argb) override {
    Report(mojom::FrameDocumentEvent::kThemeColor, argb.value_or(0),
           argb.has_value());
  }
  void DidFinishDocumentLoad() override {
    Report(mojom::FrameDocumentEvent::kContentLoaded);
  }
  void DidUpdateFaviconUrls(
      const std::vector<blink::FaviconUrl>& icons) override {
    std::vector<std::string> items;
    for (const blink::FaviconUrl& icon : icons) {
      items.push_back(icon.icon_url.spec());
      items.push_back(std::to_string(static_cast<int>(icon.icon_type)));
      items.push_back(icon.sizes);
    }
    Report(mojom::FrameDocumentEvent::kFavicons, 0, false, std::string(),
           items);
  }
  void DidFinishLoad() override { Report(mojom::FrameDocumentEvent::kLoaded); }
  void RequestNavigation(const GURL& url,
                         blink::NavigationPolicy policy) override {
    Report(mojom::FrameDocumentEvent::kNavigate, static_cast<uint32_t>(policy),
           true, url.spec());
  }

 private:
  static ContentRendererClient* GetRendererClient() {
    return GetContentClient() ? GetContentClient()->renderer() : nullptr;
  }

  void DropDocument() {
    if (!document_) {
      return;
    }
    if (ContentRendererClient* client = GetRendererClient()) {
      client->DocumentWillBeDestroyed(routing_id_, document_.get());
    }
    document_.reset();
  }

  void Report(mojom::FrameDocumentEvent event,
              uint32_t value = 0,
              bool has_value = false,
              const std::string& text = std::string(),
              const std::vector<std::string>& items = {}) {
    owner_->Report(routing_id_, number_, event, value, has_value, text, items);
  }

  FrameDocumentRenderer* const owner_;
  const int32_t routing_id_;
  // The browser's number of the current document.
  uint32_t number_ = 0;
  std::unique_ptr<blink::PageDocument> document_;
};

FrameDocumentRenderer::FrameDocumentRenderer(
    v8::Isolate* isolate,
    mojo::AssociatedInterfaceChannel* channel)
    : isolate_(isolate) {
  channel->AddInterface(
      mojom::FrameDocumentCommitter::Name_,
      base::BindRepeating(
          [](FrameDocumentRenderer* self, mojo::ScopedMessagePipeHandle pipe) {
            self->receiver_.reset();
            self->receiver_.Bind(
                mojo::PendingReceiver<mojom::FrameDocumentCommitter>(
                    std::move(pipe)));
          },
          base::Unretained(this)));
  channel->GetAssociatedInterface(&host_);
}

FrameDocumentRenderer::~FrameDocumentRenderer() {
  // The documents go before the isolate's owner does.
  frames_.clear();
}

void FrameDocumentRenderer::CommitDocument(int32_t routing_id,
                                           uint32_t document,
                                           const std::string& url,
                                           const std::string& body) {
  std::unique_ptr<Frame>& frame = frames_[routing_id];
  if (!frame) {
    frame = std::make_unique<Frame>(this, routing_id);
  }
  frame->Commit(isolate_, document, url, body);
}

void FrameDocumentRenderer::DeleteFrame(int32_t routing_id) {
  frames_.erase(routing_id);
}

blink::PageDocument* FrameDocumentRenderer::GetDocument(
    int32_t routing_id) const {
  auto it = frames_.find(routing_id);
  return it == frames_.end() ? nullptr : it->second->document();
}

void FrameDocumentRenderer::Report(int32_t routing_id,
                                   uint32_t document,
                                   mojom::FrameDocumentEvent event,
                                   uint32_t value,
                                   bool has_value,
                                   const std::string& text,
                                   const std::vector<std::string>& items) {
  if (host_) {
    host_->DidReport(routing_id, event, value, document, has_value, text,
                     items);
  }
}

}  // namespace content
