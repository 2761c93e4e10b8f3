#include "src/extensions/api/tabs_api.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/host_zoom_map.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/content/public/common/content_client.h"
#include "platform/extensions/browser/extension_function_dispatcher.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/permissions/permissions_data.h"
#include "platform/extensions/common/permissions/permissions_registry.h"
#include "platform/extensions/url_pattern.h"
#include "platform/gin/converter.h"
#include "src/bridge/emitter_prototype.h"
#include "src/browser/app_browser_client.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/devtools/zoom_controller.h"
#include "src/extensions/api/generated_api.h"
#include "src/extensions/api/injection_functions.h"
#include "src/extensions/api/injection_target.h"
#include "src/extensions/api/tabs_inject_code.h"
#include "src/extensions/app_extensions_client.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

using extensions::ExtensionFunctionDispatcher;

// A session with an empty path that reports itself as off the record. The fixture makes two of
// them, since the functions tell tabs apart by the session they belong to.
class BareContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsOffTheRecord() override { return true; }
};

// Every page commits titled "Tab"; one with an iframe gets a child frame
// loading `child_url`.
class TitledCommitter : public content::DocumentCommitter {
 public:
  // Looks for an iframe by plain text search in the body, then posts the document's events instead
  // of sending them from inside the commit, so they arrive after this call has returned. The task
  // holds raw pointers to the contents and the frame, so both must live until the loop has run.
  void CommitDocument(content::RenderFrameHost* frame,
                      const GURL&,
                      std::string body) override {
    content::WebContents* contents =
        content::WebContents::FromRenderFrameHost(frame);
    std::optional<GURL> child;
    if (body.find("<iframe") != std::string::npos) {
      child = child_url;
    }
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](content::WebContents* contents, content::RenderFrameHost* frame,
               std::optional<GURL> child) {
              // The child frame is reported before the document counts as loaded, so by the time
              // the load has finished the frame tree already holds both frames.
              if (child) {
                contents->OnDocumentChildFrame(frame, "child", *child);
              }
              contents->OnDocumentTitle(frame, u"Tab");
              contents->OnDocumentContentLoaded(frame);
              contents->OnDocumentLoaded(frame);
            },
            contents, frame, child));
  }

  // Copied when a document with an iframe commits, so a test must set it before the loop runs the
  // load of the framed page.
  GURL child_url;
};

// Holds the whole environment for one test: script engine, global clients, temporary pages and
// three loaded tabs. Tabs 0 and 1 belong to the session that makes the calls, tab 2 to the other
// one. Each test starts with the tabs showing page.html, titled "Tab" and not muted.
class TabsApiTest : public testing::Test {
 protected:
  void SetUp() override {
    v8::Local<v8::Object> prototype =
        env_.RunScript("require('events').EventEmitter.prototype")
            .As<v8::Object>();
    // Comes before the wrappers are created further down, so the emitter prototype is in place
    // when their script objects are made.
    StoreEmitterPrototype(env_.isolate(), &prototype);
    extensions::ExtensionsClient::Set(&extensions_client_);
    extensions::PermissionsRegistry::ResetForTesting();
    content::SetContentClient(&content_client_);
    content_client_.set_browser_for_testing(&browser_client_);
    // Must be set before the first load, because it is what turns a load into a committed document
    // with a title.
    content::SetDocumentCommitter(&committer_);
    // Fills the registry that Call looks functions up in by name; without these two calls the
    // lookups would find nothing.
    RegisterTabsFunctions();
    RegisterInjectionFunctions();
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    base::FilePath page = temp_dir_.GetPath().Append("page.html");
    ASSERT_TRUE(base::WriteFile(page, "<p>tab</p>"));
    page_ = "file://" + page.value();
    base::FilePath framed = temp_dir_.GetPath().Append("framed.html");
    ASSERT_TRUE(base::WriteFile(framed, "<iframe></iframe>"));
    framed_ = "file://" + framed.value();
    // This array holds on to the script objects of the wrappers, so a garbage collection in the
    // middle of a test cannot take away a tab that the test still names by id.
    env_.RunScript("globalThis.tabs = [];");
    // Two tabs of this session, one of another.
    for (content::BrowserContext* context : {&mine_, &mine_, &other_}) {
      contents_.push_back(content::WebContents::Create(
          content::WebContents::CreateParams(context)));
      auto [object, wrapper] = WebContentsWrapper::GetOrCreateFor(
          env_.isolate(), contents_.back().get());
      ASSERT_TRUE(wrapper);
      ids_.push_back(wrapper->id());
      v8::Local<v8::Value> tabs = env_.RunScript("tabs");
      tabs.As<v8::Array>()
          ->Set(env_.context(), tabs.As<v8::Array>()->Length(), object)
          .Check();
      // The inner parentheses are needed: without them the line would declare a function named
      // load that takes a GURL, not a variable.
      content::NavigationController::LoadURLParams load((GURL(page_)));
      contents_.back()->GetController()->LoadURLWithParams(load);
    }
    // The loads were only started so far. Running until idle lets the three tabs commit and
    // receive their title, which the tests count on.
    env_.RunUntilIdle();
  }

