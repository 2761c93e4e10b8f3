// The renderer's half of the frame tree over an in-process channel: each
// frame's document reports under the frame's routing id and the number the
// browser committed it with.

#include "platform/content/renderer/frame_document_renderer.h"

#include <gtest/gtest.h>
#include <uv.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/renderer/content_renderer_client.h"
#include "platform/content/renderer/render_frame_impl.h"
#include "platform/mojo/core/pipe_core.h"
#include "src/bridge/isolate_host.h"

namespace content {
namespace {

// The browser's end: one line per report.
class RecordingHost : public mojom::FrameDocumentHost {
 public:
  void DidReport(int32_t routing_id,
                 mojom::FrameDocumentEvent event,
                 uint32_t value,
                 uint32_t document,
                 bool has_value,
                 const std::string& text,
                 const std::vector<std::string>& items) override {
    // Indexed by the event's numeric value, so the order here has to follow the enum's.
    static const char* const kNames[] = {
        "child", "title", "theme", "content", "icons", "loaded", "navigate"};
    std::string line = std::to_string(routing_id) + " " +
                       std::to_string(document) + " " +
                       kNames[static_cast<int>(event)];
    if (has_value) {
      line += " " + std::to_string(value);
    }
    if (!text.empty()) {
      line += " " + text;
    }
    for (const std::string& item : items) {
      line += " [" + item + "]";
    }
    log.push_back(line);
    // Runs after the line is logged, so whatever the callback sets off is recorded behind the
    // child's own line.
    if (event == mojom::FrameDocumentEvent::kChildFrame && on_child) {
      on_child.Run(routing_id);
    }
    if (quit && event == mojom::FrameDocumentEvent::kLoaded) {
      quit.Run();
    }
  }
  // Answers at once with zeros and logs nothing, so a window request leaves no line in the log.
  void OpenWindow(int32_t,
                  uint32_t,
                  const std::string&,
                  const std::string&,
                  const std::string&,
                  OpenWindowCallback callback) override {
    std::move(callback).Run(0, 0);
  }

  std::vector<std::string> log;
  base::RepeatingClosure quit;
  // Run for each child frame a document reports.
  base::RepeatingCallback<void(int32_t)> on_child;
};

// Journals the document hooks.
class HookedRendererClient : public ContentRendererClient {
 public:
  void DidCommitDocument(int32_t routing_id,
                         blink::PageDocument* document) override {
    log.push_back("commit " + std::to_string(routing_id) + " " +
                  document->url().spec());
  }
  // Reads the document's URL, so the hook has to run while the document is still whole.
  void DocumentWillBeDestroyed(int32_t routing_id,
                               blink::PageDocument* document) override {
    log.push_back("destroy " + std::to_string(routing_id) + " " +
                  document->url().spec());
  }

  std::vector<std::string> log;
};

// Joins a renderer and a recording browser end in one process over a message pipe. Commits and
// frame commands go out through the committer, and the reports come back over the browser channel
// to the host, which logs them. Nothing arrives until the task loop runs, so a test sends its
// commands, runs the loop, and only then compares logs.
class FrameDocumentRendererTest : public testing::Test {
 protected:
  void SetUp() override {
    SetContentClient(&content_client_);
    content_client_.set_renderer_for_testing(&renderer_client_);
    renderer_ = std::make_unique<FrameDocumentRenderer>(isolate_host_.isolate(),
                                                        &renderer_channel_);
    // Registered before any commit can be sent, so the renderer's reports find a receiver. The
    // unretained pointer holds because the fixture owns the channel that keeps this callback.
    browser_channel_.AddAssociatedInterface(
        mojom::FrameDocumentHost::Name_,
        base::BindRepeating(
            [](FrameDocumentRendererTest* self,
               mojo::PendingAssociatedEndpoint endpoint) {
              self->host_receiver_.Bind(
                  mojo::PendingAssociatedReceiver<mojom::FrameDocumentHost>(
                      std::move(endpoint)));
            },
            base::Unretained(this)));
    browser_channel_.GetInterface(committer_.BindNewPipeAndPassReceiver());
  }

  void TearDown() override {
    // Goes first, while the clients are still registered: a test may leave documents in place, as
    // the first one does with frames 3 and 4.
    renderer_.reset();
    content_client_.set_renderer_for_testing(nullptr);
    SetContentClient(nullptr);
  }

  // Runs until `count` documents reported their load.
  void WaitForLoads(int count) {
    // Each load report ends one loop, so every round needs a fresh loop and closure. A load
    // reported before this call is not counted.
    for (int i = 0; i < count; ++i) {
      base::RunLoop run_loop;
      host_.quit = run_loop.QuitClosure();
      ASSERT_TRUE(base::test::RunLoopWithTimeout(run_loop));
    }
    // The closure belongs to a finished loop; later loads are then only logged.
    host_.quit.Reset();
  }

