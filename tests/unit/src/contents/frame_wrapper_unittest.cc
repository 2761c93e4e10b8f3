/*
 * Checks that a frame object seen by script stays with its node in the frame tree while the render
 * frame hosts behind it come and go. The fixture replaces the renderer at both ends: a committer
 * reports each document as loaded, and a binder catches every pipe meant for a renderer frame and
 * attaches a recorder to it. A test loads a page, runs script against the global `contents`, and
 * compares the wrappers found by node id or by host token, the pipes opened and the messages
 * recorded. Hosts are swapped by loading a page of another site.
 */
#include "src/contents/frame_wrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/feature_list.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"
#include "platform/gin/converter.h"
#include "platform/mojo/bindings/receiver.h"
#include "src/bridge/emitter_prototype.h"
#include "src/browser/app_browser_client.h"
#include "src/common/mojom/interface_names.h"
#include "src/common/mojom/main_to_renderer_ipc.h"
#include "src/contents/web_contents_wrapper.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

using State = content::RenderFrameHost::LifecycleState;

// Stands in for the renderer: a document with "<iframe>" gets one child
// frame; every document reports its content loaded and its load finished.
class FramingCommitter : public content::DocumentCommitter {
 public:
  void CommitDocument(content::RenderFrameHost* frame,
                      const GURL& /*url*/,
                      std::string body) override {
    content::WebContents* contents =
        content::WebContents::FromRenderFrameHost(frame);
    const bool framed = body.find("<iframe") != std::string::npos;
    // Posted, not called directly, so the events arrive after the commit has returned. The task
    // keeps plain pointers to the contents and the frame, so both must live until it runs; Load()
    // runs the queue until it is idle.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](content::WebContents* contents,
                          content::RenderFrameHost* frame, bool framed) {
                         // The child is added first, so it is already in the tree when the load
                         // events are reported.
                         if (framed) {
                           contents->OnDocumentChildFrame(frame, "child",
                                                          GURL("about:blank"));
                         }
                         contents->OnDocumentContentLoaded(frame);
                         contents->OnDocumentLoaded(frame);
                       },
                       contents, frame, framed));
  }
};

// A renderer frame's end of a frame channel: writes what arrives.
class RecordingRendererFrame : public mojom::MainToRendererIpc {
 public:
  // Writes to the caller's log, which has to outlive this object. Several recorders share one log,
  // so it shows the order of messages across hosts.
  RecordingRendererFrame(std::vector<std::string>* log,
                         mojo::ScopedMessagePipeHandle pipe)
      : log_(log) {
    receiver_.Bind(
        mojo::PendingReceiver<mojom::MainToRendererIpc>(std::move(pipe)));
  }

  void DeliverMessage(bool internal,
                      const std::string& channel,
                      blink::CloneableMessage /*payload*/) override {
    // The prefix tells which value the `internal` flag had; the payload itself is not recorded.
    log_->push_back((internal ? "internal " : "message ") + channel);
  }
  void DeliverTransferable(const std::string& channel,
                           blink::TransferableMessage payload) override {
    log_->push_back("post " + channel + " ports " +
                    std::to_string(payload.ports.size()));
  }
  void WriteHeapSnapshot(base::File /*file*/,
                         WriteHeapSnapshotCallback callback) override {
    // Answers at once with false, since no test here asks for a snapshot.
    std::move(callback).Run(false, 0);
  }

 private:
  std::vector<std::string>* const log_;
  // Bound to `this`, so the object must stay at one address; the fixture keeps each one behind a
  // unique_ptr.
  mojo::Receiver<mojom::MainToRendererIpc> receiver_{this};
};

