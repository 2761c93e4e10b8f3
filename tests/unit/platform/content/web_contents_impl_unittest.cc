/*
 * Drives a WebContents through whole navigations and compares the notices that an observer writes
 * down, in order, with the sequence expected. The fixture installs the content and browser clients
 * before it creates the contents, then Load starts one navigation, runs the posted tasks until
 * idle and hands back the log. A test that needs a document installs a committer, which plays the
 * renderer and posts title, icon and load reports back to the contents. Flags on the browser
 * client decide which throttles the next navigation gets. The HTTP test builds its own context and
 * contents, and keeps running the loop until its loopback servers have answered.
 */
#include "platform/content/browser/web_contents_impl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/navigation_throttle.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/content/public/common/content_client.h"
#include "tests/support/loopback_http_server.h"

namespace content {
namespace {

// Writes each notice as one line: its name and what it carried.
class RecordingObserver : public WebContentsObserver {
 public:
  // The handle already carries the redirect's target here, so a hop from /one to /two is logged
  // with /two.
  void DidRedirectNavigation(NavigationHandle* navigation) override {
    log.push_back("DidRedirectNavigation " + navigation->GetURL().spec());
  }

 public:
  explicit RecordingObserver(WebContents* contents)
      : WebContentsObserver(contents) {}

  void DidStartLoading() override { log.push_back("DidStartLoading"); }
  void DidStopLoading() override { log.push_back("DidStopLoading"); }
  // The suffix appears just for navigations that a page began; those started through the
  // controller log the bare name.
  void DidStartNavigation(NavigationHandle* navigation) override {
    log.push_back(std::string("DidStartNavigation") +
                  (navigation->IsRendererInitiated() ? " page" : ""));
  }
  void ReadyToCommitNavigation(NavigationHandle* /*navigation*/) override {
    log.push_back("ReadyToCommitNavigation");
  }
  // Joins the outcome, any flags and the net error code with single spaces. A missing file gives
  // "DidFinishNavigation committed error -6", and a fragment change gives "DidFinishNavigation
  // committed same-document 0".
  void DidFinishNavigation(NavigationHandle* navigation) override {
    log.push_back(
        "DidFinishNavigation " +
        std::string(navigation->HasCommitted() ? "committed" : "uncommitted") +
        (navigation->IsErrorPage() ? " error" : "") +
        (navigation->IsSameDocument() ? " same-document" : "") + " " +
        std::to_string(navigation->GetNetErrorCode()));
  }
  void NavigationEntryCommitted(const LoadCommittedDetails& details) override {
    log.push_back("NavigationEntryCommitted " + details.entry->GetURL().spec());
  }
  // Narrows the title one character at a time, which loses nothing for the ASCII titles used in
  // these tests. The quotes make an empty title visible as ''.
  void TitleWasSet(NavigationEntry* entry) override {
    log.push_back(
        "TitleWasSet '" +
        std::string(entry->GetTitle().begin(), entry->GetTitle().end()) + "'");
  }
  void DOMContentLoaded(RenderFrameHost* /*frame*/) override {
    log.push_back("DOMContentLoaded");
  }
  // Logs how many icons came, not their addresses; the committer below sends one, hence
  // "DidUpdateFaviconUrl 1".
  void DidUpdateFaviconUrl(RenderFrameHost* /*frame*/,
                           const std::vector<FaviconURL>& icons) override {
    log.push_back("DidUpdateFaviconUrl " + std::to_string(icons.size()));
  }
  void DidFinishLoad(RenderFrameHost* /*frame*/, const GURL& url) override {
    log.push_back("DidFinishLoad " + url.spec());
  }

