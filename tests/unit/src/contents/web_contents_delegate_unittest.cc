/*
 * Calls the page-side entry points of content::WebContents and AppBrowserClient in the test
 * process and checks what WebContentsWrapper makes of them: script events, observer calls, window
 * state, permission answers. The fixture makes one page, `opener_`, known to script as `contents`,
 * and replaces its `emit` so that emissions land in the global `events` list, which Events()
 * returns as JSON. A listener that calls preventDefault() still decides the outcome, because the
 * replacement passes the same event object on. Much of the work is posted, so tests run the
 * environment until idle before they look. Handlers, observers and windows that live on a test's
 * stack are detached before the test ends.
 */
#include "platform/content/public/browser/web_contents_delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/blink/public/common/permissions/permission_utils.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/media_devices_controller.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/renderer_preferences.h"
#include "platform/gin/converter.h"
#include "platform/ui/gfx/font_render_params.h"
#include "platform/win/languages.h"
#include "platform/win/shell.h"
#include "src/api/shell/shell_operations.h"
#include "src/bridge/emitter_prototype.h"
#include "src/bridge/script_dictionary.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_browser_client_delegate.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_browser_process.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/browser_names.h"
#include "src/browser/permission_helper.h"
#include "src/contents/content_converters.h"
#include "src/contents/web_contents_event_args.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/devtools/devtools_front_end_host.h"
#include "src/devtools/web_preferences_hooks.h"
#include "src/devtools/zoom_controller.h"
#include "src/window/test/fake_host_window.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

using Kind = WebContentsWrapper::Kind;

// Every document reports its content loaded and its load finished.
class PlainDocumentCommitter : public content::DocumentCommitter {
 public:
  // The URL and body are ignored, so a data: page, a file page and an empty one all finish loading
  // in the same way. The posted task holds plain pointers, so the contents and the frame must
  // still exist when it runs.
  void CommitDocument(content::RenderFrameHost* frame,
                      const GURL& /*url*/,
                      std::string /*body*/) override {
    content::WebContents* contents =
        content::WebContents::FromRenderFrameHost(frame);
    // Posted instead of called, so the load notices arrive after the commit call has returned, and
    // a test sees them only once it runs the environment until idle.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](content::WebContents* contents,
                          content::RenderFrameHost* frame) {
                         // The order matters to listeners: the document's content is reported
                         // before its load is.
                         contents->OnDocumentContentLoaded(frame);
                         contents->OnDocumentLoaded(frame);
                       },
                       contents, frame));
  }
};

// The application's answer to pages the runtime did not make.
class WindowOpenAnswer : public AppBrowserClientDelegate {
 public:
  // The answer is fixed for the object's life; a case that needs another answer makes another
  // object.
  explicit WindowOpenAnswer(bool answer) : answer_(answer) {}
  // None of the arguments counts, so a window opened or refused through this delegate depends on
  // the case's answer alone.
  bool DecideWindowOpen(content::RenderFrameHost* /*opener*/,
                        const GURL& /*target_url*/,
                        const std::string& /*frame_name*/,
                        int32_t /*disposition*/,
                        bool /*user_gesture*/) override {
    return answer_;
  }

 private:
  const bool answer_;
};

// Holds the process-wide state a wrapper needs and one ready page. SetUp installs pointers to
// members here as globals, so TearDown must take each of them out again before the members are
// destroyed.
class WebContentsDelegateTest : public testing::Test {
 protected:
  // The page is made last, after the emitter prototype, the session directory, the command line,
  // the client and the committer are in place, so that its creation can draw on all of them.
  void SetUp() override {
    // The prototype comes from the environment's own Node.js `events` module. Published pages need
    // an inherited `emit`, which Publish() wraps, as well as `on` and `once` for the listeners.
    v8::Local<v8::Object> prototype =
        env_.RunScript("require('events').EventEmitter.prototype")
            .As<v8::Object>();
    StoreEmitterPrototype(env_.isolate(), &prototype);
    ASSERT_TRUE(root_.CreateUniqueTempDir());
    // Overrides are process-wide. Clearing them first keeps a directory of an earlier fixture,
    // already deleted, from being picked up.
    base::PathService::ResetForTesting();
    ASSERT_TRUE(
        base::PathService::Override(kSessionDataDirPathKey, root_.GetPath()));
    const char* argv[] = {"vireo"};
    // Reset first so that Init starts from nothing; argv holds just the program name, so no switch
    // is set in these tests.
    base::CommandLine::Reset();
    base::CommandLine::Init(1, argv);
    content::SetContentClient(&content_client_);
    // The client keeps a pointer to a member of this fixture, which is why TearDown sets it back
    // to null before it removes the content client.
    content_client_.set_browser_for_testing(&browser_client_);
    browser_client_.set_page_preferences_hooks(WebPreferencesHooks::Get());
    content::SetDocumentCommitter(&committer_);
    WebContentsWrapper::InstallNavigationEventEmitter();
    opener_ = MakeContents("contents", Kind::kWindow);
    ASSERT_TRUE(opener_);
  }

  // Takes things down from the script inwards: references to the pages first, then the collected
  // wrappers, then the browser contexts, and the clients last, so that pages and contexts still
  // find a client while they go.
  void TearDown() override {
    // `pages` has a key for each published global, and those globals are cleared here. The event
    // list is emptied too because its entries can hold page objects: did-create-window records the
    // new page as its first argument.
    env_.RunScript(
        "for (const k of Object.keys(globalThis.pages || {})) "
        "globalThis[k] = undefined; events = [];");
    // Collection can only take wrappers the script no longer reaches, so it follows the clearing
    // above; the idle run then lets tasks posted by their end finish before the contexts go.
    env_.CollectGarbage();
    env_.RunUntilIdle();
    // The committer is a member of the fixture and would be a dangling global once the fixture is
    // destroyed.
    content::SetDocumentCommitter(nullptr);
    AppBrowserContext::DestroyAll();
    // A second idle run, for what destroying the contexts posted, while the client is still
    // installed.
    env_.RunUntilIdle();
    content_client_.set_browser_for_testing(nullptr);
    content::SetContentClient(nullptr);
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
  }

  // A wrapper with a new contents, published as `global` with every event
  // recorded in `events` as [global, name, ...arguments].
  WebContentsWrapper* MakeContents(const std::string& global,
                                   Kind kind,
                                   WebContentsWrapper* embedder = nullptr,
                                   const std::string& preferences = "{}") {
    // The parentheses make the text an expression. A bare `{}` would be read as an empty block and
    // give no object; text that already has parentheses is not harmed by a second pair.
    v8::Local<v8::Object> options =
        env_.RunScript("(" + preferences + ")").As<v8::Object>();
    auto [object, wrapper] = WebContentsWrapper::CreateWithNewContents(
        env_.isolate(), ScriptDictionary(env_.isolate(), options), kind,
        embedder);
    // Nothing is published on failure, so the global keeps whatever it held before; callers that
    // go on to use the wrapper must allow for null.
    if (!wrapper) {
      return nullptr;
    }
    Publish(global, object);
    return wrapper;
  }