class FrameWrapperTest : public testing::Test {
 protected:
  // The client, the committer and the binder are global hooks and have to be in place before the
  // first load. TearDown() takes them out again.
  void SetUp() override {
    v8::Local<v8::Object> prototype =
        env_.RunScript("require('events').EventEmitter.prototype")
            .As<v8::Object>();
    // Frame objects are event emitters, so the prototype has to be stored before the first one is
    // made.
    StoreEmitterPrototype(env_.isolate(), &prototype);
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    // This text is what FramingCommitter looks for to add a child frame; plain.html has none.
    ASSERT_TRUE(base::WriteFile(temp_dir_.GetPath().Append("framed.html"),
                                "<iframe></iframe>"));
    ASSERT_TRUE(
        base::WriteFile(temp_dir_.GetPath().Append("plain.html"), "<p>x</p>"));
    content::SetContentClient(&content_client_);
    content_client_.set_browser_for_testing(&browser_client_);
    content::SetDocumentCommitter(&committer_);
    // Each pipe handed to a renderer frame gets a recording end, named by
    // the host it went to.
    content::RenderFrameHostImpl::SetInterfaceBinderForTesting(
        base::BindRepeating(
            [](FrameWrapperTest* self, content::RenderFrameHost* host,
               const std::string& name, mojo::ScopedMessagePipeHandle pipe) {
              // Noted before the name is checked: an ASSERT inside the lambda leaves only the
              // lambda, and an unexpected pipe would still show up in the list.
              self->pipes_.push_back(
                  std::to_string(host->GetRoutingID()) + "@" +
                  std::to_string(host->GetProcess()->GetID()));
              ASSERT_EQ(name, mojom::kMainToRendererIpcName);
              // The recorder takes over the pipe and must be kept, because destroying it would
              // close the receiving end.
              self->renderer_frames_.push_back(
                  std::make_unique<RecordingRendererFrame>(&self->received_,
                                                           std::move(pipe)));
            },
            base::Unretained(this)));
    contents_ = content::WebContents::Create(
        content::WebContents::CreateParams(nullptr));
    auto [object, wrapper] =
        WebContentsWrapper::GetOrCreateFor(env_.isolate(), contents_.get());
    ASSERT_TRUE(wrapper);
    // Scripts reach everything through this one global, `contents`.
    env_.context()
        ->Global()
        ->Set(env_.context(), gin::StringToV8(env_.isolate(), "contents"),
              object)
        .Check();
  }

  // The order matters. Script lets go of its objects and they are collected while the contents and
  // the hooks still exist. The binder holds an unretained pointer to the fixture, so it is cleared
  // before the fixture goes away.
  void TearDown() override {
    env_.RunScript("contents = undefined; globalThis.frame = undefined;");
    env_.CollectGarbage();
    env_.RunUntilIdle();
    content::RenderFrameHostImpl::SetInterfaceBinderForTesting({});
    content::SetDocumentCommitter(nullptr);
    contents_.reset();
    renderer_frames_.clear();
    // The client still points at the browser client, so that link is cut before the client itself
    // is removed.
    content_client_.set_browser_for_testing(nullptr);
    content::SetContentClient(nullptr);
  }

  // Runs the queue until it is idle, so on return the document is committed, its load events are
  // reported and a replaced host has finished unloading. Pointers to hosts taken before the call
  // may be dangling afterwards.
  void Load(const std::string& url, int node_id = -1) {
    content::NavigationController::LoadURLParams params{GURL(url)};
    params.frame_tree_node_id = node_id;
    contents_->GetController()->LoadURLWithParams(params);
    env_.RunUntilIdle();
  }
  std::string FileUrl(const std::string& name) const {
    return "file://" + temp_dir_.GetPath().Append(name).value();
  }
  std::string Eval(const std::string& script) {
    return env_.RunScriptToString(script);
  }
  // Looked up each time, because a navigation can put another host in this place.
  content::RenderFrameHost* main_host() const {
    return contents_->GetPrimaryMainFrame();
  }

  // Declared first and so destroyed last, after the members that depend on the isolate and the
  // task queue.
  test::NodeTestEnvironment env_;
  base::ScopedTempDir temp_dir_;
  content::ContentClient content_client_;
  AppBrowserClient browser_client_;
  FramingCommitter committer_;
  std::unique_ptr<content::WebContents> contents_;
  // "routing id@process id" of the host each pipe went to, in order.
  std::vector<std::string> pipes_;
  std::vector<std::unique_ptr<RecordingRendererFrame>> renderer_frames_;
  // The recorders hold a pointer to this log; TearDown() has destroyed them by the time it goes.
  std::vector<std::string> received_;
};

