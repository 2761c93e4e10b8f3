// The frame tree of a contents: frames keep their node ids across hosts,
// hosts carry tokens and lifecycle states, documents' iframes become
// frames, and another site's document commits in another process.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents_observer.h"

namespace content {
namespace {

using State = RenderFrameHost::LifecycleState;

// Writes a host as, for example, "3@12/1": node 3 in process 12 with lifecycle state 1. The state
// is the enum's number, so the expected lines below depend on the order of its values.
std::string Describe(RenderFrameHost* frame) {
  return std::to_string(frame->GetFrameTreeNodeId()) + "@" +
         std::to_string(frame->GetProcess()->GetID()) + "/" +
         std::to_string(static_cast<int>(frame->GetLifecycleState()));
}

// Writes the frame notices (and the navigation steps between them) as
// lines; a host as "node@process/state".
class FrameObserver : public WebContentsObserver {
 public:
  explicit FrameObserver(WebContents* contents)
      : WebContentsObserver(contents) {}

  // The " active" mark separates hosts that are current from the start, as for new iframes, from
  // those made for a navigation that has not committed yet.
  void RenderFrameCreated(RenderFrameHost* frame) override {
    log.push_back("created " + Describe(frame) +
                  (frame->IsActive() ? " active" : ""));
  }
  void RenderFrameDeleted(RenderFrameHost* frame) override {
    log.push_back("deleted " + Describe(frame));
  }
  // Both hosts are read here, so the old one must still exist when the notice comes; the expected
  // lines rely on its process and state.
  void RenderFrameHostChanged(RenderFrameHost* old_frame,
                              RenderFrameHost* new_frame) override {
    log.push_back("changed " + Describe(old_frame) + " " + Describe(new_frame));
  }
  // This notice carries only the node id, so the line names no process or state.
  void FrameDeleted(int frame_tree_node_id) override {
    log.push_back("frame-deleted " + std::to_string(frame_tree_node_id));
  }
  void ReadyToCommitNavigation(NavigationHandle* navigation) override {
    log.push_back(std::string("ready ") +
                  (navigation->IsInMainFrame() ? "main" : "sub"));
  }
  // The line describes the host the navigation ended in, so it shows whether a new host took over.
  void DidFinishNavigation(NavigationHandle* navigation) override {
    log.push_back("finished " + Describe(navigation->GetRenderFrameHost()));
  }
  void DidFinishLoad(RenderFrameHost* frame, const GURL& /*url*/) override {
    log.push_back("loaded " + std::to_string(frame->GetFrameTreeNodeId()));
  }
  void DidStopLoading() override { log.push_back("stopped"); }
  void DidChangeThemeColor() override { log.push_back("theme"); }

  std::vector<std::string> log;
};

// Each test gets its own contents and an observer that logs what happens to it. The pages are
// small files in a temporary directory, and "missing.html" is not among them, which makes it a
// load that fails.
class FrameTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    for (const char* name : {"a.html", "b.html", "inner.html"}) {
      ASSERT_TRUE(
          base::WriteFile(temp_dir_.GetPath().Append(name), "<p>page</p>"));
    }
    contents_ = WebContents::Create(WebContents::CreateParams(nullptr));
    // The observer is attached after the contents is made, so notices sent during its creation are
    // not in the log.
    observer_ = std::make_unique<FrameObserver>(contents_.get());
  }

  // The observer goes before the contents it watches, and both go while the task environment still
  // exists.
  void TearDown() override {
    observer_.reset();
    contents_.reset();
  }

  std::string FileUrl(const std::string& name) const {
    return "file://" + temp_dir_.GetPath().Append(name).value();
  }

  // Empties the log, navigates and runs tasks until none are left, so the returned lines belong to
  // this load alone. With the default node id of -1 the main frame navigates; another id picks a
  // sub-frame.
  std::vector<std::string> Load(const std::string& url, int node_id = -1) {
    observer_->log.clear();
    NavigationController::LoadURLParams params{GURL(url)};
    params.frame_tree_node_id = node_id;
    contents_->GetController()->LoadURLWithParams(params);
    task_environment_.RunUntilIdle();
    return observer_->log;
  }

  RenderFrameHost* main_frame() const {
    return contents_->GetPrimaryMainFrame();
  }

  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir temp_dir_;
  std::unique_ptr<WebContents> contents_;
  std::unique_ptr<FrameObserver> observer_;
};

