#ifndef SRC_RENDERER_TEST_FRAME_TEST_RENDERER_H_
#define SRC_RENDERER_TEST_FRAME_TEST_RENDERER_H_

#include <map>
#include <memory>
#include <string>

#include "platform/blink/renderer/worker_thread.h"
#include "platform/content/renderer/render_frame_impl.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/receiver.h"
#include "src/common/mojom/main_to_renderer_ipc.h"
#include "src/common/mojom/renderer_to_main_ipc.h"

namespace vireo {

class CommonRendererClient;

// Makes a renderer the browser launched host frames for a test, with the
// production renderer client (the sandboxed one when the sandbox is asked).
inline constexpr char kFrameTestRendererSwitch[] = "vireo-frame-test-renderer";
// The test's control of the frames, over the page-message interface's
// format under a name of its own.
inline constexpr char kFrameTestControlName[] = "vireo.test.FrameControl";

// The frames of a test renderer, driven by messages of the control
// interface whose payload bytes are text:
//   "frame"  "<id> <parent id or 0> <iframe index>
//   <switches,...>\n<url>\n<html>"
//            makes the frame when new, then commits the document;
//   "eval"   "<id> <world>\n<source>": reports "eval <JSON of the value>"
//            or "eval threw <text>";
//   "remove" "<id>": destroys the frame and its children;
//   "suggestion-recorder" "<id>": registers a suggestion agent in the
//            frame that reports each chosen value as "suggestion <id>
//            <value>"; "<id> none" leaves the frame without any;
//   "crash";
// and the service workers of the renderer, by version id:
//   "sw-start" "<version> <scope>\n<script url>\n<source>" starts one, whose
//            `MainToRendererIpc` end the test then asks for under
//            `ServiceWorkerInterfaceName(version)` on the channel;
//   "sw-stop"  "<version>";
//   "sw-eval"  "<version> worker|realm\n<source>": reports "sw-eval <JSON>",
//            "sw-eval threw <text>" or "sw-eval no realm";
//   "realm-template" "on|off": whether the engine can make preload realms.
// Reports go to the browser as one-way messages on the channel "event":
// "started", "console <text>" and the answers above. A page with
// guest-frame support finds its guest support object as the main world's
// `guestHelper`. Test builds only; main thread.
class FrameTestHost : public mojom::MainToRendererIpc,
                      public blink::WorkerThreadDelegate {
 public:
  explicit FrameTestHost(CommonRendererClient* client);
  ~FrameTestHost() override;

  // After the client's render-thread start.
  void Start();

  // mojom::MainToRendererIpc:
  void DeliverMessage(bool internal,
                      const std::string& channel,
                      blink::CloneableMessage payload) override;
  void DeliverTransferable(const std::string& channel,
                           blink::TransferableMessage payload) override;
  void WriteHeapSnapshot(base::File file,
                         WriteHeapSnapshotCallback callback) override;

  // blink::WorkerThreadDelegate:
  void DidAddWorkerConsoleMessage(blink::ConsoleMessageLevel level,
                                  const std::string& message,
                                  int line,
                                  const std::string& source) override;

 private:
  void StartServiceWorker(const std::string& text);
  void EvalInServiceWorker(const std::string& text);
  void BindServiceWorkerInterface(int64_t version,
                                  mojo::ScopedMessagePipeHandle pipe);

  void Frame(const std::string& text);
  void Eval(const std::string& text);
  void Remove(int id);
  void RecordSuggestions(const std::string& text);
  void Report(const std::string& event);

  CommonRendererClient* const client_;
  std::map<int, std::unique_ptr<content::RenderFrameImpl>> frames_;
  std::map<int, int> parents_;
  std::map<int64_t, std::unique_ptr<blink::WorkerThread>> service_workers_;
  mojo::AssociatedRemote<mojom::RendererToMainIpc> to_main_;
  mojo::Receiver<mojom::MainToRendererIpc> receiver_{this};
  base::WeakPtrFactory<FrameTestHost> weak_factory_{this};
};

// The name under which a test asks for service worker `version`'s
// `MainToRendererIpc` end.
std::string ServiceWorkerInterfaceName(int64_t version);

// The production client `Client` with a frame test host.
template <class Client>
class FrameTestRendererClient : public Client {
 public:
  FrameTestRendererClient() : host_(this) {}
  void RenderThreadStarted() override {
    Client::RenderThreadStarted();
    host_.Start();
  }

 private:
  FrameTestHost host_;
};

}  // namespace vireo

#endif  // SRC_RENDERER_TEST_FRAME_TEST_RENDERER_H_