TEST_F(FrameWrapperTest, TheObjectFollowsItsNodeAcrossProcesses) {
  Load(FileUrl("plain.html"));
  content::RenderFrameHost* first = main_host();
  // The node id stays the same across navigations, while the token names one host. Both are copied
  // now, together with the name, because the first host is gone after the next load.
  const int node_id = first->GetFrameTreeNodeId();
  const content::GlobalRenderFrameHostToken first_token =
      first->GetGlobalFrameToken();
  const std::string first_name = std::to_string(first->GetRoutingID()) + "@" +
                                 std::to_string(first_token.child_id);
  // Nothing asked for the frame yet.
  EXPECT_EQ(FrameWrapper::FindByTreeNodeId(node_id), nullptr);
  // Asking creates the object, and asking twice gives the same one.
  EXPECT_EQ(Eval("globalThis.frame = contents.mainFrame;"
                 "frame === contents.mainFrame"),
            "true");
  FrameWrapper* wrapper = FrameWrapper::FindByTreeNodeId(node_id);
  ASSERT_TRUE(wrapper);
  EXPECT_EQ(FrameWrapper::FindByGlobalToken(first_token), wrapper);
  Eval("frame._send(false, 'before', [1])");
  // Lets the message arrive while the first host is still current; the next load replaces that
  // host.
  env_.RunUntilIdle();

  // Another site: a new host in another process takes over the node.
  Load("data:text/html,<p>elsewhere</p>");
  content::RenderFrameHost* second = main_host();
  // Without a change of process the rest of the test would prove nothing.
  ASSERT_NE(second->GetProcess()->GetID(), first_token.child_id);
  EXPECT_EQ(FrameWrapper::FindByTreeNodeId(node_id), wrapper);
  // The wrapper is now registered under the new host's token, and the old token no longer finds
  // it.
  EXPECT_EQ(FrameWrapper::FindByGlobalToken(second->GetGlobalFrameToken()),
            wrapper);
  EXPECT_EQ(FrameWrapper::FindByGlobalToken(first_token), nullptr);
  EXPECT_EQ(Eval("frame === contents.mainFrame"), "true");
  EXPECT_EQ(Eval("[frame.processId, frame.routingId].join()"),
            std::to_string(second->GetProcess()->GetID()) + "," +
                std::to_string(second->GetRoutingID()));

  // The next message goes to the new host over a new pipe.
  Eval("frame._send(false, 'after', [2])");
  env_.RunUntilIdle();
  const std::string second_name = std::to_string(second->GetRoutingID()) + "@" +
                                  std::to_string(second->GetProcess()->GetID());
  // One pipe for each host, in the order of the messages: the second message neither reused the
  // first pipe nor opened more than one.
  EXPECT_EQ(pipes_, (std::vector<std::string>{first_name, second_name}));
  EXPECT_EQ(static_cast<content::RenderFrameHostImpl*>(second)
                ->interface_pipe_count(),
            1);
  EXPECT_EQ(received_,
            (std::vector<std::string>{"message before", "message after"}));
}

TEST_F(FrameWrapperTest, AHostLeavingItsPageGetsADetachedObjectOfItsOwn) {
  Load(FileUrl("plain.html"));
  Eval("globalThis.frame = contents.mainFrame; frame.url");
  content::RenderFrameHost* first = main_host();
  // The object that belongs to the node. It must stay with the node when the old host gets an
  // object of its own.
  FrameWrapper* node_object =
      FrameWrapper::FindByTreeNodeId(first->GetFrameTreeNodeId());
  // The old host is unloading for a task after the new one took over.
  std::optional<FrameWrapper::Created> left;
  content::GlobalRenderFrameHostToken left_token;
  // Catches the moment when both hosts exist: when the navigation finishes, the old one is still
  // running its unload handlers. After Load() has returned it would be too late, so both the
  // wrapper and the token are taken here.
  class Watcher : public content::WebContentsObserver {
   public:
    Watcher(content::WebContents* contents,
            v8::Isolate* isolate,
            std::optional<FrameWrapper::Created>* left,
            content::GlobalRenderFrameHostToken* token)
        : content::WebContentsObserver(contents),
          isolate_(isolate),
          left_(left),
          token_(token) {}
    void DidFinishNavigation(content::NavigationHandle*) override {
      // Goes through all hosts, as the main frame already answers with the new one.
      for (content::RenderFrameHost* host :
           web_contents()->GetAllFrameHosts()) {
        if (host->GetLifecycleState() == State::kRunningUnloadHandlers) {
          *token_ = host->GetGlobalFrameToken();
          *left_ = FrameWrapper::GetOrCreateFor(isolate_, host);
        }
      }
    }

   private:
    v8::Isolate* const isolate_;
    std::optional<FrameWrapper::Created>* const left_;
    content::GlobalRenderFrameHostToken* const token_;
  } watcher(contents_.get(), env_.isolate(), &left, &left_token);
  // V8 needs an open handle scope for the object that the watcher has made while Load() runs.
  v8::HandleScope handle_scope(env_.isolate());
  Load("data:text/html,<p>elsewhere</p>");
  // Fails if the watcher met no unloading host; the checks below would then have nothing to look
  // at.
  ASSERT_TRUE(left && left->second);
  EXPECT_NE(left->second, node_object);
  EXPECT_TRUE(left->second->detached());
  // The old host's token leads to the detached object, while the node's id still leads to the
  // first one.
  EXPECT_EQ(FrameWrapper::FindByGlobalToken(left_token), left->second);
  EXPECT_EQ(FrameWrapper::FindByTreeNodeId(main_host()->GetFrameTreeNodeId()),
            node_object);
  EXPECT_FALSE(node_object->detached());
}