TEST_F(FrameTreeTest, HostsAreFoundByTheirIdsAndTokens) {
  Load(FileUrl("a.html"));
  RenderFrameHost* frame = main_frame();
  const int process_id = frame->GetProcess()->GetID();
  EXPECT_EQ(RenderFrameHost::FromID(process_id, frame->GetRoutingID()), frame);
  EXPECT_FALSE(frame->GetFrameToken().is_empty());
  EXPECT_EQ(RenderFrameHost::FromFrameToken(process_id, frame->GetFrameToken()),
            frame);
  // A token counts only together with its process: the right token with another process id finds
  // nothing.
  EXPECT_EQ(
      RenderFrameHost::FromFrameToken(process_id + 1, frame->GetFrameToken()),
      nullptr);
  EXPECT_EQ(frame->GetLifecycleState(), State::kActive);
  EXPECT_EQ(RenderProcessHost::FromID(process_id), frame->GetProcess());
}

TEST_F(FrameTreeTest, SameSiteNavigationsKeepTheirHost) {
  Load(FileUrl("a.html"));
  RenderFrameHost* frame = main_frame();
  // The list has no "created", "changed" or "deleted" line, so the host was reused and not
  // replaced by a similar one.
  EXPECT_EQ(
      Load(FileUrl("b.html")),
      (std::vector<std::string>{
          "ready main", "finished " + Describe(frame),
          "loaded " + std::to_string(frame->GetFrameTreeNodeId()), "stopped"}));
  EXPECT_EQ(main_frame(), frame);
}

TEST_F(FrameTreeTest, AnotherSiteCommitsInAnotherProcess) {
  Load(FileUrl("a.html"));
  RenderFrameHost* old_frame = main_frame();
  // The ids are copied while the old host exists. The navigation deletes it, and afterwards the
  // pointer serves only for comparison.
  const std::pair<int, int> old_id = old_frame->GetGlobalId();
  const int node = old_frame->GetFrameTreeNodeId();
  const int old_process = old_id.first;

  observer_->log.clear();
  contents_->GetController()->LoadURLWithParams(
      NavigationController::LoadURLParams(GURL("data:text/html,<p>b</p>")));
  task_environment_.RunUntilIdle();
  RenderFrameHost* new_frame = main_frame();
  ASSERT_NE(new_frame, old_frame);
  const std::string n = std::to_string(node);
  const std::string p = std::to_string(new_frame->GetProcess()->GetID());
  const std::string o = std::to_string(old_process);
  // In these lines n is the node, o the old process and p the new one: the node stays while the
  // process changes. The number after the slash follows the lifecycle, from 0 to 1 for the new
  // host and from 1 to 5 for the old.
  EXPECT_EQ(observer_->log,
            (std::vector<std::string>{
                // Made for the navigation, not yet active.
                "created " + n + "@" + p + "/0",
                "ready main",
                "changed " + n + "@" + o + "/1 " + n + "@" + p + "/1",
                // The old host unloads before it goes.
                "deleted " + n + "@" + o + "/5",
                "finished " + n + "@" + p + "/1",
                "loaded " + n,
                "stopped",
            }));
  EXPECT_NE(p, o);
  EXPECT_EQ(new_frame->GetFrameTreeNodeId(), node);
  // The old host and its process are gone once the posted deletion ran.
  EXPECT_EQ(RenderFrameHost::FromID(old_id.first, old_id.second), nullptr);
  EXPECT_EQ(RenderProcessHost::FromID(old_process), nullptr);
  // One host remains, so neither the replaced one nor a spare is still in the tree.
  EXPECT_EQ(contents_->GetAllFrameHosts().size(), 1u);
}

TEST_F(FrameTreeTest, FailedNavigationsStayInTheCurrentHost) {
  Load(FileUrl("a.html"));
  RenderFrameHost* frame = main_frame();
  Load(FileUrl("missing.html"));
  EXPECT_EQ(main_frame(), frame);
  // A blank page is no failure, but it also stays in the host that is already there.
  Load("about:blank");
  EXPECT_EQ(main_frame(), frame);
}