  // Gives the object its own `emit`, which hides the inherited one and passes each call on to it.
  // Emissions from before this call, such as those during the page's creation, are not recorded.
  void Publish(const std::string& global, v8::Local<v8::Value> object) {
    env_.context()
        ->Global()
        ->Set(env_.context(), gin::StringToV8(env_.isolate(), global), object)
        .Check();
    // An entry is written before the listeners run, so entries stand in the order emissions began.
    // The event object itself is left out, but if it has keys beyond preventDefault and
    // defaultPrevented, their names are appended as an array: a console message ends in
    // ["frame","level",...], without the values. The list is kept when it exists, so several pages
    // share one order and are told apart by entry[0].
    env_.RunScript(R"(
      globalThis.events = globalThis.events || [];
      globalThis.pages = globalThis.pages || {};
      pages[')" + global +
                   R"('] = true;
      (() => {
        const page = globalThis[')" +
                   global + R"('];
        const emit = page.emit;
        page.emit = function(name, event, ...args) {
          const entry = [')" +
                   global + R"(', name, ...args];
          const keys = Object.keys(event || {}).filter(
              (k) => k !== 'preventDefault' && k !== 'defaultPrevented');
          if (keys.length) entry.push(keys);
          events.push(entry);
          return emit.call(this, name, event, ...args);
        };
      })();
    )");
  }

  // `map` is a script expression over one entry `e`. The default drops the global's name and keeps
  // the event name and arguments; "e[1]" gives names only, for events whose arguments don't matter
  // or cannot be turned into JSON.
  std::string Events(const std::string& map = "e.slice(1)") {
    return env_.RunScriptToString("JSON.stringify(events.map((e) => " + map +
                                  "))");
  }

  // Asks for a window as a script in the opener's main frame would, with fixed frame name, gesture
  // and referrer. Listeners must be set before the call: it clears `events`, and by its return the
  // idle run has also let a new page load.
  void OpenWindow(const std::string& url,
                  const std::string& features,
                  int32_t disposition = content::kNewForegroundTab) {
    env_.RunScript("events = [];");
    content::CreateNewWindowParams params;
    params.target_url = GURL(url);
    params.frame_name = "child";
    params.raw_features = features;
    params.disposition = disposition;
    params.user_gesture = true;
    params.referrer.url = GURL("https://referrer.test/");
    opener_->web_contents()->OpenWindowFromPage(
        opener_->web_contents()->GetPrimaryMainFrame(), params);
    env_.RunUntilIdle();
  }

  // Declared first and so destroyed last: the script environment outlives the clients and the
  // committer below it.
  test::NodeTestEnvironment env_;
  // Deletes the directory and the session data in it when the fixture goes.
  base::ScopedTempDir root_;
  content::ContentClient content_client_;
  AppBrowserClient browser_client_;
  PlainDocumentCommitter committer_;
  // A plain pointer, good for as long as the page lives. The script's global `contents` refers to
  // the same page, and TearDown lets go of that before it collects garbage.
  WebContentsWrapper* opener_ = nullptr;
};

// Takes one opener through the three outcomes: refused at the first event, adopted, and refused at
// the second. The `once` listeners remove themselves, so a refusal does not leak into the next
// window.
TEST_F(WebContentsDelegateTest, WindowsPagesOpen) {
  // Prevented before anything is made: no window.
  env_.RunScript(
      "contents.once('will-create-new-window', (e) => e.preventDefault())");
  // Only the first event is expected below. Had a page been made all the same, did-create-window
  // would follow it in the list.
  OpenWindow("data:text/html,x", "width=300");
  EXPECT_EQ(Events("e[1]"), "[\"will-create-new-window\"]");
  EXPECT_EQ(
      env_.RunScriptToString("JSON.stringify(events[0].slice(2))"),
      "[\"data:text/html,x\",\"child\",\"width=300\",\"foreground-tab\","
      "{\"url\":\"https://referrer.test/\",\"policy\":\"default\"},null]");

  // Adopted: the twelve arguments in order, then the new page loads.
  env_.RunScript(
      "contents.once('did-create-window', (e, page) => { globalThis.child = "
      "page; page.on('did-navigate', () => globalThis.childNavigated = true); "
      "})");
  // The features are passed as text alone, so the 10, 20, 300 and 200 expected below can only come
  // from parsing this string.
  OpenWindow("data:text/html,x", "left=10,top=20,width=300,height=200");
  EXPECT_EQ(Events("e[1]"),
            "[\"will-create-new-window\",\"did-create-window\"]");
  // Entry 1 starts with the global's name, the event's name and the page object. slice(3) skips
  // these, leaving eleven values, which with the page make the twelve arguments.
  EXPECT_EQ(
      env_.RunScriptToString("JSON.stringify(events[1].slice(3))"),
      "[\"foreground-tab\",true,10,20,300,200,\"data:text/"
      "html,x\",\"child\",{\"url\":\"https://referrer.test/"
      "\",\"policy\":\"default\"},\"left=10,top=20,width=300,height=200\","
      "null]");
  EXPECT_EQ(env_.RunScriptToString("child.getURL()"), "data:text/html,x");
  // The did-navigate listener was added from inside did-create-window, so this being true shows
  // that the load commits after the script has had its chance to adopt or refuse.
  EXPECT_EQ(env_.RunScriptToString("globalThis.childNavigated"), "true");

  // Preventing the adoption destroys the new page.
  env_.RunScript(
      "contents.once('did-create-window', (e, page) => { globalThis.refused = "
      "page; e.preventDefault(); })");
  OpenWindow("data:text/html,y", "");
  // Its object reads as destroyed, the wrapper gone with the page.
  EXPECT_EQ(env_.RunScriptToString("refused.isDestroyed()"), "true");
  content::WebContents* adopted = nullptr;
  // `child` is the page adopted earlier. It still converts to a live contents, so destroying the
  // refused page left its sibling alone.
  EXPECT_TRUE(ConvertV8ToWebContents(env_.isolate(), env_.RunScript("child"),
                                     &adopted));
  EXPECT_NE(adopted, nullptr);
  // These two globals were set by listeners and not through Publish(), so they are not in `pages`
  // and TearDown would not clear them.
  env_.RunScript("globalThis.child = globalThis.refused = undefined");
}

// Asks the browser client directly, so no window is made. The rows show the order of authority: a
// page with a wrapper follows its own preferences whatever the application says, and the
// application's answer counts only for a page without one. With neither, the answer is no.
TEST_F(WebContentsDelegateTest, WindowOpeningNeedsTheHoldersLeave) {
  struct Case {
    const char* name;
    const char* preferences;
    bool runtime_page;  // Else a contents the runtime did not make.
    // The first row uses 0, a refusing application, to show that the holder's leave is enough
    // without it.
    int application;    // -1: no application object, else its answer.
    bool opened;
  } cases[] = {
      {"holder allows", "{}", true, 0, true},
      {"holder forbids, application agrees", "{disablePopups: true}", true, 1,
       false},
      {"no holder, application agrees", "{}", false, 1, true},
      {"no holder, application refuses", "{}", false, 0, false},
      {"no holder, no application", "{}", false, -1, false},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // The client is given a plain pointer to this object, so the delegate is set back to null at
    // the end of each round, before the object is destroyed.
    std::unique_ptr<WindowOpenAnswer> answer;
    if (test_case.application >= 0) {
      answer = std::make_unique<WindowOpenAnswer>(test_case.application == 1);
      browser_client_.set_delegate(answer.get());
    }
    std::unique_ptr<content::WebContents> bare;
    content::WebContents* page = nullptr;
    if (test_case.runtime_page) {
      page = MakeContents("page", Kind::kWindow, nullptr, test_case.preferences)
                 ->web_contents();
    } else {
      // Made through the content layer alone, so no WebContentsWrapper holds it.
      bare = content::WebContents::Create(content::WebContents::CreateParams(
          AppBrowserContext::DefaultWithOptions({})));
      page = bare.get();
    }
    // Starts as true so that a call that forgets to write it is noticed in the row where script
    // access must be granted.
    bool no_javascript_access = true;
    const bool allowed = browser_client_.CanCreateWindow(
        page->GetPrimaryMainFrame(), GURL(), GURL("data:text/html,x"), {}, "",
        content::kNewForegroundTab, "", true, false, &no_javascript_access);
    EXPECT_EQ(allowed, test_case.opened);
    // Access is given only to a window opened for a wrapped page. In the row "no holder,
    // application agrees" the window opens, yet the value must stay true.
    EXPECT_EQ(no_javascript_access,
              !(test_case.runtime_page && test_case.opened));
    browser_client_.set_delegate(nullptr);
  }
}

// First the text for each number, including ones outside the known range, then what the opener
// does with a background tab and with the current tab.
TEST_F(WebContentsDelegateTest, UrlsWithADisposition) {
  // Every disposition other than the current tab asks for a window.
  struct Case {
    int32_t disposition;
    const char* text;
  } cases[] = {
      {0, "other"},          {2, "foreground-tab"}, {3, "foreground-tab"},
      {4, "background-tab"}, {5, "new-window"},     {6, "new-window"},
      {7, "save-to-disk"},   {8, "other"},          {-1, "other"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.disposition);
    // Compares the characters, not the pointers. Several numbers share one text: 2 and 3 both give
    // "foreground-tab", 5 and 6 both "new-window", and 0, 8 and -1 fall back to "other".
    EXPECT_STREQ(WindowOpenDispositionText(test_case.disposition),
                 test_case.text);
  }
  env_.RunScript("events = [];");
  content::OpenURLParams params;
  params.url = GURL("data:text/html,elsewhere");
  params.disposition = content::kNewBackgroundTab;
  opener_->web_contents()->OpenURLFromPage(params);
  env_.RunUntilIdle();
  // The whole list is compared, so any navigation of the opener's own would show up here as a
  // further entry.
  EXPECT_EQ(Events(),
            "[[\"open-window\",\"data:text/html,elsewhere\",\"\","
            "\"background-tab\",\"\",{\"url\":\"\",\"policy\":\"default\"},"
            "null]]");

  // The current tab: the same contents navigates, no window is asked for.
  env_.RunScript("events = [];");
  // The same parameters again with only the disposition changed, so the different outcome is due
  // to that field.
  params.disposition = content::kCurrentTab;
  opener_->web_contents()->OpenURLFromPage(params);
  env_.RunUntilIdle();
  // A real navigation emits other events as well, so the list is narrowed to the two names that
  // tell the paths apart.
  EXPECT_EQ(env_.RunScriptToString("events.map((e) => e[1]).filter((n) => "
                                   "n === 'open-window' || n === "
                                   "'did-navigate').join()"),
            "did-navigate");
  EXPECT_EQ(env_.RunScriptToString("contents.getURL()"),
            "data:text/html,elsewhere");
}

// Feeds notices straight into the contents and compares the full list, which checks their order
// and that none is emitted twice.
TEST_F(WebContentsDelegateTest, PageNotices) {
  content::WebContents* page = opener_->web_contents();
  env_.RunScript("events = [];");
  // The colour has its alpha in the top byte, which the text leaves out: 0xFF102030 becomes
  // "#102030". A page that withdraws its colour gives null, not an empty string.
  page->OnThemeColor(0xFF102030);
  page->OnThemeColor(std::nullopt);
  page->OnConsoleMessage(page->GetPrimaryMainFrame(), 2, u"careful", 7,
                         u"page.js");
  page->OnMediaPlaying(true);
  page->OnMediaPlaying(false);
  page->SetPageFocus(true);
  page->SetPageFocus(false);
  // Four icons go in and two addresses come out: the touch icon is left out, the second b.ico is
  // folded into the first, and a.ico comes before b.ico although it was given later.
  page->OnDocumentFavicons(
      page->GetPrimaryMainFrame(),
      {{GURL("https://h/b.ico"), content::FaviconURL::IconType::kFavicon},
       {GURL("https://h/a.ico"), content::FaviconURL::IconType::kFavicon},
       {GURL("https://h/b.ico"), content::FaviconURL::IconType::kFavicon},
       {GURL("https://h/t.png"), content::FaviconURL::IconType::kTouchIcon}});
  EXPECT_EQ(Events(),
            "[[\"did-change-theme-color\",\"#102030\"],"
            "[\"did-change-theme-color\",null],"
            "[\"page-console-log\",[\"frame\",\"level\",\"message\","
            "\"lineNumber\",\"sourceId\",\"number\"]],"
            "[\"media-started-playing\"],[\"media-paused\"],[\"focus\"],"
            "[\"blur\"],"
            "[\"page-favicon-updated\",[\"https://h/a.ico\",\"https://h/"
            "b.ico\"]]]");
}

// PageNotices sees only the key names of this event; here a listener reads the values. Level 3
// appears twice, as the text "error" and as the plain number.
TEST_F(WebContentsDelegateTest, ConsoleMessageDetails) {
  // The frame is compared inside the script because identity would be lost in JSON: it must be the
  // very object `contents.mainFrame` returns.
  env_.RunScript(
      "contents.on('page-console-log', (e) => { globalThis.message = "
      "JSON.stringify([e.frame === contents.mainFrame, e.level, e.message, "
      "e.lineNumber, e.sourceId, e.number]); });");
  content::WebContents* page = opener_->web_contents();
  page->OnConsoleMessage(page->GetPrimaryMainFrame(), 3, u"broken", 12,
                         u"app.js");
  EXPECT_EQ(env_.RunScriptToString("message"),
            "[true,\"error\",\"broken\",12,\"app.js\",3]");
}

// Records bounds requests as the web window would follow them.
class BoundsObserver : public WebContentsWrapperObserver {
 public:
  void OnBoundsRequested(const gfx::Rect& bounds) override {
    requested.push_back(bounds);
  }
  // In order of arrival, so a request that should have been held back would show as a further
  // element.
  std::vector<gfx::Rect> requested;
};

// Observers hear of a request only after the script's listeners have had the chance to prevent it.
TEST_F(WebContentsDelegateTest, BoundsRequestsReachTheWindowUnlessPrevented) {
  BoundsObserver observer;
  opener_->AddObserver(&observer);
  env_.RunScript("events = [];");
  opener_->web_contents()->RequestBoundsFromPage(gfx::Rect(1, 2, 30, 40));
  EXPECT_EQ(Events(),
            "[[\"content-bounds-updated\",{\"x\":1,\"y\":2,\"width\":30,"
            "\"height\":40}]]");
  env_.RunScript(
      "contents.once('content-bounds-updated', (e) => e.preventDefault())");
  opener_->web_contents()->RequestBoundsFromPage(gfx::Rect(5, 5, 5, 5));
  // Two requests were made and one arrived. The second, (5, 5, 5, 5), was prevented by the
  // listener and so is missing here.
  ASSERT_EQ(observer.requested.size(), 1u);
  EXPECT_EQ(observer.requested[0], gfx::Rect(1, 2, 30, 40));
  // The observer is on the stack and the opener outlives it, so it must be taken off the list
  // before the test returns.
  opener_->RemoveObserver(&observer);
}

// Each row enters and leaves once. The page's own flag and the window's full screen are checked
// apart, because without a window only the flag can change, and a window that was full screen
// beforehand must not be taken out of it.
TEST_F(WebContentsDelegateTest, HtmlFullScreen) {
  struct Case {
    const char* name;
    bool window;
    bool window_full_screen;
    bool window_after;  // The window's full screen after entering and leaving.
  } cases[] = {
      {"no owner window: flag and events only", false, false, false},
      {"an ordinary window follows the page", true, false, false},
      {"a full-screen window stays so", true, true, true},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    WebContentsWrapper* page = MakeContents("page", Kind::kWindow);
    FakeHostWindow window;
    if (test_case.window) {
      window.SetFullScreen(test_case.window_full_screen);
      page->AttachToHostWindow(window.GetWeakPtr());
    }
    // Cleared after the window is attached, so the two events expected below come from entering
    // and leaving alone.
    env_.RunScript("events = [];");
    page->web_contents()->EnterFullscreenFromPage(
        page->web_contents()->GetPrimaryMainFrame());
    env_.RunUntilIdle();
    // Without a window the page itself cannot ask: its wrapper can.
    if (!test_case.window) {
      EXPECT_FALSE(page->IsHtmlFullScreen());
      page->SetHtmlFullScreen(true);
    }
    EXPECT_TRUE(page->IsHtmlFullScreen());
    // With a window, both rows expect full screen here, whether the page caused it or the window
    // was in it already. Without one, the fake window was never attached and must stay as it was.
    EXPECT_EQ(window.IsFullscreen(), test_case.window);
    // The engine's question is about one contents: only a page that went
    // into its window's full screen is in it.
    EXPECT_EQ(page->IsFullscreenForTabOrPending(page->web_contents()),
              test_case.window);
    EXPECT_FALSE(page->IsFullscreenForTabOrPending(opener_->web_contents()));
    if (test_case.window) {
      page->web_contents()->ExitFullscreen();
    } else {
      page->SetHtmlFullScreen(false);
    }
    EXPECT_FALSE(page->IsHtmlFullScreen());
    EXPECT_FALSE(page->IsFullscreenForTabOrPending(page->web_contents()));
    // The ordinary window goes back to normal, while the one that was full screen before the page
    // asked is still so.
    EXPECT_EQ(window.IsFullscreen(), test_case.window_after);
    // Each event comes exactly once, also in the row where the window's own state does not change
    // at all.
    EXPECT_EQ(Events("e[1]"),
              "[\"enter-html-full-screen\",\"leave-html-full-screen\"]");
    // Detached before `window` goes out of scope at the end of the round.
    page->AttachToHostWindow(nullptr);
  }
}

// A window's compositor may throttle only while each page attached to it allows that. One refusing
// page is enough to turn it off, and its leaving, by detaching or by being destroyed, turns it on
// again.
TEST_F(WebContentsDelegateTest, PagesAreTheirWindowsThrottlingSources) {
  FakeHostWindow window;
  views::Compositor* compositor = window.widget()->GetCompositor();
  ASSERT_TRUE(compositor);
  WebContentsWrapper* allowing = MakeContents("allowing", Kind::kWindow);
  WebContentsWrapper* refusing = MakeContents(
      "refusing", Kind::kWindow, nullptr, "({backgroundThrottling: false})");
  EXPECT_TRUE(allowing->AllowsThrottling());
  EXPECT_FALSE(refusing->AllowsThrottling());
  allowing->AttachToHostWindow(window.GetWeakPtr());
  EXPECT_TRUE(compositor->background_throttling);
  // Now one page allows and one refuses; the refusal wins although the allowing page was attached
  // first.
  refusing->AttachToHostWindow(window.GetWeakPtr());
  EXPECT_FALSE(compositor->background_throttling);
  // Attaching to null is how a page leaves its window.
  refusing->AttachToHostWindow(nullptr);
  EXPECT_TRUE(compositor->background_throttling);
  // A page that goes leaves its window's sources.
  refusing->AttachToHostWindow(window.GetWeakPtr());
  EXPECT_FALSE(compositor->background_throttling);
  // Taken before Destroy(), since the plain pointer `refusing` must not be used once the page is
  // gone.
  base::WeakPtr<WebContentsWrapper> weak_refusing = refusing->GetWeakPtr();
  refusing->Destroy();
  env_.RunUntilIdle();
  EXPECT_FALSE(weak_refusing);
  EXPECT_TRUE(compositor->background_throttling);
  // The remaining page is detached while the window still exists.
  allowing->AttachToHostWindow(nullptr);
}

TEST_F(WebContentsDelegateTest, GuestsAndTheirEmbedders) {
  // Without a live embedder a guest is a window.
  EXPECT_EQ(MakeContents("lone", Kind::kGuest)->kind(), Kind::kWindow);
  // The same kind as the lone page above, but with a live embedder it is kept.
  WebContentsWrapper* guest = MakeContents("guest", Kind::kGuest, opener_);
  ASSERT_EQ(guest->kind(), Kind::kGuest);
  EXPECT_EQ(guest->embedder(), opener_);

  // The embedder follows its guest into full screen and out of it.
  env_.RunScript("events = [];");
  guest->SetHtmlFullScreen(true);
  EXPECT_TRUE(opener_->IsHtmlFullScreen());
  guest->SetHtmlFullScreen(false);
  EXPECT_FALSE(opener_->IsHtmlFullScreen());
  // In both directions the embedder's event comes before the guest's own, though the call was made
  // on the guest.
  EXPECT_EQ(Events("e[0] + ' ' + e[1]"),
            "[\"contents enter-html-full-screen\",\"guest "
            "enter-html-full-screen\",\"contents leave-html-full-screen\","
            "\"guest leave-html-full-screen\"]");
  // Guests leave with their embedder.
  guest->SetHtmlFullScreen(true);
  // The other direction: full screen is ended on the embedder, and the guest must not be left
  // believing it is still in it.
  opener_->SetHtmlFullScreen(false);
  EXPECT_FALSE(guest->IsHtmlFullScreen());

  // Destroyed from inside its own emission: the deletion waits for the
  // next task.
  env_.RunScript("guest.on('media-started-playing', () => guest.destroy());");
  content::WebContents* contents = guest->web_contents();
  base::WeakPtr<WebContentsWrapper> weak_guest = guest->GetWeakPtr();
  contents->OnMediaPlaying(true);
  // Read right after the emission that called destroy(). The wrapper still has its contents,
  // because deleting it there would pull the object from under its own running emit. After the
  // idle run only the weak pointer may be looked at.
  EXPECT_EQ(guest->web_contents(), contents);
  env_.RunUntilIdle();
  // The wrapper goes with its page.
  EXPECT_FALSE(weak_guest && weak_guest->web_contents());
}

// The system's values are replaced before each page is made, and the preferences are then read
// from the new page, so each row sees what creation filled in.
TEST_F(WebContentsDelegateTest, RendererPreferencesFromTheSystem) {
  // Holds the application's locale, which leads the accept list. It has to stay alive while the
  // pages are made.
  AppBrowserProcess process;
  process.SetApplicationLocale("en-US");
  // Row one: en-US is the application's locale, so it goes first and is not repeated, giving
  // "en-US,fr-FR,de". For the caret, 530 is a plain interval, INFINITE means no blinking and
  // becomes a zero interval, and 0, with which Windows reports a failure, leaves the preference
  // unset.
  struct Case {
    std::vector<std::u16string> languages;
    UINT blink;
    std::string accept;
    std::optional<base::TimeDelta> interval;
  } cases[] = {
      {{u"fr-FR", u"en-US", u"de"},
       530,
       "en-US,fr-FR,de",
       base::Milliseconds(530)},
      {{u"en-US"}, INFINITE, "en-US", base::TimeDelta()},
      {{}, 0, "en-US", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accept);
    win::SetGlobalizationLanguagesForTesting(c.languages);
    win::SetCaretBlinkTimeForTesting(c.blink);
    WebContentsWrapper* page = MakeContents("prefs", Kind::kWindow);
    ASSERT_TRUE(page);
    const content::RendererPreferences* prefs =
        page->web_contents()->GetMutableRendererPrefs();
    EXPECT_EQ(prefs->accept_languages, c.accept);
    EXPECT_EQ(prefs->caret_blink_interval, c.interval);
    // Text is drawn as the system's font settings say.
    const gfx::FontRenderParams& fonts = gfx::GetDefaultFontRenderParams();
    EXPECT_EQ(prefs->should_antialias_text, fonts.antialiasing);
    EXPECT_EQ(prefs->use_subpixel_positioning, fonts.subpixel_positioning);
    EXPECT_EQ(prefs->hinting, fonts.hinting);
    EXPECT_EQ(prefs->use_autohinter, fonts.autohinter);
    EXPECT_EQ(prefs->use_bitmaps, fonts.use_bitmaps);
    EXPECT_EQ(prefs->subpixel_rendering, fonts.subpixel_rendering);
    // The preferences reach the renderer in one update, not one for each field that was set.
    EXPECT_EQ(page->web_contents()->renderer_prefs_sync_count(), 1);
  }
  // The replaced languages are process-wide and would otherwise show in later tests.
  win::ResetLanguagesForTesting();
}

// Goes through the helpers attached to one page: zoom, front-end host, permission requests, media
// requests and permission checks. The release at the end destroys the page, so nothing that needs
// it may come after.
TEST_F(WebContentsDelegateTest, ThePagesHelpers) {
  content::WebContents* page = opener_->web_contents();
  ZoomController* zoom = ZoomController::FromWebContents(page);
  ASSERT_TRUE(zoom);
  // No default factor until one is given.
  EXPECT_EQ(zoom->GetDefaultZoomFactor(), ZoomController::kUnsetZoomFactor);
  EXPECT_EQ(zoom->GetZoomLevel(), 0.0);
  ASSERT_TRUE(opener_->front_end_host());
  EXPECT_EQ(opener_->front_end_host()->GetWebContents(), page);
  EXPECT_TRUE(opener_->front_end_host()->GetView());

  // The helper asks the context's permission manager, one type per
  // request.
  PermissionHelper* helper = PermissionHelper::FromWebContents(page);
  ASSERT_TRUE(helper);
  // Types in the order the handler was asked. The five requests below must give 46, 39, 38, 48 and
  // 8, one each and in the order of the calls.
  std::vector<int32_t> asked;
  auto* context = static_cast<AppBrowserContext*>(page->GetBrowserContext());
  context->GetPermissionManager()->InstallRequestHandler(base::BindRepeating(
      [](std::vector<int32_t>* asked, content::WebContents*,
         blink::PermissionType type,
         AppPermissionManager::StatusCallback answer,
         const base::Value::Dict&) {
        asked->push_back(static_cast<int32_t>(type));
        std::move(answer).Run(blink::mojom::PermissionStatus::GRANTED);
      },
      &asked));
  std::vector<bool> answers;
  // A once-callback is used up by running, so each request gets a new one. They all append to the
  // same vector, so a callback that is dropped or run twice changes its length.
  auto record = [&answers]() {
    return base::BindOnce([](std::vector<bool>* answers,
                             bool granted) { answers->push_back(granted); },
                          &answers);
  };
  helper->RequestFullscreenPermission(page->GetPrimaryMainFrame(), record());
  helper->RequestPointerLock(true, false, record());
  helper->RequestKeyboardLock(false, record());
  helper->RequestOpenExternal(page->GetPrimaryMainFrame(), false,
                              GURL("mailto:a@b"), record());
  // Permission is granted, but the request names no audio or video. The value recorded is
  // therefore true when no device came back and the result says not supported, unlike the four
  // above, which record the grant itself.
  helper->RequestMediaAccessPermission(
      {}, base::BindOnce(
              [](std::vector<bool>* answers,
                 const content::MediaStreamDevices& devices, int32_t result) {
                answers->push_back(devices.empty() &&
                                   result == content::kMediaNotSupported);
              },
              &answers));
  env_.RunUntilIdle();
  EXPECT_EQ(asked, (std::vector<int32_t>{46, 39, 38, 48, 8}));
  EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true, true}));