  // Goes roughly backwards through SetUp. The script references are dropped and collected first,
  // while the contents still exist, and pending tasks run before the contents are destroyed, as
  // those tasks may hold raw pointers to them. The global clients are reset last because they
  // point at members of this fixture.
  void TearDown() override {
    env_.RunScript("tabs = undefined;");
    env_.CollectGarbage();
    env_.RunUntilIdle();
    content::SetDocumentCommitter(nullptr);
    contents_.clear();
    content_client_.set_browser_for_testing(nullptr);
    content::SetContentClient(nullptr);
    extensions::PermissionsRegistry::ResetForTesting();
    extensions::ExtensionsClient::Set(nullptr);
  }

  // The permissions text is pasted between the brackets of a JSON list, so it must carry its own
  // quotes and commas: "tabs" in quotes gives a list of one, an empty text gives an empty list.
  // File access is not part of the manifest; it comes in through the flags.
  scoped_refptr<extensions::Extension> Make(std::string_view permissions,
                                            int flags = 0) {
    std::string manifest =
        std::string(R"({"name": "e", "version": "1", "manifest_version": 3,
                       "permissions": [)") +
        std::string(permissions) + "]}";
    std::string error;
    return extensions::Extension::Create(
        base::FilePath("/ext/one"), extensions::ManifestLocation::kUnpacked,
        std::move(base::JSONReader::Read(manifest)->GetDict()), flags, &error);
  }

  // Runs a registered function by name as the extension, in the session mine_. The arguments must
  // be a valid JSON list, since the parsed value is used without a check. Without an extension the
  // call is made by one that has no permissions and no file access, which many tests use as the
  // plain case.
  ExtensionFunctionDispatcher::TestResult Call(
      std::string_view name,
      std::string_view args,
      scoped_refptr<extensions::Extension> extension = nullptr) {
    scoped_refptr<extensions::ExtensionFunction> function =
        extensions::ExtensionFunctionRegistry::GetInstance().NewFunction(name);
    EXPECT_TRUE(function) << name;
    return ExtensionFunctionDispatcher::RunFunctionForTesting(
        function, std::move(base::JSONReader::Read(args)->GetList()), &mine_,
        extension ? extension : Make(""));
  }

  std::string Id(int index) const { return std::to_string(ids_[index]); }

  // Members are destroyed in reverse order, so the script environment, being first, outlives the
  // others. In the same way the two contexts stand before contents_, as a tab must not outlive its
  // session.
  test::NodeTestEnvironment env_;
  base::ScopedTempDir temp_dir_;
  std::string page_;
  std::string framed_;
  AppExtensionsClient extensions_client_;
  content::ContentClient content_client_;
  AppBrowserClient browser_client_;
  TitledCommitter committer_;
  BareContext mine_;
  BareContext other_;
  std::vector<std::unique_ptr<content::WebContents>> contents_;
  // Wrapper ids in the order of contents_, so the same index names the same tab in both.
  std::vector<int32_t> ids_;
};

// The first rows leave the tab id out or pass null. There is no current tab in this environment to
// fall back on, so they fail like an unknown id. The rows with tab 2 use an id that exists but
// belongs to the other session, and the answer must not show the difference.
TEST_F(TabsApiTest, TabsOutsideTheSessionOrWithoutIdAreNotFound) {
  struct Case {
    const char* name;
    std::string args;
  } cases[] = {
      {"tabs.reload", "[]"},
      {"tabs.update", "[null, {}]"},
      {"tabs.setZoom", "[null, 1.5]"},
      {"tabs.getZoom", "[]"},
      {"tabs.getZoomSettings", "[]"},
      {"tabs.setZoomSettings", "[null, {}]"},
      {"tabs.get", "[" + Id(2) + "]"},
      {"tabs.reload", "[" + Id(2) + "]"},
      {"tabs.update", "[" + Id(2) + R"(, {"muted": true}])"},
      {"tabs.setZoom", "[" + Id(2) + ", 2]"},
      {"tabs.getZoom", "[" + Id(2) + "]"},
      {"tabs.setZoomSettings", "[" + Id(2) + R"(, {"mode": "manual"}])"},
  };
  for (const Case& c : cases) {
    ExtensionFunctionDispatcher::TestResult result = Call(c.name, c.args);
    EXPECT_EQ(result.error, "No such tab") << c.name << c.args;
  }
  // The update with "muted" was refused above, so it must not have reached the other session's tab
  // either.
  EXPECT_FALSE(contents_[2]->IsAudioMuted());
  // tabs.get needs its id, and bypassCache must be a boolean. Both calls fail while the arguments
  // are read, which is reported as a bad message and not as an error text.
  EXPECT_TRUE(Call("tabs.get", "[]").bad_message);
  EXPECT_TRUE(Call("tabs.reload", R"([null, {"bypassCache": 1}])").bad_message);
}

TEST_F(TabsApiTest, QueryListsTheSessionsTabsThroughTheGate) {
  // The caller has no permissions here. It still learns which tabs its session has, in the order
  // they were created, but the records leave out the url and the title. Tab 2 does not appear at
  // all.
  ExtensionFunctionDispatcher::TestResult all = Call("tabs.query", "[{}]");
  ASSERT_EQ(all.error, "");
  const base::Value::List& tabs = all.results[0].GetList();
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(*tabs[0].GetDict().FindInt("id"), ids_[0]);
  EXPECT_EQ(*tabs[1].GetDict().FindInt("id"), ids_[1]);
  EXPECT_FALSE(tabs[0].GetDict().Find("url"));
  EXPECT_FALSE(tabs[0].GetDict().Find("title"));

  // A url or title filter passes only tabs the extension may read.
  EXPECT_EQ(
      Call("tabs.query", R"([{"title": "T*"}])").results[0].GetList().size(),
      0u);
  struct Case {
    const char* permissions;
    const char* query;
    size_t found;
    int flags = 0;
  } cases[] = {
      {R"("tabs")", "{}", 2},
      {R"("tabs")", R"({"title": "T?b"})", 2},
      {R"("tabs")", R"({"title": "Other"})", 0},
      {R"("file:///*")", R"({"url": "file:///*"})", 2,
       extensions::kAllowFileAccess},
      // Without file access the host pattern grants nothing.
      {R"("file:///*")", R"({"url": "file:///*"})", 0},
      {R"("file:///*")", R"({"url": ["https://*/*"]})", 0,
       extensions::kAllowFileAccess},
      {R"("tabs")", R"({"url": ["ftp://x/*", "file:///*/page.html"]})", 2},
      {R"("tabs")", R"({"muted": true})", 0},
      {R"("tabs")", R"({"audible": false})", 2},
  };
  for (const Case& c : cases) {
    ExtensionFunctionDispatcher::TestResult result =
        Call("tabs.query", std::string("[") + c.query + "]",
             Make(c.permissions, c.flags));
    ASSERT_EQ(result.error, "") << c.query;
    const base::Value::List& found = result.results[0].GetList();
    EXPECT_EQ(found.size(), c.found) << c.permissions << c.query;
    // The rows that find something grant the right to read the tab, so the url and title must now
    // be in the record. Both tabs show the same page, which lets one check serve whichever comes
    // first.
    if (!found.empty()) {
      EXPECT_EQ(*found[0].GetDict().FindString("url"), page_);
      EXPECT_EQ(*found[0].GetDict().FindString("title"), "Tab");
    }
  }
  // A tab playing sound is audible, in its record and in the filter.
  contents_[1]->SetCurrentlyAudibleForTesting(true);
  for (const char* audible : {"true", "false"}) {
    // The result of Call is a temporary that ends with this statement, so the list is cloned out
    // of it; a reference into it would dangle.
    const base::Value::List found =
        Call("tabs.query", std::string(R"([{"audible": )") + audible + "}]")
            .results[0]
            .GetList()
            .Clone();
    ASSERT_EQ(found.size(), 1u) << audible;
    EXPECT_EQ(*found[0].GetDict().FindInt("id"),
              ids_[std::string(audible) == "true" ? 1 : 0]);
    EXPECT_EQ(*found[0].GetDict().FindBool("audible"),
              std::string(audible) == "true");
  }
  // The text of a malformed pattern's error comes from the pattern parser itself, so the
  // expectation asks the parser for it instead of repeating the words.
  EXPECT_EQ(Call("tabs.query", R"([{"url": "no pattern"}])").error,
            extensions::URLPattern::GetParseResultString(
                extensions::URLPattern::ParseResult::kMissingSchemeSeparator));
}

TEST_F(TabsApiTest, UpdateNavigatesMutesAndRefusesUnsafeUrls) {
  struct Case {
    const char* url;
    const char* error;
  } refused[] = {
      {"javascript:alert(1)",
       "Cannot navigate to a script URL; run extension code in a tab through "
       "executeScript, with access to its host(s)."},
      {"vireoui://crash", "Extensions are not allowed to do that."},
      {"devtools://devtools/page.html",
       "Can't navigate to a developer-tools page without the \"devtools\" or "
       "\"debugger\" permission."},
      {"vireoui-untrusted://page/",
       "Cannot navigate to an untrusted internal page."},
      {"file:///etc/passwd",
       "Cannot navigate to a file URL without local file access."},
  };
  for (const Case& c : refused) {
    // Each call asks for a mute together with the refused url. The url has to be checked before
    // any change is made, or the tab would end up muted by a call that reported failure.
    ExtensionFunctionDispatcher::TestResult result =
        Call("tabs.update",
             "[" + Id(0) + R"(, {"muted": true, "url": ")" + c.url + "\"}]");
    EXPECT_EQ(result.error, c.error) << c.url;
    // A refused navigation leaves the mute alone.
    EXPECT_FALSE(contents_[0]->IsAudioMuted()) << c.url;
  }
  // A navigation that had been started in spite of the error would commit here and change the url
  // checked next.
  env_.RunUntilIdle();
  EXPECT_EQ(contents_[0]->GetLastCommittedURL().spec(), page_);

  // Records the urls of navigations that start in tab 0. It is attached after the refused calls,
  // so the list should hold just the one move that follows.
  struct Starts : content::WebContentsObserver {
    explicit Starts(content::WebContents* contents)
        : WebContentsObserver(contents) {}
    void DidStartNavigation(content::NavigationHandle* navigation) override {
      urls.push_back(navigation->GetURL().spec());
    }
    std::vector<std::string> urls;
  } started(contents_[0].get());
  scoped_refptr<extensions::Extension> extension = Make("");
  // The url is relative, and it is resolved against the extension's own address, not against the
  // page in the tab. That is why the expected start below is GetResourceURL("inner.html") of the
  // same extension object that made the call.
  ExtensionFunctionDispatcher::TestResult moved =
      Call("tabs.update", "[" + Id(0) + R"(, {"url": "inner.html",
                                              "muted": true}])",
           extension);
  ASSERT_EQ(moved.error, "");
  const base::Value::Dict& record = moved.results[0].GetDict();
  EXPECT_EQ(*record.FindInt("id"), ids_[0]);
  EXPECT_TRUE(*record.FindDict("mutedInfo")->FindBool("muted"));
  EXPECT_TRUE(contents_[0]->IsAudioMuted());
  // The page's own loader is not here: the navigation's start shows it.
  env_.RunUntilIdle();
  EXPECT_EQ(started.urls, std::vector<std::string>{
                              extension->GetResourceURL("inner.html").spec()});

  // The caller has no permissions, yet the filter works, since the muted state is not held back
  // the way url and title are. Tab 1 was left alone, so one tab is found.
  ExtensionFunctionDispatcher::TestResult muted =
      Call("tabs.query", R"([{"muted": true}])");
  ASSERT_EQ(muted.results[0].GetList().size(), 1u);
  EXPECT_EQ(*muted.results[0].GetList()[0].GetDict().FindInt("id"), ids_[0]);
}