TEST_F(FrameTreeTest, IframesBecomeSubFramesThatNavigate) {
  Load(FileUrl("a.html"));
  RenderFrameHost* main = main_frame();
  observer_->log.clear();
  // Reports two iframes the way a document would, one named with a file and one unnamed and blank.
  // Their navigations run in the tasks that follow.
  contents_->OnDocumentChildFrame(main, "inner", GURL(FileUrl("inner.html")));
  contents_->OnDocumentChildFrame(main, "", GURL("about:blank"));
  task_environment_.RunUntilIdle();

  std::vector<RenderFrameHost*> frames = contents_->GetAllFrameHosts();
  // The list starts with the main frame, and the sub-frames follow in the order they were
  // reported.
  ASSERT_EQ(frames.size(), 3u);
  RenderFrameHost* inner = frames[1];
  EXPECT_EQ(inner->GetParent(), main);
  EXPECT_EQ(inner->GetFrameName(), "inner");
  // The sub-frame is of the same site and shares its parent's process, so the routing id is what
  // tells the two hosts apart.
  EXPECT_EQ(inner->GetProcess(), main->GetProcess());
  EXPECT_NE(inner->GetRoutingID(), main->GetRoutingID());
  EXPECT_EQ(inner->GetLastCommittedURL().spec(), FileUrl("inner.html"));
  EXPECT_EQ(frames[2]->GetLastCommittedURL().spec(), "about:blank");
  EXPECT_EQ(contents_->FindFrameByFrameTreeNodeId(inner->GetFrameTreeNodeId()),
            inner);
  const std::string i = std::to_string(inner->GetFrameTreeNodeId());
  const std::string b = std::to_string(frames[2]->GetFrameTreeNodeId());
  // Both hosts are created before either frame navigates, and both are active at once because they
  // replace no other host. Loading ends once for the two frames together, after the last "loaded"
  // line.
  EXPECT_EQ(observer_->log, (std::vector<std::string>{
                                "created " + Describe(inner) + " active",
                                "created " + Describe(frames[2]) + " active",
                                "ready sub",
                                "finished " + Describe(inner),
                                "ready sub",
                                "finished " + Describe(frames[2]),
                                "loaded " + i,
                                "loaded " + b,
                                "stopped",
                            }));

  // A sub-frame navigates by itself; the main frame keeps its document.
  EXPECT_EQ(
      Load(FileUrl("b.html"), inner->GetFrameTreeNodeId()),
      (std::vector<std::string>{"ready sub", "finished " + Describe(inner),
                                "loaded " + i, "stopped"}));
  // The contents' own URL follows the main frame, so the sub-frame's move to "b.html" leaves it as
  // it was.
  EXPECT_EQ(contents_->GetLastCommittedURL().spec(), FileUrl("a.html"));

  // A new main document drops the old one's frames.
  const std::pair<int, int> inner_id = inner->GetGlobalId();
  // This load destroys the sub-frames' hosts, so from here on they are named only by the ids and
  // strings saved before.
  std::vector<std::string> log = Load(FileUrl("b.html"));
  // Each dropped frame has to be reported exactly once; a second notice would fail here as well.
  EXPECT_EQ(std::count(log.begin(), log.end(), "frame-deleted " + i), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "frame-deleted " + b), 1);
  EXPECT_EQ(RenderFrameHost::FromID(inner_id.first, inner_id.second), nullptr);
  EXPECT_EQ(contents_->GetAllFrameHosts().size(), 1u);
  EXPECT_EQ(contents_->FindFrameByFrameTreeNodeId(std::stoi(i)), nullptr);
}

// Main documents meet one iframe as they load; every document then
// finishes at once.
class FramingCommitter : public DocumentCommitter {
 public:
  explicit FramingCommitter(GURL inner) : inner_(std::move(inner)) {}

  void CommitDocument(RenderFrameHost* frame,
                      const GURL& /*url*/,
                      std::string /*body*/) override {
    // The document's events are posted rather than sent from within the commit, so the commit can
    // finish first. The task takes the host's ids instead of a pointer, because the host may be
    // gone by the time it runs.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](std::pair<int, int> id, GURL inner) {
                         RenderFrameHost* frame =
                             RenderFrameHost::FromID(id.first, id.second);
                         WebContents* contents =
                             WebContents::FromRenderFrameHost(frame);
                         // A host that has gone leads to no contents, and there is nothing left to
                         // report to.
                         if (!contents) {
                           return;
                         }
                         // Only a frame without a parent gets an iframe. Without this check each
                         // sub-frame would be given another one and the loading would not end.
                         if (!frame->GetParent()) {
                           contents->OnDocumentChildFrame(frame, "x", inner);
                         }
                         // The iframe is reported before the main document counts as loaded. In
                         // the other order there would be no sub-frame to wait for, and loading
                         // could stop too early.
                         contents->OnDocumentContentLoaded(frame);
                         contents->OnDocumentLoaded(frame);
                       },
                       frame->GetGlobalId(), inner_));
  }

 private:
  const GURL inner_;
};