  // Media requests as the engine plays them: the kinds the handler reads,
  // and the devices and result each answer gives.
  std::vector<std::string> kinds;
  // The handler reads this through a pointer, so a row can change the answer without a new handler
  // being installed.
  bool grant = true;
  // Takes the place of the first handler, so `asked` gets no further entries.
  context->GetPermissionManager()->InstallRequestHandler(base::BindRepeating(
      [](std::vector<std::string>* kinds, bool* grant, content::WebContents*,
         blink::PermissionType, AppPermissionManager::StatusCallback answer,
         const base::Value::Dict& details) {
        std::string text;
        for (const base::Value& kind : *details.FindList("mediaTypes")) {
          text += kind.GetString() + ",";
        }
        kinds->push_back(text);
        std::move(answer).Run(*grant ? blink::mojom::PermissionStatus::GRANTED
                                     : blink::mojom::PermissionStatus::DENIED);
      },
      &kinds, &grant));
  // One microphone and two cameras: enough to tell the default camera, cam-1, from one chosen by
  // its identifier, cam-2.
  content::MediaDevicesController::GetInstance()->SetDevicesForTesting(
      {{content::kMediaDeviceAudioCapture, "mic-1", "Mic One"},
       {content::kMediaDeviceVideoCapture, "cam-1", "Cam One"},
       {content::kMediaDeviceVideoCapture, "cam-2", "Cam Two"}});
  // Type 0 asks for nothing of that sort. Some rows to note: a video type of 5 without an
  // identifier gets "screen:-1:0", and with "window:7:9" that identifier is kept. With "bogus" the
  // whole request fails with result 3, so the sound asked for with it is not given either. A
  // refusal gives result 1 and no devices.
  struct MediaCase {
    int32_t audio;
    int32_t video;
    std::vector<std::string> video_ids;
    bool granted;
    const char* kinds;
    const char* answer;  // "<result>:<type>/<id>/<name>;..."
  } const media_cases[] = {
      {1, 0, {}, true, "audio,", "0:1/mic-1/Mic One;"},
      {0, 2, {}, true, "video,", "0:2/cam-1/Cam One;"},
      {1,
       2,
       {"cam-2"},
       true,
       "audio,video,",
       "0:1/mic-1/Mic One;2/cam-2/Cam Two;"},
      {1, 0, {}, false, "audio,", "1:"},
      {0, 5, {}, true, "", "0:5/screen:-1:0/Screen;"},
      {6,
       5,
       {"window:7:9"},
       true,
       "",
       "0:6/loopback/System Audio;5/window:7:9/Screen;"},
      {6, 5, {"bogus"}, true, "", "3:"},
      {3, 0, {}, true, "", "0:3//;"},
      {0, 4, {}, true, "", "0:4//;"},
      {0, 7, {}, true, "", "12:"},
  };
  for (const MediaCase& c : media_cases) {
    kinds.clear();
    grant = c.granted;
    content::MediaStreamRequest request;
    // The pair names the asking frame, its process first and then the frame within it.
    request.render_process_id =
        page->GetPrimaryMainFrame()->GetGlobalId().first;
    request.render_frame_id = page->GetPrimaryMainFrame()->GetGlobalId().second;
    request.audio_type = c.audio;
    request.video_type = c.video;
    request.requested_video_device_ids = c.video_ids;
    // Starts empty, which matches no row, so a request whose callback never runs fails the
    // comparison.
    std::string answer;
    helper->RequestMediaAccessPermission(
        request,
        base::BindOnce(
            [](std::string* answer, const content::MediaStreamDevices& devices,
               int32_t result) {
              *answer = std::to_string(result) + ":";
              for (const content::MediaStreamDevice& device : devices) {
                *answer += std::to_string(device.type) + "/" + device.id + "/" +
                           device.name + ";";
              }
            },
            &answer));
    env_.RunUntilIdle();
    // Exactly one entry: sound and camera together are one question, "audio,video,", not two. An
    // empty text still counts as an entry, since the handler is asked for the screen rows too,
    // with an empty list of kinds.
    EXPECT_EQ(kinds, std::vector<std::string>{c.kinds}) << c.answer;
    EXPECT_EQ(answer, c.answer);
  }
  // A granted camera request with no camera has no hardware.
  content::MediaDevicesController::GetInstance()->SetDevicesForTesting({});
  grant = true;
  std::string none;
  content::MediaStreamRequest camera;
  camera.video_type = content::kMediaDeviceVideoCapture;
  // Result 4 differs from the 1 of a refusal, so the page can tell a missing camera from a user
  // who said no.
  helper->RequestMediaAccessPermission(
      camera,
      base::BindOnce([](std::string* none, const content::MediaStreamDevices&,
                        int32_t result) { *none = std::to_string(result); },
                     &none));
  env_.RunUntilIdle();
  EXPECT_EQ(none, "4");
  // The handler is bound to pointers to this test's locals and must be gone before they are.
  context->GetPermissionManager()->InstallRequestHandler({});