  // Grows until a test clears it, so a test that loads twice must clear it between the loads to
  // compare the second alone.
  std::vector<std::string> log;
};

// A document with a title and one icon link, as a renderer reports it.
class TitledDocumentCommitter : public DocumentCommitter {
 public:
  // Stores the body at once but posts the reports as a task, so they arrive after the call that
  // commits has returned. That is why the title comes after DidFinishNavigation in the expected
  // log.
  void CommitDocument(RenderFrameHost* frame,
                      const GURL& url,
                      std::string body) override {
    bodies.push_back(body);
    WebContents* contents = WebContents::FromRenderFrameHost(frame);
    auto runner = base::SequencedTaskRunner::GetCurrentDefault();
    // The task holds bare pointers to the contents and the frame, so both must live until it runs.
    // The tests that install this committer run the loop until loading ends before they drop the
    // contents.
    runner->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](WebContents* contents, RenderFrameHost* frame, GURL url) {
              // The order of these four reports is the order of the notices that the file load
              // test expects, so moving one changes that log.
              contents->OnDocumentTitle(frame, u"T");
              contents->OnDocumentContentLoaded(frame);
              contents->OnDocumentFavicons(frame,
                                           {{GURL(url.spec() + ".ico"),
                                             FaviconURL::IconType::kFavicon}});
              contents->OnDocumentLoaded(frame);
            },
            contents, frame, url));
  }

  // One entry for each committed document, in order; an empty list shows that no navigation got as
  // far as a document.
  std::vector<std::string> bodies;
};

// A context in memory whose storage partition loads over the network.
class InMemoryBrowserContext : public BrowserContext {
 public:
  explicit InMemoryBrowserContext(base::FilePath path)
      : path_(std::move(path)) {}
  // The teardown runs here rather than in the base destructor because GetPath and IsOffTheRecord
  // still reach this class's overrides while this body runs. Keyed services go before the storage
  // partitions, so a service that uses a partition still finds it.
  ~InMemoryBrowserContext() override {
    NotifyWillBeDestroyed();
    DestroyKeyedServices();
    ShutdownStoragePartitions();
  }
  base::FilePath GetPath() override { return path_; }
  bool IsOffTheRecord() override { return true; }

 private:
  const base::FilePath path_;
};

// Records every redirect the checks are asked about.
class RedirectThrottle : public NavigationThrottle {
 public:
  RedirectThrottle(NavigationHandle* navigation,
                   std::vector<std::string>* log,
                   bool cancel)
      : NavigationThrottle(navigation), log_(log), cancel_(cancel) {}
  // Asked once per hop, with the handle already at the new address. With cancel_ set the chain
  // ends at the first hop, so the log then holds a single line.
  ThrottleCheckResult WillRedirectRequest() override {
    log_->push_back("WillRedirectRequest " +
                    navigation_handle()->GetURL().spec());
    return cancel_ ? CANCEL : PROCEED;
  }
  const char* GetNameForLogging() override { return "RedirectThrottle"; }

 private:
  // Borrowed from the test, which must keep the vector alive for as long as this throttle can be
  // asked.
  std::vector<std::string>* const log_;
  const bool cancel_;
};

// Refuses before any request is made, so the navigation ends uncommitted with net error -3 and
// without a ReadyToCommitNavigation notice.
class CancellingThrottle : public NavigationThrottle {
 public:
  using NavigationThrottle::NavigationThrottle;
  ThrottleCheckResult WillStartRequest() override { return CANCEL; }
  const char* GetNameForLogging() override { return "CancellingThrottle"; }
};

// Builds fresh throttles for each navigation from the flags as they stand at that moment, so a
// test sets them before the loop runs the load. With the defaults the list is empty and nothing is
// checked.
class ThrottlingBrowserClient : public ContentBrowserClient {
 public:
  std::vector<std::unique_ptr<NavigationThrottle>> CreateThrottlesForNavigation(
      NavigationHandle* navigation) override {
    std::vector<std::unique_ptr<NavigationThrottle>> throttles;
    if (cancel) {
      throttles.push_back(std::make_unique<CancellingThrottle>(navigation));
    }
    // The pointer is also the switch: null means that no redirect throttle is added.
    if (redirect_log) {
      throttles.push_back(std::make_unique<RedirectThrottle>(
          navigation, redirect_log, cancel_redirects));
    }
    return throttles;
  }

  bool cancel = false;
  std::vector<std::string>* redirect_log = nullptr;
  // Has an effect only while redirect_log is set, since it is handed to that throttle.
  bool cancel_redirects = false;
};

