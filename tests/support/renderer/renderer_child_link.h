#ifndef TESTS_SUPPORT_RENDERER_RENDERER_CHILD_LINK_H_
#define TESTS_SUPPORT_RENDERER_RENDERER_CHILD_LINK_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/content/public/browser/child_process_launcher.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/remote.h"
#include "src/common/mojom/main_to_renderer_ipc.h"
#include "src/common/mojom/renderer_to_main_ipc.h"

namespace vireo::test {

// A one-way page message carrying `text` as its bytes.
blink::CloneableMessage TextMessage(const std::string& text);

// The executable launched as a test renderer child, joined to the test by
// the page-message interfaces: the child's calls reach `main`, and the test
// talks to the child through `to_renderer()`. Main thread of the test.
class RendererChildLink {
 public:
  // `main` outlives this link.
  explicit RendererChildLink(mojom::RendererToMainIpc* main);
  RendererChildLink(const RendererChildLink&) = delete;
  RendererChildLink& operator=(const RendererChildLink&) = delete;
  ~RendererChildLink();

  // Starts the child with the test renderer's `renderer_switch` and the
  // switches `more_switches`; `client` (may be null, outlives the child)
  // hears how it ends. False when the child could not be started.
  bool Launch(const std::string& renderer_switch,
              content::ChildProcessLauncher::Client* client,
              const std::vector<std::string>& more_switches = {});
  // Drops the interfaces, then the channel, then the child.
  void Close();

  void Send(const std::string& channel, const std::string& text);

  content::ChildProcessLauncher* launcher() { return launcher_.get(); }
  mojo::AssociatedInterfaceChannel* channel() { return channel_.get(); }
  mojo::AssociatedReceiver<mojom::RendererToMainIpc>& receiver() {
    return receiver_;
  }
  mojo::Remote<mojom::MainToRendererIpc>& to_renderer() { return to_renderer_; }

 private:
  std::unique_ptr<content::ChildProcessLauncher> launcher_;
  std::unique_ptr<mojo::AssociatedInterfaceChannel> channel_;
  mojo::AssociatedReceiver<mojom::RendererToMainIpc> receiver_;
  mojo::Remote<mojom::MainToRendererIpc> to_renderer_;
};

// The browser's end for page-document children: keeps the events they
// report on the "event" channel, in order; the other calls are answered
// empty.
class PageEventRecorder : public mojom::RendererToMainIpc {
 public:
  PageEventRecorder();
  ~PageEventRecorder() override;

  // Runs until `event` has come (at once when it came already), under the
  // watchdog.
  bool WaitFor(const std::string& event);
  const std::vector<std::string>& events() const { return events_; }
  void ClearEvents() { events_.clear(); }

  // mojom::RendererToMainIpc:
  void SendMessage(bool internal,
                   const std::string& channel,
                   blink::CloneableMessage payload) override;
  void SendMessageWithReply(bool internal,
                            const std::string& channel,
                            blink::CloneableMessage payload,
                            AnswerCallback callback) override;
  void PostTransferable(const std::string& channel,
                        blink::TransferableMessage message) override;
  void SendMessageSync(bool internal,
                       const std::string& channel,
                       blink::CloneableMessage payload,
                       AnswerCallback callback) override;
  void SendToEmbedder(const std::string& channel,
                      blink::CloneableMessage payload) override;

 protected:
  // Each event as it arrives, before it is kept.
  virtual void OnEvent(const std::string& /*event*/) {}

 private:
  std::vector<std::string> events_;
  std::string wanted_;
  base::RepeatingClosure quit_;
};

}  // namespace vireo::test

#endif  // TESTS_SUPPORT_RENDERER_RENDERER_CHILD_LINK_H_