  // The checks: media by its kind (audio 8, any other 9), serial ports 49,
  // each with the origin.
  std::vector<std::string> checked;
  // Unlike a request, a check is answered by its return value, with no callback. The handler notes
  // what it was given and refuses sound capture alone, so that both answers are seen below.
  context->GetPermissionManager()->InstallCheckHandler(base::BindRepeating(
      [](std::vector<std::string>* checked, content::WebContents*,
         blink::PermissionType type, const GURL&,
         const base::Value::Dict& details) {
        const std::string* kind = details.FindString("mediaType");
        // A check without a media kind, such as the one for serial ports, is noted with "-".
        checked->push_back(std::to_string(static_cast<int>(type)) + " " +
                           *details.FindString("securityOrigin") + " " +
                           (kind ? *kind : "-"));
        return type != blink::PermissionType::AUDIO_CAPTURE;
      },
      &checked));
  EXPECT_FALSE(helper->CheckMediaAccessPermission(GURL("https://h/"), 1));
  EXPECT_TRUE(helper->CheckMediaAccessPermission(GURL("https://h/"), 2));
  EXPECT_TRUE(helper->CheckMediaAccessPermission(GURL("https://h/"), 5));
  EXPECT_TRUE(helper->CheckSerialPortPermission(
      url::Origin::Create(GURL("https://s.test/page"))));
  EXPECT_EQ(checked, (std::vector<std::string>{
                         "8 https://h/ audio", "9 https://h/ video",
                         "9 https://h/ unknown", "49 https://s.test/ -"}));
  context->GetPermissionManager()->InstallCheckHandler({});

