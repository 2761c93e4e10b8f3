/*
 * Drives a web contents wrapper from script and checks which events reach script, in what order
 * and with which arguments. The script global contents holds the wrapper's object, its emit
 * replaced by a recorder that appends to a global events list. Tests load small files from a
 * temporary folder, and a fake committer answers a commit with the renderer's reports in a later
 * task. Run therefore clears the list, runs a script and drains the tasks before the list is read.
 * Setup hands out raw pointers to fixture members, which teardown takes back in order.
 */
#include "src/contents/web_contents_wrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/content/public/common/content_client.h"
#include "platform/gin/converter.h"
#include "src/bridge/emitter_prototype.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/navigation_event_throttle.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// A page with a title and one icon link, as a renderer reports it.
class TitledDocumentCommitter : public content::DocumentCommitter {
 public:
  // The body is searched for a literal title tag and not parsed, so the reported title is "Page"
  // whatever the tag holds. The reports go into a posted task and arrive after this call has
  // returned. Contents and frame are bound as raw pointers and must live until that task has run.
  void CommitDocument(content::RenderFrameHost* frame,
                      const GURL& url,
                      std::string body) override {
    // Without a title tag just the content-loaded and loaded reports follow, which leaves the
    // title to the code under test.
    if (body.find("<title>") == std::string::npos) {
      content::WebContents* contents =
          content::WebContents::FromRenderFrameHost(frame);
      base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE, base::BindOnce(
                         [](content::WebContents* contents,
                            content::RenderFrameHost* frame) {
                           contents->OnDocumentContentLoaded(frame);
                           contents->OnDocumentLoaded(frame);
                         },
                         contents, frame));
      return;
    }
    content::WebContents* contents =
        content::WebContents::FromRenderFrameHost(frame);
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](content::WebContents* contents,
                          content::RenderFrameHost* frame, GURL url) {
                         // This order decides the order of the later events in the first test,
                         // where the title is entry 6 and the icons are entry 8.
                         contents->OnDocumentTitle(frame, u"Page");
                         contents->OnDocumentContentLoaded(frame);
                         // Two links are reported, page.html.ico and page.html.png for page.html,
                         // but the first test expects only the .ico one in the event: the touch
                         // icon is left out.
                         contents->OnDocumentFavicons(
                             frame,
                             {{GURL(url.spec() + ".ico"),
                               content::FaviconURL::IconType::kFavicon},
                              {GURL(url.spec() + ".png"),
                               content::FaviconURL::IconType::kTouchIcon}});
                         contents->OnDocumentLoaded(frame);
                       },
                       contents, frame, url));
  }
};

class WebContentsWrapperTest : public testing::Test {
 protected:
  void SetUp() override {
    // The scripts call once, on and removeAllListeners on the wrapper's object. These come from
    // Node's EventEmitter prototype, so it is stored before the wrapper is made.
    v8::Local<v8::Object> prototype =
        env_.RunScript("require('events').EventEmitter.prototype")
            .As<v8::Object>();
    StoreEmitterPrototype(env_.isolate(), &prototype);
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    page_ = temp_dir_.GetPath().Append("page.html");
    ASSERT_TRUE(base::WriteFile(page_, "<title>Page</title>"));
    untitled_ = temp_dir_.GetPath().Append("untitled.html");
    ASSERT_TRUE(base::WriteFile(untitled_, "<p>no title</p>"));
    // The clients and the committer are passed as pointers to fixture members and are in place
    // before the contents are created.
    content::SetContentClient(&content_client_);
    content_client_.set_browser_for_testing(&browser_client_);
    content::SetDocumentCommitter(&committer_);
    WebContentsWrapper::InstallNavigationEventEmitter();
    contents_ = content::WebContents::Create(
        content::WebContents::CreateParams(nullptr));
    auto [object, wrapper] =
        WebContentsWrapper::GetOrCreateFor(env_.isolate(), contents_.get());
    ASSERT_TRUE(wrapper);
    ASSERT_EQ(WebContentsWrapper::FindFor(contents_.get()), wrapper);
    // The recorder set up below is an own property of this object and not a listener, so it
    // survives the removeAllListeners calls in the tests. It leaves the event object out of an
    // entry, so index 1 is the first argument after it.
    env_.context()
        ->Global()
        ->Set(env_.context(), gin::StringToV8(env_.isolate(), "contents"),
              object)
        .Check();
    // Records every event as [name, ...arguments] and, for navigation
    // events, the event object's own keys.
    env_.RunScript(R"(
      globalThis.events = [];
      const emit = contents.emit;
      contents.emit = function(name, event, ...args) {
        const entry = [name, ...args];
        const keys = Object.keys(event || {}).filter(
            (k) => k !== 'preventDefault' && k !== 'defaultPrevented');
        if (keys.length) entry.push(keys);
        events.push(entry);
        return emit.call(this, name, event, ...args);
      };
    )");
  }