TEST_F(TabsApiTest, ReloadAndGet) {
  // Counts navigation starts in tab 1 and keeps the reload type of the latest one. The type is not
  // on the public handle, so the observer casts to the request behind it and reads its parameters.
  struct Starts : content::WebContentsObserver {
    explicit Starts(content::WebContents* contents)
        : WebContentsObserver(contents) {}
    void DidStartNavigation(content::NavigationHandle* handle) override {
      ++count;
      type = static_cast<content::NavigationRequest*>(handle)
                 ->params()
                 .reload_type;
    }
    int count = 0;
    content::NavigationController::ReloadType type{};
  } started(contents_[1].get());
  using ReloadType = content::NavigationController::ReloadType;
  // The options are pasted straight after the tab id, so a non-empty entry brings its own leading
  // comma. Leaving the options out must act the same as bypassCache set to false.
  struct Case {
    const char* options;
    ReloadType type;
  } cases[] = {
      {"", ReloadType::NORMAL},
      {R"(, {"bypassCache": false})", ReloadType::NORMAL},
      {R"(, {"bypassCache": true})", ReloadType::BYPASSING_CACHE},
  };
  int reloads = 0;
  for (const Case& c : cases) {
    ExtensionFunctionDispatcher::TestResult result =
        Call("tabs.reload", "[" + Id(1) + c.options + "]");
    EXPECT_EQ(result.type, extensions::ResponseType::kSucceeded) << c.options;
    env_.RunUntilIdle();
    // The expected count goes up by one per row, so a reload that starts no navigation fails the
    // test, and so does one that starts two.
    EXPECT_EQ(started.count, ++reloads) << c.options;
    EXPECT_EQ(started.type, c.type) << c.options;
  }
  ExtensionFunctionDispatcher::TestResult got =
      Call("tabs.get", "[" + Id(1) + "]", Make(R"("tabs")"));
  const base::Value::Dict& record = got.results[0].GetDict();
  EXPECT_EQ(*record.FindInt("id"), ids_[1]);
  EXPECT_EQ(*record.FindString("url"), page_);
  // A tab that no other tab opened has -1 here; the key is present all the same.
  EXPECT_EQ(*record.FindInt("openerTabId"), -1);
  EXPECT_FALSE(
      Call("tabs.get", "[" + Id(1) + "]").results[0].GetDict().Find("url"));
}