  // The front-end host gives the page back without destroying it.
  std::unique_ptr<content::WebContents> released =
      opener_->front_end_host()->ReleaseWebContents();
  EXPECT_EQ(released.get(), page);
  EXPECT_EQ(opener_->front_end_host()->GetView(), nullptr);
  // The test, now the owner, destroys the contents; the wrapper outlives it and must report null
  // instead of an old pointer.
  released.reset();
  EXPECT_EQ(opener_->web_contents(), nullptr);
}

// Sends a page to a mailto: address and counts the calls that reach the shell. The address must
// never commit in the page, whether it was opened outside or refused.
TEST_F(WebContentsDelegateTest, ExternalProtocols) {
  // Without a permission handler a page needs the user's gesture.
  struct Case {
    const char* name;
    bool gesture;
    bool helper;
    size_t opened;
  } cases[] = {
      {"gesture", true, true, 1},
      {"no gesture", false, true, 0},
      {"no permission helper", true, false, 0},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // The record of calls is process-wide, so each row starts it afresh.
    win::ResetShellForTesting();
    base::RunLoop loop;
    // Tells whether the reply already came during the idle run, in which case there is nothing
    // left to wait for.
    bool replied = false;
    browser_client_.set_external_url_opener(base::BindRepeating(
        [](base::RunLoop* loop, bool* replied, const std::string& url) {
          OpenExternalAsync(
              url, {},
              base::BindOnce(
                  [](base::RunLoop* loop, bool* replied, std::string) {
                    *replied = true;
                    loop->Quit();
                  },
                  loop, replied));
        },
        &loop, &replied));
    std::unique_ptr<content::WebContents> bare;
    content::WebContents* page = nullptr;
    if (test_case.helper) {
      page = MakeContents("page", Kind::kWindow)->web_contents();
    } else {
      // A contents without a wrapper has no permission helper, so the address is dropped even with
      // a gesture.
      bare = content::WebContents::Create(content::WebContents::CreateParams(
          AppBrowserContext::DefaultWithOptions({})));
      page = bare.get();
    }
    content::NavigationController::LoadURLParams params(
        GURL("mailto:someone@example.test?subject=a b"));
    // Marks the load as the page's own doing, as a clicked link would be, so that the gesture is
    // what decides.
    params.is_renderer_initiated = true;
    params.has_user_gesture = test_case.gesture;
    page->GetController()->LoadURLWithParams(params);
    env_.RunUntilIdle();
    // Waits only in the row that expects a call. In the others no reply would ever come, and
    // running the loop would hang.
    if (test_case.opened && !replied) {
      loop.Run();
    }
    std::vector<win::ShellCallRecord> calls = win::ShellCallsForTesting();
    ASSERT_EQ(calls.size(), test_case.opened);
    if (!calls.empty()) {
      // The address reaches the shell in double quotes, with the space in the subject escaped: "a
      // b" becomes "a%20b".
      EXPECT_EQ(calls[0].file,
                u"\"mailto:someone@example.test?subject=a%20b\"");
    }
    EXPECT_EQ(page->GetLastCommittedURL().spec(), "");
    // The opener is bound to this round's loop and flag, so it is removed before they go out of
    // scope.
    browser_client_.set_external_url_opener({});
  }
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// The listener keeps the answer function, so the cases can call it after the emission has ended.
// The calls run in table order on one function, and that order matters to the final count.
TEST_F(WebContentsDelegateTest, RequestsAnsweredByTheScript) {
  std::vector<bool> answers;
  v8::Local<v8::Object> receiver = env_.RunScript("contents").As<v8::Object>();
  env_.RunScript(
      "contents.on('permission-asked', (details, answer) => { "
      "globalThis.details = details; globalThis.answer = answer; });");
  EmitRequestWithAnswerArgs(
      env_.isolate(), receiver, "permission-asked",
      env_.RunScript("({kind: 'fullscreen'})"),
      base::BindOnce([](std::vector<bool>* answers,
                        bool granted) { answers->push_back(granted); },
                     &answers));
  // The details come first: no event object.
  EXPECT_EQ(env_.RunScriptToString("details.kind"), "fullscreen");
  // A missing or non-boolean argument throws without using up the answer, so the later true still
  // counts. The false after it is accepted without an error and ignored.
  struct Case {
    const char* call;
    const char* outcome;
  } cases[] = {
      {"answer()", "TypeError"},
      {"answer('yes')", "TypeError"},
      {"answer(true)", "ok"},
      {"answer(false)", "ok"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.call);
    // The script's value is that of the branch that ran: 'ok', or the name of the error thrown.
    EXPECT_EQ(env_.RunScriptToString(std::string("try { ") + test_case.call +
                                     "; 'ok' } catch (e) { e.name }"),
              test_case.outcome);
  }
  // Only the first boolean answer counts.
  EXPECT_EQ(answers, std::vector<bool>{true});
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// Preferences set ahead apply to the next window opened and are then used up: two windows from the
// same opener come out offscreen and ordinary.
TEST_F(WebContentsDelegateTest, PendingPreferencesServeOneWindow) {
  env_.RunScript(
      "globalThis.kinds = []; contents.on('did-create-window', (e, page) => "
      "kinds.push(page));");
  // Set once for both of the openings that follow.
  opener_->SetPendingChildWindowPreferences(ScriptDictionary(
      env_.isolate(), env_.RunScript("({offscreen: true})").As<v8::Object>()));
  OpenWindow("data:text/html,a", "");
  OpenWindow("data:text/html,b", "");
  std::vector<Kind> kinds;
  for (int i = 0; i < 2; ++i) {
    // The unwrap checks the object against the wrapper's own type record and gives null on a
    // mismatch, so the pointer is tested before it is used.
    auto* page = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
        env_.isolate(), env_.RunScript("kinds[" + std::to_string(i) + "]"),
        &WebContentsWrapper::kWrapperInfo));
    ASSERT_TRUE(page);
    kinds.push_back(page->kind());
  }
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kOffscreen, Kind::kWindow}));
}