// Keeps the flag in an object that outlives the contents, so a test can read it after the contents
// are gone.
class DestroyedObserver : public WebContentsObserver {
 public:
  explicit DestroyedObserver(WebContents* contents)
      : WebContentsObserver(contents) {}
  void WebContentsDestroyed() override { destroyed = true; }
  bool destroyed = false;
};

class WebContentsImplTest : public testing::Test {
 protected:
  // The clients go in before the contents are created, so that the first navigation already finds
  // them.
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    page_ = temp_dir_.GetPath().Append("page.html");
    ASSERT_TRUE(base::WriteFile(page_, "<title>T</title>"));
    SetContentClient(&content_client_);
    content_client_.set_browser_for_testing(&browser_client_);
    // This contents has no browser context. The tests that use it load file, data and
    // unknown-scheme addresses; the HTTP test makes a contents with a context instead.
    contents_ = WebContents::Create(WebContents::CreateParams(nullptr));
    observer_ = std::make_unique<RecordingObserver>(contents_.get());
  }

  // Committers live on the stack of the test body, which has ended by now, so that pointer is
  // cleared first. The observer goes before the contents it watches, and the clients go last
  // because the contents may need them while closing.
  void TearDown() override {
    SetDocumentCommitter(nullptr);
    observer_.reset();
    contents_.reset();
    content_client_.set_browser_for_testing(nullptr);
    SetContentClient(nullptr);
  }

  // Returns the notices of this one load. It suits loads that finish once the posted tasks have
  // run; a load that waits for a server needs a loop around RunUntilIdle, as in the HTTP test.
  std::vector<std::string> Load(const std::string& url) {
    observer_->log.clear();
    contents_->GetController()->LoadURLWithParams(
        NavigationController::LoadURLParams(GURL(url)));
    // Nothing happens inside the call that asked.
    EXPECT_TRUE(observer_->log.empty());
    task_environment_.RunUntilIdle();
    return observer_->log;
  }

  std::string PageUrl() const { return "file://" + page_.value(); }

  // Declared first so that it exists before, and is destroyed after, the members that post tasks
  // to it.
  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir temp_dir_;
  base::FilePath page_;
  ContentClient content_client_;
  ThrottlingBrowserClient browser_client_;
  std::unique_ptr<WebContents> contents_;
  std::unique_ptr<RecordingObserver> observer_;
};

// The loading notices bracket everything else, and the entry is committed before the navigation
// reports its finish. What the document itself reports follows after that.
TEST_F(WebContentsImplTest, MainFrameLoadOfAFileInTheEnginesOrder) {
  TitledDocumentCommitter committer;
  SetDocumentCommitter(&committer);
  EXPECT_EQ(Load(PageUrl()), (std::vector<std::string>{
                                 "DidStartLoading",
                                 "DidStartNavigation",
                                 "ReadyToCommitNavigation",
                                 "NavigationEntryCommitted " + PageUrl(),
                                 "DidFinishNavigation committed 0",
                                 "TitleWasSet 'T'",
                                 "DOMContentLoaded",
                                 "DidUpdateFaviconUrl 1",
                                 "DidFinishLoad " + PageUrl(),
                                 "DidStopLoading",
                             }));
  EXPECT_EQ(committer.bodies, (std::vector<std::string>{"<title>T</title>"}));
  EXPECT_EQ(contents_->GetTitle(), u"T");
  EXPECT_FALSE(contents_->IsLoading());
}

