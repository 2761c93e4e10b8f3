#ifndef SRC_RENDERER_TEST_IPC_TEST_RENDERER_CLIENT_H_
#define SRC_RENDERER_TEST_IPC_TEST_RENDERER_CLIENT_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/content/public/renderer/content_renderer_client.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/core/simple_watcher.h"
#include "src/common/mojom/main_to_renderer_ipc.h"
#include "src/common/mojom/renderer_to_main_ipc.h"

namespace vireo {

// Makes a renderer the browser launched run `IpcTestRendererClient`.
inline constexpr char kIpcTestRendererSwitch[] = "vireo-ipc-test-renderer";

// A renderer for tests of the page-message interfaces across processes: it
// calls every method of the renderer-to-browser interface once started, and
// reports every browser-to-renderer call back as a one-way message whose
// channel names it. Asked "misbehave" it sends an invalid message; asked
// "flood" with "<count> <size>" it sends that many one-way messages of that
// many bytes at once. Test builds only; lives on the renderer's main
// thread.
class IpcTestRendererClient : public content::ContentRendererClient,
                              public mojom::MainToRendererIpc {
 public:
  IpcTestRendererClient();
  ~IpcTestRendererClient() override;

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

 private:
  void Report(bool internal,
              const std::string& channel,
              std::vector<uint8_t> bytes);
  void SendInvalidMessage();

  mojo::AssociatedRemote<mojom::RendererToMainIpc> to_main_;
  mojo::Receiver<mojom::MainToRendererIpc> receiver_{this};
  // The kept end of the port posted to the browser.
  mojo::ScopedMessagePipeHandle posted_port_;
  mojo::SimpleWatcher port_watcher_{mojo::SimpleWatcher::ArmingPolicy::MANUAL};
};

}  // namespace vireo

#endif  // SRC_RENDERER_TEST_IPC_TEST_RENDERER_CLIENT_H_