// A page closes only if both its document and the listeners let it. The listeners hear the
// document's answer as the event's argument and can hold back a close the document agreed to.
TEST_F(WebContentsDelegateTest, BeforeUnloadAnswers) {
  struct Case {
    const char* name;
    bool page_proceeds;
    bool listener_prevents;
    bool closed;
  } cases[] = {
      {"the page agrees", true, false, true},
      {"the page agrees, a listener holds it back", true, true, false},
      {"the page refuses", false, false, false},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    WebContentsWrapper* page = MakeContents("page", Kind::kWindow);
    // ClosePage() may delete the wrapper, so afterwards the page is looked at through this pointer
    // alone.
    base::WeakPtr<WebContentsWrapper> weak_page = page->GetWeakPtr();
    // Stores what the document will answer; the question itself is put by ClosePage() below.
    page->web_contents()->OnDocumentBeforeUnload(
        page->web_contents()->GetPrimaryMainFrame(), test_case.page_proceeds);
    if (test_case.listener_prevents) {
      env_.RunScript(
          "page.on('before-unload-result', (e) => e.preventDefault())");
    }
    env_.RunScript("events = [];");
    page->ClosePage();
    env_.RunUntilIdle();
    EXPECT_EQ(!weak_page || !weak_page->web_contents(), test_case.closed);
    // The "close " entry ends in a space because the event has no arguments and an empty slice
    // turns into empty text. Where the page stays, the list holds the result alone.
    EXPECT_EQ(Events("e[1] + ' ' + e.slice(2)"),
              std::string("[\"before-unload-result ") +
                  (test_case.page_proceeds ? "true" : "false") + "\"" +
                  (test_case.closed ? ",\"close \"" : "") + "]");
  }
  // Without the close path's priming the main frame was never acted in,
  // so the page's refusal does not hold it.
  WebContentsWrapper* page = MakeContents("page", Kind::kWindow);
  base::WeakPtr<WebContentsWrapper> weak_page = page->GetWeakPtr();
  content::WebContents* contents = page->web_contents();
  contents->OnDocumentBeforeUnload(contents->GetPrimaryMainFrame(), false);
  contents->DispatchBeforeUnload();
  env_.RunUntilIdle();
  EXPECT_TRUE(!weak_page || !weak_page->web_contents());
}