TEST_F(TabsApiTest, LastAccessedTimes) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // Three inputs do not go through the arithmetic: 0 stays 0, and the two ends of the int64 range
  // become the infinities.
  EXPECT_EQ(TabLastAccessedMilliseconds(0), 0);
  EXPECT_EQ(TabLastAccessedMilliseconds(kMax),
            std::numeric_limits<double>::infinity());
  EXPECT_EQ(TabLastAccessedMilliseconds(kMin),
            -std::numeric_limits<double>::infinity());
  // The conversion subtracts a fixed offset and divides by 1000. With the offset taken away
  // 2500000 is left, which gives 2500.0.
  EXPECT_EQ(TabLastAccessedMilliseconds(11'644'473'600'000'000 + 2'500'000),
            2500.0);
  // One above the lowest value is an ordinary time again, but subtracting the offset would leave
  // the int64 range. The expected result is the lowest int64 divided by 1000, so the subtraction
  // stops at the limit and does not wrap round to a large positive time.
  EXPECT_EQ(TabLastAccessedMilliseconds(kMin + 1),
            static_cast<double>(kMin) / 1000.0);
}

TEST_F(TabsApiTest, ZoomThroughTheController) {
  ASSERT_EQ(Call("tabs.setZoom", "[" + Id(0) + ", 1.5]").error, "");
  ExtensionFunctionDispatcher::TestResult factor =
      Call("tabs.getZoom", "[" + Id(0) + "]");
  // The factor is kept as a zoom level and converted back when read, so the comparison allows for
  // rounding.
  EXPECT_NEAR(factor.results[0].GetDouble(), 1.5, 1e-9);
  // What the main script's factor getter reads.
  EXPECT_NEAR(blink::ZoomLevelToZoomFactor(
                  content::HostZoomMap::GetZoomLevel(contents_[0].get())),
              1.5, 1e-9);

  // Without a default factor of its own the tab goes to the partition's.
  ASSERT_EQ(Call("tabs.setZoom", "[" + Id(0) + ", 0]").error, "");
  EXPECT_NEAR(Call("tabs.getZoom", "[" + Id(0) + "]").results[0].GetDouble(),
              1.0, 1e-9);
  ZoomController::FromWebContents(contents_[0].get())
      ->SetDefaultZoomFactor(1.2);
  ASSERT_EQ(Call("tabs.setZoom", "[" + Id(0) + ", -1]").error, "");
  EXPECT_NEAR(Call("tabs.getZoom", "[" + Id(0) + "]").results[0].GetDouble(),
              1.2, 1e-9);

  // What a call leaves out is filled from fixed rules, not from the previous call. A missing mode
  // means automatic. A missing scope means per-origin in automatic mode and per-tab in manual
  // mode, so the second row returns to per-origin although the first had just set per-tab. Per-tab
  // with automatic has a mode number of its own, 1, but reads back as "automatic".
  struct Case {
    const char* settings;
    int32_t mode;
    const char* read_mode;
    const char* read_scope;
  } cases[] = {
      {R"({"scope": "per-tab"})", 1, "automatic", "per-tab"},
      {R"({"mode": "automatic"})", 0, "automatic", "per-origin"},
      {R"({"mode": "manual"})", 2, "manual", "per-tab"},
      {R"({"mode": "disabled", "scope": "per-tab"})", 3, "disabled", "per-tab"},
      {R"({"mode": "automatic", "scope": "per-origin"})", 0, "automatic",
       "per-origin"},
  };
  ZoomController* zoom = ZoomController::FromWebContents(contents_[0].get());
  for (const Case& c : cases) {
    ASSERT_EQ(
        Call("tabs.setZoomSettings", "[" + Id(0) + ", " + c.settings + "]")
            .error,
        "")
        << c.settings;
    EXPECT_EQ(zoom->zoom_mode(), c.mode) << c.settings;
    ExtensionFunctionDispatcher::TestResult read =
        Call("tabs.getZoomSettings", "[" + Id(0) + "]");
    const base::Value::Dict& settings = read.results[0].GetDict();
    EXPECT_EQ(*settings.FindString("mode"), c.read_mode) << c.settings;
    EXPECT_EQ(*settings.FindString("scope"), c.read_scope) << c.settings;
    // This stays at 1.0 although the controller was given a default of 1.2 earlier in the test.
    EXPECT_NEAR(*settings.FindDouble("defaultZoomFactor"), 1.0, 1e-9);
  }
  // Starts from a mode that neither of the refused calls asks for, so a change made before the
  // refusal would show up in the check below.
  zoom->SetZoomMode(ZoomController::kIsolated);
  for (const char* mode : {"manual", "disabled"}) {
    EXPECT_EQ(Call("tabs.setZoomSettings",
                   "[" + Id(0) + R"(, {"scope": "per-origin", "mode": ")" +
                       mode + "\"}]")
                  .error,
              "\"per-origin\" scope is only allowed in \"automatic\" mode.");
    EXPECT_EQ(zoom->zoom_mode(), ZoomController::kIsolated);
  }
}

