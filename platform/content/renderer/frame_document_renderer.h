#ifndef PLATFORM_CONTENT_RENDERER_FRAME_DOCUMENT_RENDERER_H_
#define PLATFORM_CONTENT_RENDERER_FRAME_DOCUMENT_RENDERER_H_

#include <v8-isolate.h>

#include <map>
#include <memory>
#include <string>

#include "platform/blink/renderer/page_document.h"
#include "platform/content/common/frame_document_ipc.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/receiver.h"

namespace content {

// The renderer's half of the frame tree: the frames the browser commits
// documents in, each holding its page document, whose events go back to the
// browser under the frame's routing id. Lives on the renderer's main thread
// while its channel to the browser does.
class FrameDocumentRenderer : public mojom::FrameDocumentCommitter {
 public:
  // `isolate` (entered, outlives this) parses the documents; `channel`
  // (outlives this) joins the browser.
  FrameDocumentRenderer(v8::Isolate* isolate,
                        mojo::AssociatedInterfaceChannel* channel);
  FrameDocumentRenderer(const FrameDocumentRenderer&) = delete;
  FrameDocumentRenderer& operator=(const FrameDocumentRenderer&) = delete;
  ~FrameDocumentRenderer() override;

  // mojom::FrameDocumentCommitter:
  void CommitDocument(int32_t routing_id,
                      uint32_t document,
                      const std::string& url,
                      const std::string& body) override;
  void DeleteFrame(int32_t routing_id) override;

  // The document of the frame with `routing_id`; null without one.
  blink::PageDocument* GetDocument(int32_t routing_id) const;

 private:
  class Frame;

  void Report(int32_t routing_id,
              uint32_t document,
              mojom::FrameDocumentEvent event,
              uint32_t value = 0,
              bool has_value = false,
              const std::string& text = std::string(),
              const std::vector<std::string>& items = {});

  v8::Isolate* const isolate_;
  std::map<int32_t, std::unique_ptr<Frame>> frames_;
  mojo::Receiver<mojom::FrameDocumentCommitter> receiver_{this};
  mojo::AssociatedRemote<mojom::FrameDocumentHost> host_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_RENDERER_FRAME_DOCUMENT_RENDERER_H_