// Each page is made with kBackgroundPage as the default, so a row that falls back is told apart
// from one that really got a window. Names are matched by exact case, and a type that is not a
// string is ignored.
TEST_F(WebContentsDelegateTest, TheKindTheOptionsName) {
  struct Case {
    const char* preferences;
    Kind kind;
  } cases[] = {
      {"{}", Kind::kBackgroundPage},
      {"{type: 'window'}", Kind::kWindow},
      {"{type: 'browserView'}", Kind::kPageView},
      {"{type: 'backgroundPage'}", Kind::kBackgroundPage},
      // Kinds a script cannot make, and names of none, keep the default.
      {"{type: 'offscreen'}", Kind::kBackgroundPage},
      {"{type: 'remote'}", Kind::kBackgroundPage},
      {"{type: 'Window'}", Kind::kBackgroundPage},
      {"{type: 1}", Kind::kBackgroundPage},
      // A guest needs a live page to embed it.
      {"{type: 'webview'}", Kind::kWindow},
      {"{type: 'webview', embedder: contents}", Kind::kGuest},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.preferences);
    // No embedder is passed from C++. In the last row it comes from the options, where `contents`
    // is the global SetUp published.
    WebContentsWrapper* page = MakeContents("typed", Kind::kBackgroundPage,
                                            nullptr, test_case.preferences);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->kind(), test_case.kind);
    if (test_case.kind == Kind::kGuest) {
      EXPECT_EQ(page->embedder(), opener_);
    }
    // Each round reuses the same global, so the page is destroyed and its tasks are run before the
    // next one takes its place.
    page->Destroy();
    env_.RunUntilIdle();
  }
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// A frame in a chosen state.
class StateFrame : public content::RenderFrameHost {
 public:
  // Borrows the process of a real frame, so code that looks up the frame's process finds one that
  // exists, while liveness and activity are chosen freely. `like` must outlive this object.
  StateFrame(content::RenderFrameHost* like, bool live, bool active)
      : content::RenderFrameHost(like->GetProcess()->GetID(), 9999),
        like_(like),
        live_(live),
        active_(active) {}
  content::RenderProcessHost* GetProcess() const override {
    return like_->GetProcess();
  }
  int GetRoutingID() const override { return 9999; }
  // An inactive frame is shown as speculative, the state of one made ahead of a navigation's
  // commit.
  LifecycleState GetLifecycleState() const override {
    return active_ ? LifecycleState::kActive : LifecycleState::kSpeculative;
  }
  bool IsRenderFrameLive() const override { return live_; }

 private:
  content::RenderFrameHost* const like_;
  const bool live_;
  const bool active_;
};

// A frame is announced only when it is both live and active; each of the other rows lacks one of
// the two and must emit nothing.
TEST_F(WebContentsDelegateTest, FrameNotices) {
  struct Case {
    bool live;
    bool active;
    const char* events;
  } cases[] = {
      {true, true, "[\"frame-created [\\\"frame\\\"]\"]"},
      {true, false, "[]"},
      {false, true, "[]"},
  };
  content::RenderFrameHost* main =
      opener_->web_contents()->GetPrimaryMainFrame();
  for (const Case& test_case : cases) {
    SCOPED_TRACE(testing::Message() << test_case.live << test_case.active);
    env_.RunScript("events = [];");
    StateFrame frame(main, test_case.live, test_case.active);
    // The notice is handed straight to the wrapper, so the frame need not belong to the page's
    // frame tree.
    opener_->RenderFrameCreated(&frame);
    // e[2] is the details object that follows the event. Only its keys are printed, enough to show
    // that it carries the frame.
    EXPECT_EQ(Events("e[1] + ' ' + JSON.stringify(Object.keys(e[2]))"),
              test_case.events);
  }
  // Only the current view's end gives the second event.
  env_.RunScript("events = [];");
  // View 7 is not the current one and gives a single event; view 8 is and gives two, the general
  // one first.
  opener_->RenderViewDeleted(7, false);
  opener_->RenderViewDeleted(8, true);
  EXPECT_EQ(Events(),
            "[[\"render-view-deleted\",7],[\"render-view-deleted\",8],"
            "[\"current-render-view-deleted\",8]]");
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// The return value of the forward calls says whether the page gets the input; a listener that
// prevents the event keeps it from the page.
TEST_F(WebContentsDelegateTest, KeysAndMouseBeforeThePage) {
  env_.RunScript(
      "globalThis.keys = []; contents.on('before-input-event', (e, input) => "
      "{ keys.push(input.type); if (input.type === 'keyUp') "
      "e.preventDefault(); });");
  // The character event goes to the page without the listener hearing of it, so there are three
  // forwards but two entries in `keys`.
  struct Case {
    int32_t type;
    bool page_gets_it;
  } cases[] = {
      {blink::WebInputEvent::kRawKeyDown, true},
      {blink::WebInputEvent::kKeyUp, false},
      {blink::WebInputEvent::kChar, true},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.type);
    input::NativeWebKeyboardEvent event;
    event.SetType(test_case.type);
    event.windows_key_code = 0x41;
    EXPECT_EQ(opener_->web_contents()->ForwardKeyboardEvent(event),
              test_case.page_gets_it);
  }
  // A raw key-down reaches listeners as a key-down; characters never do.
  EXPECT_EQ(env_.RunScriptToString("keys.join()"), "keyDown,keyUp");

  env_.RunScript(
      "contents.once('before-mouse-event', (e) => e.preventDefault())");
  blink::WebMouseEvent mouse;
  mouse.SetType(blink::WebInputEvent::kMouseDown);
  // The same press is sent twice. The `once` listener stops the first and is gone by the second,
  // which goes through.
  EXPECT_FALSE(opener_->web_contents()->ForwardMouseEvent(mouse));
  EXPECT_TRUE(opener_->web_contents()->ForwardMouseEvent(mouse));
}