TEST_F(TabsApiTest, InjectionTargetsResolveToCheckedFrames) {
  // Tab 0 shows a page with a child frame of the same folder.
  committer_.child_url = GURL(page_);
  content::NavigationController::LoadURLParams load((GURL(framed_)));
  contents_[0]->GetController()->LoadURLWithParams(load);
  env_.RunUntilIdle();
  // The main frame comes first and the child second. Targets name the main frame as 0, and the
  // child by its frame tree node id.
  std::vector<content::RenderFrameHost*> frames =
      contents_[0]->GetAllFrameHosts();
  ASSERT_EQ(frames.size(), 2u);
  const std::string child = std::to_string(frames[1]->GetFrameTreeNodeId());
  const std::string elsewhere =
      std::to_string(contents_[1]->GetPrimaryMainFrame()->GetFrameTreeNodeId());
  const std::string tab = Id(0);
  // Has the form of a document id but belongs to no document, so it gets past the format check
  // that "x" fails and is refused at the lookup.
  const std::string document(32, 'a');

  // Three levels of grant: files may reach the page, none may neither reach it nor learn its url,
  // and tabs may know the url without reaching the page. This is why the last two rows of the
  // table are refused with different texts, and only the second of them names the url.
  extensions::PermissionsData files({}, {"file:///*"}, true);
  extensions::PermissionsData none({}, {}, false);
  extensions::PermissionsData tabs({"tabs"}, {}, false);
  // An empty error marks a row that should resolve; frames and scope are compared for those rows
  // alone. Frame ids end up in a set, so {child, 0, child} becomes two entries. The same ordering
  // explains the row with 99999, 0 and 99998: 0 is found, and 99998 is the next one looked at.
  struct Case {
    std::string target;
    const extensions::PermissionsData* grants;
    std::string error;
    std::set<int> frames = {};
    FrameScope scope = FrameScope::kListedFrames;
  } cases[] = {
      {R"({"tabId": )" + Id(2) + "}", &files, "No tab with id: " + Id(2) + "."},
      {R"({"tabId": -5})", &files, "No tab with id: -5."},
      {R"({"tabId": )" + tab + R"(, "allFrames": true, "frameIds": [0]})",
       &files,
       "'allFrames' cannot be combined with 'frameIds' or 'documentIds' in "
       "one target."},
      {R"({"tabId": )" + tab + R"(, "frameIds": [0], "documentIds": ["x"]})",
       &files, "Use either 'frameIds' or 'documentIds', not both."},
      {R"({"tabId": )" + tab + R"(, "documentIds": ["x"]})", &files,
       "Not a document id: \"x\""},
      {R"({"tabId": )" + tab + R"(, "documentIds": [")" + document + "\"]}",
       &files,
       "Document \"" + document + "\" is not a document of tab " + tab + "."},
      // The first unknown id in ascending order answers.
      {R"({"tabId": )" + tab + R"(, "frameIds": [99999, 0, 99998]})", &files,
       "Frame 99998 is not one of tab " + tab + "'s frames."},
      // Another tab's frame is no frame of this one.
      {R"({"tabId": )" + tab + R"(, "frameIds": [)" + elsewhere + "]}", &files,
       "Frame " + elsewhere + " is not one of tab " + tab + "'s frames."},
      {R"({"tabId": )" + tab + "}", &files, "", {0}},
      {R"({"tabId": )" + tab + R"(, "allFrames": true})",
       &files,
       "",
       {0},
       FrameScope::kListedFramesAndSubFrames},
      {R"({"tabId": )" + tab + R"(, "frameIds": [)" + child + ", 0, " + child +
           "]}",
       &files,
       "",
       {0, frames[1]->GetFrameTreeNodeId()}},
      {R"({"tabId": )" + tab + "}", &none,
       "Cannot access contents of the page. Extension manifest must request "
       "permission to access the respective host."},
      {R"({"tabId": )" + tab + "}", &tabs,
       "Cannot access contents of url \"" + framed_ +
           "\". Extension manifest must request permission to access this "
           "host."},
  };
  for (const Case& c : cases) {
    // The target is read from JSON by the generated reader first. The conflicts between keys, such
    // as allFrames with frameIds, pass that step and are found by the resolver.
    extension_api::InjectionTarget target;
    ASSERT_TRUE(extension_api::InjectionTarget::ReadFromDictionary(
        base::JSONReader::Read(c.target)->GetDict(), &target))
        << c.target;
    ResolvedTarget resolved;
    std::string error;
    bool found =
        ResolveInjectionTarget(*c.grants, &mine_, target, &resolved, &error);
    EXPECT_EQ(error, c.error) << c.target;
    EXPECT_EQ(found, c.error.empty()) << c.target;
    if (found) {
      // The rows that resolve all name tab 0.
      EXPECT_EQ(resolved.tab->id(), ids_[0]);
      EXPECT_EQ(resolved.frame_ids, c.frames) << c.target;
      EXPECT_EQ(resolved.scope, c.scope) << c.target;
    }
  }
  // A page without a usable host gets a text of its own, which gives the url because the tabs
  // permission is held.
  EXPECT_EQ(DescribePageAccessError(tabs, GURL("about:blank")),
            "No host permission for the page at \"about:blank\": the "
            "extension's manifest must request access to that host.");
}