  void TearDown() override {
    // The wrapper goes with its script object, before the contents.
    env_.RunScript("contents = undefined; events = [];");
    // Clearing the global only makes the object unreachable; the collection is what releases it,
    // and the loop then runs whatever tasks are still queued.
    env_.CollectGarbage();
    env_.RunUntilIdle();
    // These setters are static or global, so they would otherwise keep pointing at fixture state
    // after the test.
    NavigationEventThrottle::SetEmitter({});
    content::SetDocumentCommitter(nullptr);
    // The contents are destroyed while the browser client is still installed, and only then is the
    // client taken away.
    contents_.reset();
    content_client_.set_browser_for_testing(nullptr);
    content::SetContentClient(nullptr);
  }

  // Loads finish in posted tasks, so the queue is drained before the events are read. The list
  // stays in the global until the next call, which lets a test query it several times.
  std::string Run(const std::string& script) {
    env_.RunScript("events = [];");
    env_.RunScript(script);
    env_.RunUntilIdle();
    return env_.RunScriptToString("JSON.stringify(events)");
  }

  std::string FileUrl(const base::FilePath& path) const {
    // The path is absolute, so its own leading slash completes the three slashes of a file URL.
    // Nothing is escaped.
    return "file://" + path.value();
  }

  // Declared first, so it is built before the other members and destroyed after them.
  test::NodeTestEnvironment env_;
  base::ScopedTempDir temp_dir_;
  base::FilePath page_;
  base::FilePath untitled_;
  content::ContentClient content_client_;
  AppBrowserClient browser_client_;
  TitledDocumentCommitter committer_;
  std::unique_ptr<content::WebContents> contents_;
};

TEST_F(WebContentsWrapperTest, LoadingEventsInTheEnginesOrder) {
  Run("contents.loadPage('" + FileUrl(page_) + "', {})");
  // Each number is the length of an event name: did-start-loading gives the leading 17,
  // did-stop-loading the closing 16. Entries 4 and 6 are both 18 long, so the check of entry 6
  // below is what shows which one is the title event.
  std::string lengths =
      env_.RunScriptToString("events.map((e) => e[0].length).join(',')");
  EXPECT_EQ(lengths, "17,20,27,26,18,12,18,9,20,21,15,16");
  // A navigation event: five arguments, then its seven keys in order.
  EXPECT_EQ(env_.RunScriptToString("JSON.stringify(events[1].slice(1, 4))"),
            "[\"" + FileUrl(page_) + "\",false,true]");
  // Index 0 is the name and 1 to 5 are the arguments, so the key list added by the recorder is at
  // index 6.
  EXPECT_EQ(
      env_.RunScriptToString("events[1][6].map((k) => k.length).join(',')"),
      "3,14,11,9,9,5,9");
  // The flag is true for a title the page set itself; the untitled page in the next test gives
  // false.
  EXPECT_EQ(env_.RunScriptToString("JSON.stringify(events[6].slice(1))"),
            "[\"Page\",true]");
  EXPECT_EQ(env_.RunScriptToString("JSON.stringify(events[8].slice(1))"),
            "[[\"" + FileUrl(page_) + ".ico\"]]");
  EXPECT_EQ(env_.RunScriptToString("contents.getTitle()"), "Page");
}

TEST_F(WebContentsWrapperTest, FragmentsUntitledPagesAndFailures) {
  Run("contents.loadPage('" + FileUrl(untitled_) + "', {})");
  // With no title reported, the file name stands in as the title and the flag is false.
  EXPECT_EQ(env_.RunScriptToString("JSON.stringify(events.find((e) => e[0] === "
                                   "'page-title-updated').slice(1))"),
            "[\"untitled.html\",false]");

  // This depends on the load above: the same document is already showing, so the fragment gives
  // did-navigate-in-page and no did-navigate, title or load-finished events.
  Run("contents.loadPage('" + FileUrl(untitled_) + "#part', {})");
  EXPECT_EQ(env_.RunScriptToString("events.map((e) => e[0]).join(',')"),
            "did-start-loading,did-start-navigation,navigation-entry-"
            "committed,did-navigate-in-page,did-stop-loading");

  // The listener stays on process after this call, so the later load overwrites the same global
  // with its own warning.
  Run("process.on('warning', (w) => { globalThis.warning = w.name + ': ' + "
      "w.message; });"
      "contents.loadPage('" +
      FileUrl(page_) + ".missing', {})");
  // A missing file reports two failures, the provisional one first, with the same code and text.
  EXPECT_EQ(env_.RunScriptToString(
                "events.filter((e) => e[0].startsWith('did-fail'))"
                ".map((e) => e[0] + ' ' + e[1] + ' ' + e[2]).join(',')"),
            "did-fail-provisional-load -6 ERR_FILE_NOT_FOUND,did-fail-load -6 "
            "ERR_FILE_NOT_FOUND");
  EXPECT_EQ(env_.RunScriptToString("globalThis.warning"),
            "NetError: Failed to load URL: " + FileUrl(page_) +
                ".missing with error: ERR_FILE_NOT_FOUND");
  // The warning drops user information (a file URL has none).
  Run("contents.loadPage('http://u:p@127.0.0.1:1/x.html', {})");
  EXPECT_EQ(
      env_.RunScriptToString("globalThis.warning"),
      "NetError: Failed to load URL: http://127.0.0.1:1/x.html with error: "
      "ERR_FAILED");
}

