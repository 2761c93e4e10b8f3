#ifndef SRC_RENDERER_TEST_PAGE_DOCUMENT_TEST_RENDERER_CLIENT_H_
#define SRC_RENDERER_TEST_PAGE_DOCUMENT_TEST_RENDERER_CLIENT_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/blink/renderer/page_document.h"
#include "platform/content/public/renderer/content_renderer_client.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/receiver.h"
#include "src/common/mojom/main_to_renderer_ipc.h"
#include "src/common/mojom/renderer_to_main_ipc.h"

namespace vireo {

class IsolateHost;

// Makes a renderer the browser launched run `PageDocumentTestRendererClient`.
inline constexpr char kPageDocumentTestRendererSwitch[] =
    "vireo-page-document-test-renderer";

// A renderer for tests of page documents in a real renderer child: a page
// message "load" (URL, a line feed, then the HTML) parses a document in the
// renderer's isolate, "click" (a selector) follows a link through the page's
// test controls, "open" (URL, frame name and features, one a line) opens a
// window, "console" (a level digit, then the text) logs a message and
// "crash" crashes the renderer. Each document event and
// page request comes back as a one-way message on the channel "event".
// Test builds only; lives on the renderer's main thread.
class PageDocumentTestRendererClient : public content::ContentRendererClient,
                                       public mojom::MainToRendererIpc,
                                       public blink::PageDocumentDelegate {
 public:
  PageDocumentTestRendererClient();
  ~PageDocumentTestRendererClient() override;

  // content::ContentRendererClient:
  void RenderThreadStarted() override;

  // mojom::MainToRendererIpc:
  void DeliverMessage(bool internal,
                      const std::string& channel,
                      blink::CloneableMessage payload) override;
  void DeliverTransferable(const std::string& channel,
                           blink::TransferableMessage payload) override;
  void WriteHeapSnapshot(base::File file,
                         WriteHeapSnapshotCallback callback) override;

  // blink::PageDocumentDelegate:
  void DidCreateChildFrame(const blink::ChildFrame& frame) override;
  void DidReceiveTitle(const std::string& title) override;
  void DidChangeThemeColor(std::optional<uint32_t> argb) override;
  void DidFinishDocumentLoad() override;
  void DidUpdateFaviconUrls(
      const std::vector<blink::FaviconUrl>& icons) override;
  void DidFinishLoad() override;
  void RequestNavigation(const GURL& url,
                         blink::NavigationPolicy policy) override;
  void RequestOpenWindow(const GURL& url,
                         const std::string& frame_name,
                         const std::string& features) override;
  void AddConsoleMessage(blink::ConsoleMessageLevel level,
                         const std::string& message,
                         int line,
                         const std::string& source) override;

 private:
  void Load(const std::string& text);
  void Report(const std::string& event);

  mojo::AssociatedRemote<mojom::RendererToMainIpc> to_main_;
  mojo::Receiver<mojom::MainToRendererIpc> receiver_{this};
  std::unique_ptr<IsolateHost> isolate_host_;
  std::unique_ptr<blink::PageDocument> document_;
};

}  // namespace vireo

#endif  // SRC_RENDERER_TEST_PAGE_DOCUMENT_TEST_RENDERER_CLIENT_H_