// Answers what the shared checks of code injected into a tab decide.
class InjectChecks final : public TabsInjectCodeHandler {
 private:
  ~InjectChecks() override = default;
  // A failed parse is answered as a validation failure, which the test sees as bad_message. A
  // refused injection is an ordinary error, and its text may be empty.
  ResponseAction Run() override {
    if (!ParseArguments()) {
      return ValidationFailure();
    }
    std::string error;
    return RespondNow(CanInjectIntoPage(&error) ? NoArguments()
                                                : Error(std::move(error)));
  }
};

TEST_F(TabsApiTest, CodeGoesOnlyIntoFramesTheExtensionMayReach) {
  committer_.child_url = GURL("about:blank");
  content::NavigationController::LoadURLParams load((GURL(framed_)));
  contents_[0]->GetController()->LoadURLWithParams(load);
  env_.RunUntilIdle();
  std::vector<content::RenderFrameHost*> frames =
      contents_[0]->GetAllFrameHosts();
  ASSERT_EQ(frames.size(), 2u);
  const std::string child = std::to_string(frames[1]->GetFrameTreeNodeId());
  const std::string tab = Id(0);
  const std::string cannot_access =
      "Cannot access contents of the page. Extension manifest must request "
      "permission to access the respective host.";

  // An error of "-" means the call should succeed. An empty string cannot mean that, because the
  // row with the other session's tab fails with an empty text. For the child frame the tabs
  // permission again changes what the refusal says: with it the url and origin are named, without
  // it the general text is given.
  struct Case {
    std::string args;
    const char* permissions;
    bool bad_message;
    std::string error;
  } cases[] = {
      // No current tab to fall back on.
      {"[null, {}]", R"("file:///*")", true, ""},
      {"[-1, {}]", R"("file:///*")", true, ""},
      {"[" + tab + "]", R"("file:///*")", true, ""},
      {"[" + tab + ", 3]", R"("file:///*")", true, ""},
      {"[" + tab + R"(, {"frameId": "0"}])", R"("file:///*")", true, ""},
      {"[" + tab + R"(, {"frameId": 99999}])", R"("file:///*")", false,
       "No frame with id 99999 in tab " + tab + "."},
      // Another session's tab: refused, with nothing said.
      {"[" + Id(2) + ", {}]", R"("file:///*")", false, ""},
      {"[" + tab + ", {}]", R"("file:///*")", false, "-"},
      {"[" + tab + ", {}]", R"("tabs")", false,
       "Cannot access contents of url \"" + framed_ +
           "\". Extension manifest must request permission to access this "
           "host."},
      {"[" + tab + R"(, {"frameId": )" + child + "}]", R"("file:///*")", false,
       cannot_access},
      // The about:blank frame's opaque origin names no page: the renderer
      // checks it.
      {"[" + tab + R"(, {"frameId": )" + child +
           R"(, "matchAboutBlank": true}])",
       R"("file:///*")", false, "-"},
      {"[" + tab + R"(, {"frameId": )" + child + "}]", R"("file:///*", "tabs")",
       false,
       "Cannot reach \"about:blank\" of origin \"null\": the extension "
       "needs host access to that origin, and the details need "
       "matchAboutBlank turned on."},
  };
  for (const Case& c : cases) {
    // InjectChecks is not in the registry, so it is created and run directly instead of through
    // Call. File access is switched on for all rows, so it is never the cause of a refusal.
    ExtensionFunctionDispatcher::TestResult result =
        ExtensionFunctionDispatcher::RunFunctionForTesting(
            new InjectChecks(),
            std::move(base::JSONReader::Read(c.args)->GetList()), &mine_,
            Make(c.permissions, extensions::kAllowFileAccess));
    EXPECT_EQ(result.bad_message, c.bad_message) << c.args;
    // A bad message carries no error text to compare, so the row ends here.
    if (c.bad_message) {
      continue;
    }
    if (c.error == "-") {
      EXPECT_EQ(result.type, extensions::ResponseType::kSucceeded) << c.args;
    } else {
      EXPECT_EQ(result.type, extensions::ResponseType::kFailed) << c.args;
      EXPECT_EQ(result.error, c.error) << c.args;
    }
  }
}

// Each committed document has an id of its own; one its frame left, or one
// of another tab, names no frame of the target.
TEST_F(TabsApiTest, DocumentIdsNameTheFramesCurrentDocuments) {
  committer_.child_url = GURL(page_);
  content::NavigationController::LoadURLParams load((GURL(framed_)));
  contents_[0]->GetController()->LoadURLWithParams(load);
  env_.RunUntilIdle();
  std::vector<content::RenderFrameHost*> frames =
      contents_[0]->GetAllFrameHosts();
  ASSERT_EQ(frames.size(), 2u);
  const std::string top = frames[0]->GetDocumentToken().ToString();
  const std::string child = frames[1]->GetDocumentToken().ToString();
  const std::string elsewhere =
      contents_[1]->GetPrimaryMainFrame()->GetDocumentToken().ToString();
  EXPECT_NE(top, child);
  // A token in lower case has to name the same document, as the check further down shows. The cast
  // to unsigned char is needed because std::tolower is undefined for negative values.
  std::string lower = child;
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  extensions::PermissionsData files({}, {"file:///*"}, true);
  // Fills the target in directly, without JSON, and returns the error, which is empty on success.
  // The set is written only when the target resolves, so after a refusal it still holds the
  // earlier result.
  auto resolve = [&](const std::vector<std::string>& ids, std::set<int>* out) {
    extension_api::InjectionTarget target;
    target.tab_id = ids_[0];
    target.document_ids = ids;
    ResolvedTarget resolved;
    std::string error;
    if (ResolveInjectionTarget(files, &mine_, target, &resolved, &error)) {
      *out = resolved.frame_ids;
    }
    return error;
  };
  std::set<int> resolved;
  EXPECT_EQ(resolve({child, top}, &resolved), "");
  EXPECT_EQ(resolved, (std::set<int>{0, frames[1]->GetFrameTreeNodeId()}));
  EXPECT_EQ(resolve({lower}, &resolved), "");
  const std::string not_in_tab =
      "Document \"*\" is not a document of tab " + Id(0) + ".";
  // The token is real, but it belongs to a document of tab 1, and the lookup is limited to the
  // frames of the target tab.
  EXPECT_EQ(resolve({elsewhere}, &resolved),
            FormatPattern(not_in_tab, {elsewhere}));

  // A new document: the old ids are gone.
  content::NavigationController::LoadURLParams again((GURL(page_)));
  contents_[0]->GetController()->LoadURLWithParams(again);
  env_.RunUntilIdle();
  // The main frame has loaded page.html, which has no iframe. Its new document has a new token, so
  // the old one no longer matches, and the child's token went away with the child frame.
  EXPECT_NE(contents_[0]->GetPrimaryMainFrame()->GetDocumentToken().ToString(),
            top);
  EXPECT_EQ(resolve({top}, &resolved), FormatPattern(not_in_tab, {top}));
  EXPECT_EQ(resolve({child}, &resolved), FormatPattern(not_in_tab, {child}));
}

// What the injection functions answer before anything reaches a renderer.
TEST_F(TabsApiTest, InjectionFunctionsRefuseBadCallsAndPages) {
  const std::string tab = Id(0);
  const std::string target = R"({"tabId": )" + tab + "}";
  const std::string func_or_files =
      "Exactly one of 'func' and 'files' must be specified";
  const std::string css_or_files =
      "Exactly one of 'css' and 'files' must be specified.";
  // The rows go from malformed arguments, through wrong combinations of keys, to tabs and files
  // that cannot be found. The combinations are valid as far as their types go, so they are
  // answered with an error text and not as a validation failure.
  struct Case {
    const char* name;
    std::string args;
    std::string error;  // Empty for a validation failure.
  } cases[] = {
      {"scripting.executeScript", R"([{"func": "() => 1"}])", ""},
      {"scripting.executeScript",
       R"([{"target": )" + target + R"(, "func": "f", "world": "OTHER"}])", ""},
      {"scripting.executeScript", "[{\"target\": " + target + "}]",
       func_or_files},
      {"scripting.executeScript",
       R"([{"target": )" + target + R"(, "func": "f", "files": ["a.js"]}])",
       func_or_files},
      {"scripting.executeScript",
       R"([{"target": )" + target + R"(, "files": ["a.js"], "args": [1]}])",
       "'args' can only be passed along with 'func'."},
      {"scripting.executeScript",
       R"([{"target": {"tabId": )" + Id(2) + R"(}, "func": "() => 1"}])",
       "No tab with id: " + Id(2) + "."},
      {"scripting.insertCSS", "[{\"target\": " + target + "}]", css_or_files},
      {"scripting.removeCSS",
       R"([{"target": )" + target + R"(, "css": "a{}", "files": ["a.css"]}])",
       css_or_files},
      {"scripting.removeCSS",
       R"([{"target": )" + target + R"(, "files": ["../a.css"]}])",
       "Could not load file: '../a.css'."},
      {"tabs.executeScript", "[null, {\"code\": \"1\"}]", ""},
      {"tabs.executeScript", "[" + tab + ", {}]",
       "No source code or file specified."},
      {"tabs.insertCSS", "[" + tab + R"(, {"code": "a{}", "file": "a.css"}])",
       "Code and file should not be specified at the same time in the second "
       "argument."},
      {"tabs.removeCSS", "[" + tab + R"(, {"file": "/a.css"}])",
       "Could not load file: '/a.css'."},
  };
  // This extension may script the page in tab 0, so the rows fail for the reason they are written
  // for and not for lack of access.
  scoped_refptr<extensions::Extension> extension =
      Make(R"("scripting", "file:///*")", extensions::kAllowFileAccess);
  for (const Case& c : cases) {
    ExtensionFunctionDispatcher::TestResult result =
        Call(c.name, c.args, extension);
    EXPECT_EQ(result.bad_message, c.error.empty()) << c.name << c.args;
    if (!c.error.empty()) {
      EXPECT_EQ(result.error, c.error) << c.name << c.args;
    }
  }

  // An internal page is no host an extension may be granted.
  static_cast<content::RenderFrameHostImpl*>(
      contents_[1]->GetPrimaryMainFrame())
      ->set_last_committed_url(GURL("vireoui://gpu"));
  // The url was set directly on the frame of tab 1, with no load, so the refusal must come from a
  // look at the last committed url. Even a grant of <all_urls> does not cover the internal scheme.
  EXPECT_EQ(
      Call("scripting.executeScript",
           R"([{"target": {"tabId": )" + Id(1) + R"(}, "func": "() => 1"}])",
           Make(R"("scripting", "<all_urls>")"))
          .error,
      "Cannot access contents of the page. Extension manifest must "
      "request permission to access the respective host.");
}

// The extension folder is a subfolder of the temporary one, which leaves room for a real file just
// outside it. The refusals for out.js therefore come from where it lies and not from its absence.
TEST(ExtensionFilesTest, OnlyFilesInsideTheFolderAreRead) {
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  const base::FilePath root = temp_dir.GetPath().Append("ext");
  ASSERT_TRUE(base::CreateDirectory(root.Append("sub")));
  ASSERT_TRUE(base::WriteFile(root.Append("a.js"), "a"));
  ASSERT_TRUE(base::WriteFile(root.Append("sub").Append("b.js"), "b"));
  const base::FilePath outside = temp_dir.GetPath().Append("out.js");
  ASSERT_TRUE(base::WriteFile(outside, "out"));
  // One link leads out of the folder and one stays within it. The first must be refused and the
  // second read, so it is the place a link points to that decides, not the fact that it is a link.
  ASSERT_EQ(
      symlink(outside.value().c_str(), root.Append("away.js").value().c_str()),
      0);
  ASSERT_EQ(symlink(root.Append("a.js").value().c_str(),
                    root.Append("near.js").value().c_str()),
            0);
  // "sub/../a.js" is refused although it would lead back to a file inside the folder, so a path
  // with ".." does not pass even when its end point would. A folder, an empty name and an absolute
  // path are refused as well. The readable files must have some text, since an empty text marks a
  // refusal.
  struct Case {
    std::string file;
    std::string text;  // Empty when refused.
  } cases[] = {
      {"a.js", "a"},         {"sub/b.js", "b"},  {"near.js", "a"},
      {"sub/../a.js", ""},   {"../out.js", ""},  {"away.js", ""},
      {outside.value(), ""}, {"missing.js", ""}, {"", ""},
      {"sub", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    std::string error;
    bool read = ReadExtensionFiles(root, {c.file}, &texts, &error);
    EXPECT_EQ(read, !c.text.empty()) << c.file;
    if (read) {
      EXPECT_EQ(texts, std::vector<std::string>{c.text}) << c.file;
    } else {
      // The error repeats the path just as it was passed in, also when it is empty, and does not
      // say which of the checks refused it.
      EXPECT_EQ(error, "Could not load file: '" + c.file + "'.") << c.file;
    }
  }
}

}  // namespace
}  // namespace vireo