// A cancelled navigation commits nothing, so it has no entry and no ReadyToCommitNavigation. A
// missing file and an unknown scheme do commit, as error pages with an entry for the address asked
// for, but bring no document notices.
TEST_F(WebContentsImplTest, NavigationsThatEndEarly) {
  struct Case {
    const char* name;
    std::string url;
    bool cancel;
    std::vector<std::string> log;
  } cases[] = {
      {"cancelled by a check",
       PageUrl(),
       true,
       {"DidStartLoading", "DidStartNavigation",
        "DidFinishNavigation uncommitted -3", "DidStopLoading"}},
      {"missing file",
       PageUrl() + ".missing",
       false,
       {"DidStartLoading", "DidStartNavigation", "ReadyToCommitNavigation",
        "NavigationEntryCommitted " + PageUrl() + ".missing",
        "DidFinishNavigation committed error -6", "DidStopLoading"}},
      {"unknown scheme",
       "gopher://h/",
       false,
       {"DidStartLoading", "DidStartNavigation", "ReadyToCommitNavigation",
        "NavigationEntryCommitted gopher://h/",
        "DidFinishNavigation committed error -302", "DidStopLoading"}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // Set for every case because the client is shared; otherwise the first case's cancel would
    // also stop the later ones.
    browser_client_.cancel = test_case.cancel;
    EXPECT_EQ(Load(test_case.url), test_case.log);
  }
}

TEST_F(WebContentsImplTest, DocumentsWithoutTitleAndFragmentChanges) {
  // Without a renderer the document reports no title of its own.
  std::vector<std::string> log = Load(PageUrl());
  // Guards the index below. Five notices, from DidStartLoading to DidFinishNavigation, come before
  // the title at index 5.
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[5], "TitleWasSet ''");
  // An untitled file is named by its file, as the title event names it.
  EXPECT_EQ(contents_->GetTitle(), u"page.html");
  // Adding a fragment to the loaded address stays in the same document, so ReadyToCommitNavigation
  // is absent.
  EXPECT_EQ(
      Load(PageUrl() + "#part"),
      (std::vector<std::string>{
          "DidStartLoading", "DidStartNavigation",
          "NavigationEntryCommitted " + PageUrl() + "#part",
          "DidFinishNavigation committed same-document 0", "DidStopLoading"}));
  // The fragment change still adds an entry of its own, next to that of the first load.
  EXPECT_EQ(contents_->GetController()->GetEntryCount(), 2);
}

// Covers the percent-encoded and the base64 form. Bodies are compared after all three loads, so
// the list also shows which of them committed nothing.
TEST_F(WebContentsImplTest, DataUrlsLoadTheirBytes) {
  TitledDocumentCommitter committer;
  SetDocumentCommitter(&committer);
  Load("data:text/html,%3Cp%3Ehi");
  Load("data:text/html;base64,PGI+aGk8L2I+");
  // Seven base64 characters without padding do not fill groups of four. No third body is expected,
  // so this load must end without a document.
  Load("data:text/html;base64,PGI+aGk");
  EXPECT_EQ(committer.bodies, (std::vector<std::string>{"<p>hi", "<b>hi</b>"}));
}

TEST_F(WebContentsImplTest, PageNavigationsAndStop) {
  Load(PageUrl());
  observer_->log.clear();
  // A page navigation needs a frame to come from, hence the load before it.
  contents_->NavigateFromPage(contents_->GetPrimaryMainFrame(),
                              GURL(PageUrl() + "?next"));
  // Stops before the loop has run the start. The contents thus reports just the aborted finish,
  // with no DidStartLoading or DidStartNavigation before it.
  contents_->Stop();
  task_environment_.RunUntilIdle();
  EXPECT_EQ(observer_->log,
            (std::vector<std::string>{"DidFinishNavigation uncommitted -3"}));

  observer_->log.clear();
  // The same request left to run: index 0 is DidStartLoading, and index 1 shows that the page is
  // named as the initiator.
  contents_->NavigateFromPage(contents_->GetPrimaryMainFrame(),
                              GURL(PageUrl() + "?next"));
  task_environment_.RunUntilIdle();
  ASSERT_GE(observer_->log.size(), 2u);
  EXPECT_EQ(observer_->log[1], "DidStartNavigation page");
}

// The contents goes while a load is still queued. Running the loop afterwards proves that the
// queued work does not reach a dead contents, and the empty log that no navigation notice was sent
// on the way out.
TEST_F(WebContentsImplTest, ObserversLeaveWhenTheContentsGoes) {
  DestroyedObserver destroyed_observer(contents_.get());
  contents_->GetController()->LoadURLWithParams(
      NavigationController::LoadURLParams(GURL(PageUrl())));
  contents_.reset();
  task_environment_.RunUntilIdle();
  EXPECT_TRUE(destroyed_observer.destroyed);
  EXPECT_EQ(destroyed_observer.web_contents(), nullptr);
  EXPECT_TRUE(observer_->log.empty());
}