TEST_F(WebContentsWrapperTest, RefusedLoads) {
  struct Case {
    const char* name;
    std::string script;
    std::string failure;  // The load-failure event's first four arguments.
  } cases[] = {
      {"longest URL",
       "contents.loadPage('data:text/html,' + 'x'.repeat(2097152 - 15), {})",
       ""},
      {"one character more",
       "contents.loadPage('data:text/html,' + 'x'.repeat(2097152 - 14), {})",
       "[-300,\"ERR_INVALID_URL\",true]"},
      {"invalid URL", "contents.loadPage('no scheme', {})",
       "[-300,\"ERR_INVALID_URL\",\"no scheme\",true]"},
  };
  // The prefix "data:text/html," has 15 characters, so 2097152 - 15 more make exactly 2097152,
  // which still loads. With 2097152 - 14 the URL has 2097153 and is refused.
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    Run(test_case.script);
    // An entry whose URL is over 100 characters is cut to code, text and the main-frame flag,
    // which keeps two million characters out of the comparison.
    std::string failures = env_.RunScriptToString(
        "JSON.stringify(events.filter((e) => e[0] === 'did-fail-load')"
        ".map((e) => e.length > 4 && e[3].length > 100 ? [e[1], e[2], e[4]] "
        ": e.slice(1)))");
    EXPECT_EQ(failures,
              test_case.failure.empty() ? "[]" : "[" + test_case.failure + "]");
    // A refused URL fails before any navigation starts, so did-start-navigation must be absent
    // exactly when a failure is expected.
    const bool navigated = env_.RunScriptToString(
                               "events.some((e) => e[0] === "
                               "'did-start-navigation')") == "true";
    EXPECT_EQ(navigated, test_case.failure.empty());
  }
}

TEST_F(WebContentsWrapperTest, LoadsFromListeners) {
  struct Case {
    const char* event;
    bool refused;
  } cases[] = {
      {"did-start-navigation", true},
      {"did-redirect-navigation", true},
      {"navigation-ready-for-commit", true},
      {"did-navigate", false},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.event);
    // Listeners left by the previous case are removed first, among them the redirect one that
    // never fired. The new one uses once because the nested load emits events too and would
    // otherwise start yet another load.
    std::string script =
        "contents.removeAllListeners();"
        "contents.once('" +
        std::string(test_case.event) +
        "', () => contents.loadPage('data:text/html,x', {}));"
        "contents.loadPage('" +
        FileUrl(page_) + "', {})";
    Run(script);
    // Code -2 marks the nested load as refused. A listener on did-navigate runs after the commit,
    // and there the nested load is accepted.
    std::string refused = env_.RunScriptToString(
        "events.some((e) => e[0] === 'did-fail-load' && e[1] === -2)");
    // No redirects in file loads: that listener never runs.
    EXPECT_EQ(refused == "true",
              test_case.refused &&
                  std::string(test_case.event) != "did-redirect-navigation");
  }
}

TEST_F(WebContentsWrapperTest, ReferrersAndTheUserAgent) {
  // The observer reads the referrer from the navigation itself, as no script event checked here
  // carries it. It is a local and so goes before TearDown destroys the contents.
  struct ReferrerObserver : content::WebContentsObserver {
    explicit ReferrerObserver(content::WebContents* contents)
        : content::WebContentsObserver(contents) {}
    void DidStartNavigation(content::NavigationHandle* navigation) override {
      referrer = navigation->GetReferrer().url.spec();
    }
    // A start value that no case expects, so a load that never starts cannot pass as an empty
    // referrer.
    std::string referrer = "unset";
  } observer(contents_.get());
  const char* cases[][2] = {
      {"'https://u:p@h/p#f'", "https://h/p"},
      {"'ftp://h/'", ""},
  };
  // The referrers carry their own script quotes because they are pasted into the script as they
  // are. The https one loses its user information and fragment; the ftp one is dropped whole.
  for (const auto& [referrer, sent] : cases) {
    SCOPED_TRACE(referrer);
    Run(std::string("contents.loadPage('") + FileUrl(page_) +
        "', {httpReferrer: " + referrer + "})");
    EXPECT_EQ(observer.referrer, sent);
  }
  // Refused with -2, the user agent still changes.
  Run("contents.once('did-start-navigation', () => contents.loadPage("
      "'data:text/html,x', {userAgent: 'Agent/1'}));"
      "contents.loadPage('" +
      FileUrl(page_) + "', {})");
  EXPECT_EQ(contents_->GetUserAgentOverride(), "Agent/1");
}