TEST_F(FrameWrapperTest, ADeletedFrameAnswersAsDisposed) {
  Load(FileUrl("framed.html"));
  ASSERT_EQ(Eval("globalThis.frame = contents.mainFrame.frames[0];"
                 "frame.name"),
            "child");
  // Read while the frame is alive, to compare with what the object answers later.
  const int node_id = std::stoi(Eval("frame.frameTreeNodeId"));
  // The main frame's next document removes the child.
  Load(FileUrl("plain.html"));
  EXPECT_EQ(FrameWrapper::FindByTreeNodeId(node_id), nullptr);
  EXPECT_EQ(Eval("contents.mainFrame.frames.length"), "0");
  // These four still answer after the frame is gone, so script can find out what happened without
  // catching an error. The node id keeps its last value, and the lifecycle text is empty.
  EXPECT_EQ(Eval("JSON.stringify([frame.isDestroyed(), frame.detached,"
                 "frame.frameTreeNodeId, frame.lifecycleStateDescription])"),
            "[true,true," + std::to_string(node_id) + ",\"\"]");
  const char* const guarded[] = {
      "frame.reload()",
      "frame._send(false, 'c', [])",
      "frame._postMessage('c', 1)",
      "frame.name",
      "frame.frameToken",
      "frame.osProcessId",
      "frame.processId",
      "frame.routingId",
      "frame.url",
      "frame.origin",
      "frame.visibilityState",
      "frame.top",
      "frame.parent",
      "frame.frames",
      "frame.framesInSubtree",
  };
  // Each member is tried on its own, since the first throw would hide the rest. The result is the
  // error's class and the length of its message, here 63 characters, so a member that answered
  // would give "answered" instead.
  for (const char* member : guarded) {
    SCOPED_TRACE(member);
    EXPECT_EQ(Eval(std::string("try { ") + member +
                   "; 'answered' } catch (e) { e.constructor.name + ' ' +"
                   " e.message.length }"),
              "Error 63");
  }
  // These two return promises, so they must reject and not throw: a throw would leave the loop
  // before anything was collected.
  Eval(
      "globalThis.outcomes = [];"
      "for (const run of [() => frame.runScriptInWindow('1'),"
      "                   () => frame.collectRendererScriptStack()]) {"
      "  run().catch((e) => outcomes.push(e.message.length));"
      "}");
  // The catch handlers run as microtasks, so `outcomes` is empty until this checkpoint.
  env_.isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(Eval("outcomes.join()"), "63,63");
}