TEST_F(FrameTreeTest, LoadingStopsOnlyWhenEveryFrameLoaded) {
  FramingCommitter committer{GURL(FileUrl("inner.html"))};
  // The committer is a local set for the whole process, so it is taken back right after the load.
  // That happens before the first ASSERT, which could leave the test early.
  SetDocumentCommitter(&committer);
  std::vector<std::string> log = Load(FileUrl("a.html"));
  SetDocumentCommitter(nullptr);
  ASSERT_EQ(contents_->GetAllFrameHosts().size(), 2u);
  RenderFrameHost* inner = contents_->GetAllFrameHosts()[1];
  const std::string m = std::to_string(main_frame()->GetFrameTreeNodeId());
  // The main frame is loaded before the sub-frame has even committed, yet "stopped" comes only
  // after the sub-frame's own "loaded" line.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "ready main",
                     "finished " + Describe(main_frame()),
                     "created " + Describe(inner) + " active",
                     "loaded " + m,
                     "ready sub",
                     "finished " + Describe(inner),
                     "loaded " + std::to_string(inner->GetFrameTreeNodeId()),
                     "stopped",
                 }));
}

TEST_F(FrameTreeTest, LinksFollowedInASubFrameNavigateOnlyThatFrame) {
  Load(FileUrl("a.html"));
  contents_->OnDocumentChildFrame(main_frame(), "x",
                                  GURL(FileUrl("inner.html")));
  task_environment_.RunUntilIdle();
  RenderFrameHost* inner = contents_->GetAllFrameHosts()[1];
  // The ids and the node number are saved for the end of the test, when the host behind `inner` no
  // longer exists.
  const std::pair<int, int> inner_id = inner->GetGlobalId();
  const int inner_node = inner->GetFrameTreeNodeId();
  // Follows a link inside the sub-frame. The checks below expect the same host with a new URL,
  // while the main document stays.
  contents_->NavigateFromPage(inner, GURL(FileUrl("b.html")));
  task_environment_.RunUntilIdle();
  EXPECT_EQ(RenderFrameHost::FromID(inner_id.first, inner_id.second), inner);
  EXPECT_EQ(inner->GetLastCommittedURL().spec(), FileUrl("b.html"));
  EXPECT_EQ(contents_->GetLastCommittedURL().spec(), FileUrl("a.html"));
  // The sub-frame's navigation adds no entry, so the count remains at the one from the first load.
  EXPECT_EQ(contents_->GetController()->GetEntryCount(), 1);
  // A frame that left the page cannot be navigated.
  contents_->GetController()->LoadURLWithParams(
      NavigationController::LoadURLParams(GURL(FileUrl("b.html"))));
  task_environment_.RunUntilIdle();
  ASSERT_EQ(RenderFrameHost::FromID(inner_id.first, inner_id.second), nullptr);
  NavigationController::LoadURLParams missing{GURL(FileUrl("a.html"))};
  missing.frame_tree_node_id = inner_node;
  // The node id is no longer in the tree, so the load is refused instead of falling back to the
  // main frame.
  EXPECT_FALSE(contents_->GetController()->LoadURLWithParams(missing));
}

TEST_F(FrameTreeTest, ThemeColoursReportChangesOfTheMainDocument) {
  Load(FileUrl("a.html"));
  observer_->log.clear();
  // These four reports make three changes: from none to the first colour, then to black, then to
  // none. The repeated first colour is not reported again.
  const std::optional<uint32_t> cases[] = {0xFF336699, 0xFF336699, 0xFF000000,
                                           std::nullopt};
  for (const std::optional<uint32_t>& colour : cases) {
    contents_->OnDocumentThemeColor(main_frame(), colour);
  }
  EXPECT_EQ(std::count(observer_->log.begin(), observer_->log.end(), "theme"),
            3);
  // Sets a colour again, since the cases above ended without one and the next load would have
  // nothing to reset.
  contents_->OnDocumentThemeColor(main_frame(), 0xFF123456);
  EXPECT_EQ(contents_->GetThemeColor(), 0xFF123456u);
  // The next document starts without one.
  Load(FileUrl("b.html"));
  EXPECT_EQ(contents_->GetThemeColor(), std::nullopt);
}

}  // namespace
}  // namespace content