// Escape is used up by leaving full screen: the page does not get the key, and before-input-event
// is not emitted for it, so a script cannot hold the user in full screen by preventing it.
TEST_F(WebContentsDelegateTest, EscapeLeavesThePagesFullScreen) {
  FakeHostWindow window;
  opener_->AttachToHostWindow(window.GetWeakPtr());
  opener_->web_contents()->EnterFullscreenFromPage(
      opener_->web_contents()->GetPrimaryMainFrame());
  env_.RunUntilIdle();
  ASSERT_TRUE(window.IsFullscreen());
  // Added only after the page is in full screen, so the count covers the Escape key alone.
  env_.RunScript(
      "globalThis.keys = 0; contents.on('before-input-event', () => keys++);");
  input::NativeWebKeyboardEvent escape;
  escape.SetType(blink::WebInputEvent::kRawKeyDown);
  escape.windows_key_code = 0x1B;
  EXPECT_FALSE(opener_->web_contents()->ForwardKeyboardEvent(escape));
  EXPECT_FALSE(window.IsFullscreen());
  EXPECT_FALSE(opener_->IsHtmlFullScreen());
  EXPECT_EQ(env_.RunScriptToString("keys"), "0");
  opener_->AttachToHostWindow(nullptr);
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// The find reply maps in order: request 3, five matches, the selection's box, second match active.
// The same reply with its final flag unset comes first and must leave no entry.
TEST_F(WebContentsDelegateTest, ZoomFindAndMenuRequests) {
  content::WebContents* page = opener_->web_contents();
  env_.RunScript("events = [];");
  page->OnTargetUrl(GURL("https://h/next"));
  page->OnZoomRequest(true);
  page->OnZoomRequest(false);
  // Only the final report of a find is told.
  page->OnFindReply(3, 5, gfx::Rect(1, 2, 3, 4), 2, false);
  page->OnFindReply(3, 5, gfx::Rect(1, 2, 3, 4), 2, true);
  EXPECT_EQ(Events(),
            "[[\"update-target-url\",\"https://h/next\"],"
            "[\"zoom-changed\",\"in\"],[\"zoom-changed\",\"out\"],"
            "[\"found-in-page\",{\"requestId\":3,\"matches\":5,"
            "\"selectionArea\":{\"x\":1,\"y\":2,\"width\":3,\"height\":4},"
            "\"activeMatchOrdinal\":2,\"finalUpdate\":true}]]");
  env_.RunScript("events = [];");
  // True means the menu request was handled. The list is then read by name only, as the details
  // are not the point here.
  EXPECT_TRUE(page->OnContextMenu(page->GetPrimaryMainFrame(), {}));
  EXPECT_EQ(Events("e[1]"), "[\"context-menu\"]");
}

// Counts the page's mouse presses, as the web window hears them.
class MouseDownObserver : public WebContentsWrapperObserver {
 public:
  void OnPageMouseDown() override { ++presses; }
  // Counts calls only, as the notice has no arguments to keep.
  int presses = 0;
};

// The three mouse inputs all go to the page and give script events, but the observer is told of
// the press alone.
TEST_F(WebContentsDelegateTest, PressesReachObserversAndResponsivenessEmits) {
  MouseDownObserver observer;
  opener_->AddObserver(&observer);
  env_.RunScript("events = [];");
  content::WebContents* page = opener_->web_contents();
  blink::WebMouseEvent mouse;
  // No listener prevents anything, so each forward must return true.
  for (int32_t type :
       {blink::WebInputEvent::kMouseDown, blink::WebInputEvent::kMouseUp,
        blink::WebInputEvent::kMouseMove}) {
    mouse.SetType(type);
    EXPECT_TRUE(page->ForwardMouseEvent(mouse));
  }
  // Only the press; the observer notice carries nothing.
  EXPECT_EQ(observer.presses, 1);
  page->OnRendererResponsive();
  // The responsive event has no arguments after its event object.
  EXPECT_EQ(Events("e.slice(1).length + e[1]"),
            "[\"2before-mouse-event\",\"2before-mouse-event\","
            "\"2before-mouse-event\",\"1responsive\"]");
  opener_->RemoveObserver(&observer);
}

// Sends both lock requests from the page's side under a handler that grants, then one that
// refuses. Pointer lock ends in a result code, 0 or 4, and keyboard lock in a plain yes or no.
TEST_F(WebContentsDelegateTest, LocksFollowThePermissionAnswer) {
  content::WebContents* page = opener_->web_contents();
  auto* context = static_cast<AppBrowserContext*>(page->GetBrowserContext());
  for (bool granted : {true, false}) {
    SCOPED_TRACE(granted);
    // The answer is bound by value, so the handler does not depend on the loop variable; each
    // round's handler takes the place of the one before.
    context->GetPermissionManager()->InstallRequestHandler(base::BindRepeating(
        [](bool granted, content::WebContents*, blink::PermissionType,
           AppPermissionManager::StatusCallback answer,
           const base::Value::Dict&) {
          std::move(answer).Run(granted
                                    ? blink::mojom::PermissionStatus::GRANTED
                                    : blink::mojom::PermissionStatus::DENIED);
        },
        granted));
    page->RequestPointerLockFromPage(true, false);
    page->RequestKeyboardLockFromPage(false);
    env_.RunUntilIdle();
    EXPECT_EQ(page->pointer_lock_result(), granted ? 0 : 4);
    EXPECT_EQ(page->keyboard_lock_result(), granted);
  }
  context->GetPermissionManager()->InstallRequestHandler({});
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

TEST_F(WebContentsDelegateTest, FramesMadeForANavigationAreNotAnnounced) {
  // Another site commits in a host made for the navigation, not yet active
  // when it is made.
  base::FilePath page = root_.GetPath().Append("a.html");
  // The file has to exist before the load, and it lies in the fixture's own directory, so it is
  // deleted with it.
  ASSERT_TRUE(base::WriteFile(page, "<p>a</p>"));
  // The path is absolute and starts with a slash, so the address ends up with the usual three.
  env_.RunScript("contents.loadPage('file://" + page.value() + "', {})");
  env_.RunUntilIdle();
  // The list is cleared in the same script that starts the second load, so nothing from the first
  // load can be counted.
  env_.RunScript("events = []; contents.loadPage('data:text/html,b', {})");
  env_.RunUntilIdle();
  // Checked first because the missing frame-created below would prove nothing if the second load
  // had not committed.
  EXPECT_EQ(env_.RunScriptToString("events.some((e) => e[1] === "
                                   "'did-navigate')"),
            "true");
  EXPECT_EQ(env_.RunScriptToString("events.some((e) => e[1] === "
                                   "'frame-created')"),
            "false");
}

}  // namespace
}  // namespace vireo