TEST_F(FrameWrapperTest,
       SendsStopWhileTheRenderFrameIsGoneAndResumeOnANewHost) {
  Load(FileUrl("plain.html"));
  Eval("globalThis.frame = contents.mainFrame;");
  FrameWrapper* wrapper =
      FrameWrapper::FindByTreeNodeId(main_host()->GetFrameTreeNodeId());
  ASSERT_TRUE(wrapper);
  // As the engine reports the current host's renderer frame deleted.
  static_cast<content::WebContentsObserver*>(
      WebContentsWrapper::FindFor(contents_.get()))
      ->RenderFrameDeleted(main_host());
  // The node and the object remain; only the renderer's side is marked as gone.
  EXPECT_TRUE(wrapper->render_frame_disposed());
  // The message has the same length, 63, as the one for a deleted frame.
  EXPECT_EQ(Eval("try { frame._send(false, 'lost', []); 'sent' } catch (e) {"
                 " e.message.length }"),
            "63");
  // Another host for the node: messages flow again.
  Load("data:text/html,<p>elsewhere</p>");
  // The same script object as before, usable again without being fetched anew.
  EXPECT_EQ(Eval("frame.isDestroyed()"), "false");
  Eval("frame._send(false, 'again', [])");
  env_.RunUntilIdle();
  // Only the later message is there: the refused one was not kept and sent afterwards.
  EXPECT_EQ(received_, std::vector<std::string>{"message again"});
}

TEST_F(FrameWrapperTest, TransferListsAreCheckedBeforeAnythingIsSent) {
  Load(FileUrl("plain.html"));
  Eval("globalThis.frame = contents.mainFrame;");
  // A missing list counts as an empty one. 5 is not a list, and [{}] is a list whose item cannot
  // be transferred.
  struct Case {
    const char* transfer;
    const char* outcome;
  } const cases[] = {
      {"undefined", "sent"},
      {"5", "Error"},
      {"[{}]", "Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transfer);
    EXPECT_EQ(Eval(std::string("try { frame._postMessage('c', 1, ") +
                   c.transfer + "); 'sent' } catch (e) { e.constructor.name }"),
              c.outcome);
  }
  env_.RunUntilIdle();
  // One message for three calls, so the two that threw had sent nothing.
  EXPECT_EQ(received_, std::vector<std::string>{"post c ports 0"});
}

TEST_F(FrameWrapperTest, CallStacksComeOnlyForTheFrameThatRan) {
  // The feature is off unless named, so a list that enables it is put in place before the page
  // loads. The previous list is kept and put back at the end.
  auto features = std::make_unique<base::FeatureList>();
  features->InitializeFromCommandLine("CollectRendererCallStacks", "");
  std::unique_ptr<base::FeatureList> saved = base::FeatureList::ClearInstance();
  base::FeatureList::SetInstance(std::move(features));
  Load(FileUrl("plain.html"));
  Eval("globalThis.frame = contents.mainFrame;");
  const base::UnguessableToken own = main_host()->GetFrameToken();
  // The token says which frame the renderer reports as having run the script. The answer is "at
  // work" in all three cases, but it is passed on only when the token is the frame's own; another
  // frame's token or none gives undefined.
  struct Case {
    std::optional<base::UnguessableToken> token;
    const char* outcome;
  } const cases[] = {
      {own, "string at work"},
      {base::UnguessableToken::Create(), "undefined"},
      {std::nullopt, "undefined"},
  };
  for (const Case& c : cases) {
    content::RenderProcessHost::SetCallStackAnswerForTesting("at work",
                                                             c.token);
    // Starts as null, so a promise that never settles cannot be mistaken for one that resolved
    // with undefined. A stack comes out as its type and text, "string at work".
    Eval(
        "globalThis.outcome = null; frame.collectRendererScriptStack().then("
        "(stack) => { outcome = typeof stack + (stack ? ' ' + stack : ''); })");
    env_.RunUntilIdle();
    EXPECT_EQ(Eval("outcome"), c.outcome);
  }
  // The frame goes while the stack is read.
  Eval(
      "globalThis.outcome = null; frame.collectRendererScriptStack().catch("
      "(e) => { outcome = e.message.length; })");
  // The request is already under way, as its answer needs the queue to run, so the promise rejects
  // when the answer comes in. The message is 56 characters long, different from the 63 for a frame
  // that was gone before the call.
  static_cast<content::WebContentsObserver*>(
      WebContentsWrapper::FindFor(contents_.get()))
      ->RenderFrameDeleted(main_host());
  env_.RunUntilIdle();
  EXPECT_EQ(Eval("outcome"), "56");
  // The prepared answer is static and would otherwise reach later tests.
  content::RenderProcessHost::SetCallStackAnswerForTesting("", std::nullopt);
  // The test's own list is taken out first, then the saved one is restored if there was any.
  base::FeatureList::ClearInstance();
  if (saved) {
    base::FeatureList::SetInstance(std::move(saved));
  }
}

}  // namespace
}  // namespace vireo