  // Members are built in this order and destroyed in reverse, so the task environment outlives
  // everything that posts to it.
  base::test::TaskEnvironment task_environment_;
  // The renderer's isolate, as its client makes it.
  vireo::IsolateHost isolate_host_{uv_default_loop(), /*wasm_streaming=*/false};
  ContentClient content_client_;
  HookedRendererClient renderer_client_;
  // Has to precede the two channels, whose initialisers take its handles.
  mojo::MessagePipe pipe_;
  mojo::AssociatedInterfaceChannel renderer_channel_{std::move(pipe_.handle0)};
  mojo::AssociatedInterfaceChannel browser_channel_{std::move(pipe_.handle1)};
  std::unique_ptr<FrameDocumentRenderer> renderer_;
  RecordingHost host_;
  mojo::AssociatedReceiver<mojom::FrameDocumentHost> host_receiver_{&host_};
  mojo::Remote<mojom::FrameDocumentCommitter> committer_;
};

TEST_F(FrameDocumentRendererTest, DocumentsReportUnderTheirFrameAndNumber) {
  // The child loads elsewhere, as one in another renderer does; the
  // document's load waits for that.
  host_.on_child = base::BindRepeating(
      [](mojo::Remote<mojom::FrameDocumentCommitter>* committer,
         int32_t routing_id) {
        (*committer)
            ->DeliverWindowNotice(routing_id, mojom::WindowNotice::kChildLoad,
                                  0, std::string(), "loaded");
      },
      base::Unretained(&committer_));
  committer_->CommitDocument(
      3, 7, "file:///site/page.html",
      "<title>T</title><meta name=theme-color content='#010203'>"
      "<link rel=icon href=i.png sizes=16x16><iframe name=n src=c.html>"
      "</iframe>");
  // Sent before any waiting, so both documents are in progress together and their reports must be
  // told apart by frame and number.
  committer_->CommitDocument(4, 8, "file:///site/other.html", "<p>plain</p>");
  WaitForLoads(2);
  // Each document in its own order; the two may interleave.
  auto of = [this](const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : host_.log) {
      if (line.starts_with(prefix)) {
        lines.push_back(line);
      }
    }
    return lines;
  };
  // The order is that of reporting, not of the markup: the child comes before the title written
  // ahead of it. The theme value is 0xFF010203, the colour #010203 with full alpha: 4278190080 +
  // 66051 = 4278256131.
  EXPECT_EQ(of("3 7 "), (std::vector<std::string>{
                            "3 7 child 0 file:///site/c.html [n] [] []",
                            "3 7 title T",
                            "3 7 theme 4278256131",
                            "3 7 content",
                            "3 7 icons [file:///site/i.png] [1] [16x16]",
                            "3 7 loaded",
                        }));
  EXPECT_EQ(of("4 8 "),
            (std::vector<std::string>{"4 8 content", "4 8 loaded"}));
  // Six lines and two make eight, so no report came under another frame or number.
  EXPECT_EQ(host_.log.size(), 8u);
  EXPECT_NE(renderer_->GetDocument(3), nullptr);
  EXPECT_EQ(renderer_->GetDocument(5), nullptr);
}

TEST_F(FrameDocumentRendererTest, ANewDocumentReplacesTheFramesOldOne) {
  committer_->CommitDocument(1, 1, "file:///a.html", "<title>A</title>");
  committer_->CommitDocument(1, 2, "file:///b.html", "<title>B</title>");
  // One load is expected from two commits, since the first document is replaced before it
  // finishes.
  WaitForLoads(1);
  // Gives a late report from document 1 the chance to arrive before the log is compared whole.
  task_environment_.RunUntilIdle();
  // The replaced document reports nothing more.
  EXPECT_EQ(host_.log, (std::vector<std::string>{"1 2 title B", "1 2 content",
                                                 "1 2 loaded"}));
  committer_->DeleteFrame(1);
  task_environment_.RunUntilIdle();
  EXPECT_EQ(renderer_->GetDocument(1), nullptr);
  // The old document's destruction comes before the new one's commit, and deleting the frame
  // destroys the last document.
  EXPECT_EQ(renderer_client_.log,
            (std::vector<std::string>{
                "commit 1 file:///a.html", "destroy 1 file:///a.html",
                "commit 1 file:///b.html", "destroy 1 file:///b.html"}));
}

// A frame is a main frame because its parent id is 0, not because it lacks a local parent. Frame 3
// separates the two: its parent 99 is unknown here, so it has no parent object and still is no
// main frame.
TEST_F(FrameDocumentRendererTest,
       ASubFrameOfAnotherRenderersParentIsNoMainFrame) {
  struct Case {
    int32_t routing_id;
    int32_t parent;
    bool main_frame;
    bool local_parent;
  } cases[] = {
      {1, 0, true, false},
      {2, 1, false, true},
      // The parent (99) lives in another renderer.
      {3, 99, false, false},
  };
  for (const Case& c : cases) {
    // Frame 1 is created before frame 2, which names it as parent.
    committer_->CreateFrame(c.routing_id, c.parent, 0, {});
  }
  task_environment_.RunUntilIdle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routing_id);
    RenderFrameImpl* frame = renderer_->GetRenderFrame(c.routing_id);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->IsMainFrame(), c.main_frame);
    EXPECT_EQ(frame->GetWebFrame()->Parent() != nullptr, c.local_parent);
  }
}

}  // namespace
}  // namespace content