TEST_F(WebContentsWrapperTest, PageLinksCanBeVetoed) {
  // The linking page is a file: only files may link to files.
  Run("contents.loadPage('" + FileUrl(page_) + "', {})");
  struct Case {
    const char* prevent;
    std::string events;
    bool navigated;
  } cases[] = {
      {"", "will-frame-navigate,will-navigate", true},
      {"will-frame-navigate", "will-frame-navigate", false},
      {"will-navigate", "will-frame-navigate,will-navigate", false},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.prevent);
    // The empty name registers a listener for an event that is not emitted, so the first case runs
    // without a veto.
    env_.RunScript(std::string("contents.removeAllListeners();"
                               "contents.on('") +
                   test_case.prevent + "', (e) => e.preventDefault());");
    // Run is not used here because the navigation starts from C++, between clearing the list and
    // draining the tasks. A veto of will-frame-navigate also keeps will-navigate from being sent.
    env_.RunScript("events = [];");
    contents_->NavigateFromPage(contents_->GetPrimaryMainFrame(),
                                GURL(FileUrl(page_)));
    env_.RunUntilIdle();
    EXPECT_EQ(env_.RunScriptToString(
                  "events.map((e) => e[0]).filter((n) => n.startsWith("
                  "'will-')).join(',')"),
              test_case.events);
    EXPECT_EQ(env_.RunScriptToString(
                  "events.some((e) => e[0] === 'did-navigate')") == "true",
              test_case.navigated);
  }
}

TEST_F(WebContentsWrapperTest, MethodsNeedTheirArguments) {
  // The script's value is that of its last expression, so a call that does not throw yields 'no
  // error' and fails the comparison.
  EXPECT_EQ(env_.RunScriptToString(
                "try { contents.loadPage(); 'no error' } catch (e) { e.name }"),
            "TypeError");
  EXPECT_EQ(env_.RunScriptToString("contents.isLoading()"), "false");
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

TEST_F(WebContentsWrapperTest, DraggableAreasFromThePage) {
  WebContentsWrapper* wrapper = WebContentsWrapper::FindFor(contents_.get());
  ASSERT_TRUE(wrapper);
  EXPECT_EQ(wrapper->GetDragRegion(), nullptr);
  // The second area is 10 by 10 at (10, 10) and not draggable, so it cuts a hole from 10 to 20 in
  // the first: (15, 15) falls inside it, (5, 5) does not.
  contents_->OnDraggableRegions(
      contents_->GetPrimaryMainFrame(),
      {{0, 0, 100, 100, true}, {10, 10, 10, 10, false}});
  ASSERT_TRUE(wrapper->GetDragRegion());
  EXPECT_TRUE(wrapper->GetDragRegion()->contains(5, 5));
  EXPECT_FALSE(wrapper->GetDragRegion()->contains(15, 15));
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

TEST_F(WebContentsWrapperTest, AbortedMediaDocumentsAreNoFailure) {
  WebContentsWrapper* wrapper = WebContentsWrapper::FindFor(contents_.get());
  ASSERT_TRUE(wrapper);
  const base::FilePath video = temp_dir_.GetPath().Append("clip.mp4");
  ASSERT_TRUE(base::WriteFile(video, "not really a video"));
  struct Case {
    const char* name;
    base::FilePath page;
    int error;
    bool reported;
  } cases[] = {
      {"a media document's abort", video, -3, false},
      {"a media document's other failure", video, -6, true},
      {"a page's abort", page_, -3, true},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    Run("contents.loadPage('" + FileUrl(test_case.page) + "', {})");
    // Clears the events of the load itself, so that only the failure passed in by hand below is
    // counted.
    Run("");
    // Both conditions are needed to stay silent: error -3 and a media document showing. The other
    // two rows each change one of them.
    wrapper->DidFailLoad(contents_->GetPrimaryMainFrame(),
                         GURL(FileUrl(test_case.page)), test_case.error);
    EXPECT_EQ(env_.RunScriptToString("JSON.stringify(events.filter((e) => "
                                     "e[0] === 'did-fail-load')"
                                     ".map((e) => e[1]))"),
              test_case.reported ? "[" + std::to_string(test_case.error) + "]"
                                 : std::string("[]"));
  }
  // The last case loaded the HTML page, so its type has replaced the video's.
  EXPECT_EQ(contents_->GetContentsMimeType(), "text/html");
}

}  // namespace
}  // namespace vireo