// The chain is /one on first (301), /two on second (302), /end on target (200). The servers are
// built from the end backwards because each Location header needs the address of the next server.
TEST_F(WebContentsImplTest, HttpLoadsFollowRedirectsThroughTheChecks) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    // The length matches the body: 7 characters for the opening tag, 1 for the text and 8 for the
    // closing tag make 16.
    vireo::test::LoopbackHttpServer target(
        "HTTP/1.1 200 Fine\r\nContent-Length: 16\r\n\r\n<title>T</title>");
    vireo::test::LoopbackHttpServer second(
        "HTTP/1.1 302 Found\r\nLocation: " + target.Url("/end") +
        "\r\nContent-Length: 0\r\n\r\n");
    std::unique_ptr<vireo::test::LoopbackHttpServer> first =
        std::make_unique<vireo::test::LoopbackHttpServer>(
            "HTTP/1.1 301 Moved\r\nLocation: " + second.Url("/two") +
            "\r\nContent-Length: 0\r\n\r\n");
    // Declared before the contents that use it, so it is destroyed after them in each round.
    InMemoryBrowserContext context(temp_dir_.GetPath());
    std::unique_ptr<WebContents> contents =
        WebContents::Create(WebContents::CreateParams(&context));
    RecordingObserver observer(contents.get());
    std::vector<std::string> checks;
    browser_client_.redirect_log = &checks;
    browser_client_.cancel_redirects = cancel;
    TitledDocumentCommitter committer;
    SetDocumentCommitter(&committer);
    // Copies the status while the notice runs, since the handle belongs to the navigation and is
    // not kept beyond it.
    struct StatusObserver : WebContentsObserver {
      explicit StatusObserver(WebContents* contents)
          : WebContentsObserver(contents) {}
      void DidFinishNavigation(NavigationHandle* navigation) override {
        status = std::to_string(navigation->GetResponseCode()) + " " +
                 navigation->GetResponseStatusText();
      }
      std::string status;
    } status(contents.get());
    contents->GetController()->LoadURLWithParams(
        NavigationController::LoadURLParams(GURL(first->Url("/one"))));
    // Each server answers one request; wait for what the chain reaches.
    while (contents->IsLoading() || observer.log.empty()) {
      task_environment_.RunUntilIdle();
    }
    // Cleared before the drain load below, which must pass its redirect unchecked, and before the
    // vector goes out of scope.
    browser_client_.redirect_log = nullptr;
    browser_client_.cancel_redirects = false;
    if (cancel) {
      // The cancel comes at the first hop, so the second is never put to the checks and target
      // gets no request.
      EXPECT_EQ(checks, (std::vector<std::string>{"WillRedirectRequest " +
                                                  second.Url("/two")}));
      EXPECT_EQ(observer.log.back(), "DidStopLoading");
      EXPECT_TRUE(committer.bodies.empty());
      // The servers not reached still wait for their one request.
      std::unique_ptr<WebContents> drain =
          WebContents::Create(WebContents::CreateParams(&context));
      RecordingObserver drain_observer(drain.get());
      // One load serves both waiting servers: second answers /two with its redirect, and following
      // that reaches target at /end.
      drain->GetController()->LoadURLWithParams(
          NavigationController::LoadURLParams(GURL(second.Url("/two"))));
      while (drain->IsLoading() || drain_observer.log.empty()) {
        task_environment_.RunUntilIdle();
      }
      continue;
    }
    EXPECT_EQ(checks, (std::vector<std::string>{
                          "WillRedirectRequest " + second.Url("/two"),
                          "WillRedirectRequest " + target.Url("/end")}));
    EXPECT_EQ(std::count(observer.log.begin(), observer.log.end(),
                         "DidRedirectNavigation " + second.Url("/two")),
              1);
    EXPECT_EQ(committer.bodies, (std::vector<std::string>{"<title>T</title>"}));
    // The text is the server's own reason phrase, not the usual one for 200, so it must have been
    // read from the response.
    EXPECT_EQ(status.status, "200 Fine");
    // The contents ends at the last address of the chain, not at the one asked for.
    EXPECT_EQ(contents->GetLastCommittedURL().spec(), target.Url("/end"));
  }
}

}  // namespace
}  // namespace content
