// Pages committed in a real renderer child: the web-contents object sees the
// document events the child's DOM reports, in the engine's order.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_contents_delegate.h"
#include "platform/content/public/common/content_client.h"
#include "platform/gin/converter.h"
#include "src/bridge/emitter_prototype.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_browser_client_delegate.h"
#include "src/browser/navigation_event_throttle.h"
#include "src/common/mojom/renderer_to_main_ipc.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/renderer/test/page_document_test_renderer_client.h"
#include "tests/support/node/node_test_environment.h"
#include "tests/support/renderer/renderer_child_link.h"

namespace vireo {
namespace {

// Commits each document in a renderer child that parses it with the page
// DOM and reports its events back; they reach the contents as a renderer's
// would.
class ChildRendererCommitter : public content::DocumentCommitter,
                               public test::PageEventRecorder {
 public:
  // Launches the child, then blocks until it reports "started". A failed launch returns false at
  // once, without waiting for a report that cannot come.
  bool Start() {
    return child_.Launch(kPageDocumentTestRendererSwitch, nullptr) &&
           WaitFor("started");
  }
  void Stop() { child_.Close(); }

  // Acts as the page: follows the link `selector` matches.
  void Click(const std::string& selector) { child_.Send("click", selector); }
  // Acts as the page: opens a window, logs to the console.
  void Open(const std::string& url,
            const std::string& name,
            const std::string& features) {
    // Newlines separate the three fields, so none of them may contain one; an empty name or
    // feature string still keeps its place.
    child_.Send("open", url + "\n" + name + "\n" + features);
  }
  // The level goes first with nothing after it, so Log(2, "careful now") sends "2careful now".
  // Keep levels to one digit, since OnEvent reads just one character for the level on the way
  // back.
  void Log(int level, const std::string& message) {
    child_.Send("console", std::to_string(level) + message);
  }

  // content::DocumentCommitter:
  void CommitDocument(content::RenderFrameHost* frame,
                      const GURL& url,
                      std::string body) override {
    // The id is kept, not the frame pointer, because the child's reports arrive later and the
    // frame may be destroyed in between. Each commit overwrites it, so every report is credited to
    // the frame committed last.
    frame_id_ = frame->GetGlobalId();
    // The URL takes the first line and the document the rest, so the body may hold newlines of its
    // own.
    child_.Send("load", url.spec() + "\n" + body);
  }

 private:
  // The renderer's report as the engine's document notices.
  void OnEvent(const std::string& event) override {
    // The frame may have gone since its document was committed.
    content::RenderFrameHost* frame =
        content::RenderFrameHost::FromID(frame_id_.first, frame_id_.second);
    content::WebContents* contents =
        frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
    // Reports for a vanished frame are dropped here, before any parsing.
    if (!contents) {
      return;
    }
    if (event.starts_with("title ")) {
      const std::string title = event.substr(6);
      // Widens the title byte by byte without decoding UTF-8, so test pages should keep to ASCII
      // titles. Console messages below are widened in the same way.
      contents->OnDocumentTitle(frame,
                                std::u16string(title.begin(), title.end()));
    } else if (event == "DOMContentLoaded") {
      contents->OnDocumentContentLoaded(frame);
    } else if (event.starts_with("icons")) {
      std::vector<content::FaviconURL> icons;
      // Six skips "icons " with its space. A bare "icons" is five characters long, so the loop
      // does not run and an empty list is passed on.
      size_t start = 6;
      while (start < event.size()) {
        size_t end = event.find(' ', start);
        if (end == std::string::npos) {
          end = event.size();
        }
        icons.push_back({GURL(event.substr(start, end - start)),
                         content::FaviconURL::IconType::kFavicon});
        start = end + 1;
      }
      contents->OnDocumentFavicons(frame, icons);
    } else if (event == "load") {
      contents->OnDocumentLoaded(frame);
    } else if (event.starts_with("theme ")) {
      const std::string color = event.substr(6);
      // The colour is read as a decimal number, and the word "none" becomes an empty optional.
      // Other text would make std::stoul throw.
      contents->OnThemeColor(color == "none"
                                 ? std::nullopt
                                 : std::optional<uint32_t>(std::stoul(color)));
    } else if (event.starts_with("open ")) {
      // "open <url> <name> <features>"; none of them has spaces here.
      std::vector<std::string> parts;
      size_t start = 5;
      // The bound is <= so that an empty last field still counts: when the text ends in a space,
      // start equals the size and one empty part is added. For the last field find returns npos,
      // which std::min turns into the size, and the next start lies past the end.
      while (start <= event.size()) {
        size_t end = std::min(event.find(' ', start), event.size());
        parts.push_back(event.substr(start, end - start));
        start = end + 1;
      }
      // Pads missing fields with empty strings and drops extra ones, so the three indexes below
      // are valid for any report.
      parts.resize(3);
      content::CreateNewWindowParams params;
      params.target_url = GURL(parts[0]);
      params.frame_name = parts[1];
      params.raw_features = parts[2];
      contents->OpenWindowFromPage(frame, params);
    } else if (event.starts_with("console ")) {
      // "console <level> <line> <message>".
      const size_t line_end = event.find(' ', 10);
      const std::string message =
          line_end == std::string::npos ? "" : event.substr(line_end + 1);
      contents->OnConsoleMessage(
          frame, event[8] - '0', std::u16string(message.begin(), message.end()),
          std::stoi(event.substr(10, line_end - 10)), u"");
    } else if (event.starts_with("navigate ")) {
      const std::string target = event.substr(9, event.rfind(' ') - 9);
      contents->NavigateFromPage(frame, GURL(target));
    }
  }

  test::RendererChildLink child_{this};
  std::pair<int, int> frame_id_{-1, -1};
};

// Joins a Node environment, a web-contents object and the child committer. Scripts see the object
// as the global `contents` and read what it emitted from the global `events`; tests drive the page
// through committer_.
class RendererChildDocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    v8::Local<v8::Object> prototype =
        env_.RunScript("require('events').EventEmitter.prototype")
            .As<v8::Object>();
    StoreEmitterPrototype(env_.isolate(), &prototype);
    content::SetContentClient(&content_client_);
    content_client_.set_browser_for_testing(&browser_client_);
    // The child has to be running before it is made the committer. A failed launch ends SetUp
    // here, with no committer set.
    ASSERT_TRUE(committer_.Start());
    content::SetDocumentCommitter(&committer_);
    WebContentsWrapper::InstallNavigationEventEmitter();
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    contents_ = content::WebContents::Create(
        content::WebContents::CreateParams(nullptr));
    auto [object, wrapper] =
        WebContentsWrapper::GetOrCreateFor(env_.isolate(), contents_.get());
    ASSERT_TRUE(wrapper);
    env_.context()
        ->Global()
        ->Set(env_.context(), gin::StringToV8(env_.isolate(), "contents"),
              object)
        .Check();
    // Shadows the inherited emit with an own property that records each call and then passes it
    // on, so listeners still run. An entry is [name, ...args] without the event object, so e[1] is
    // the first argument after the event. `events` is looked up at each call, which lets tests
    // start afresh by assigning a new array.
    env_.RunScript(R"(
      globalThis.events = [];
      const emit = contents.emit;
      contents.emit = function(name, event, ...args) {
        events.push([name, ...args]);
        return emit.call(this, name, event, ...args);
      };
    )");
  }

  void TearDown() override {
    // The wrapper goes with its script object, before the contents.
    env_.RunScript("contents = undefined; events = [];");
    env_.CollectGarbage();
    env_.RunUntilIdle();
    // The static hooks are cleared while everything they refer to still exists: the emitter and
    // the committer first, then the contents go, then the child closes. The client pointers are
    // reset last, because the clients are members that die with the fixture.
    NavigationEventThrottle::SetEmitter({});
    content::SetDocumentCommitter(nullptr);
    contents_.reset();
    committer_.Stop();
    content_client_.set_browser_for_testing(nullptr);
    content::SetContentClient(nullptr);
  }

  // Loads `html` from a file and waits for the renderer's load event.
  void LoadPage(const std::string& name, const std::string& html) {
    base::FilePath page = temp_dir_.GetPath().Append(name);
    ASSERT_TRUE(base::WriteFile(page, html));
    // Must come before the navigation, or the "load" of an earlier page could satisfy the wait
    // below.
    committer_.ClearEvents();
    // The path is pasted into a single-quoted script string, so page names must not contain quotes
    // or backslashes. The first idle run lets the navigation get as far as the commit, the second
    // lets the events that came with the load reach the script.
    env_.RunScript("events = []; contents.loadPage('file://" + page.value() +
                   "', {})");
    env_.RunUntilIdle();
    ASSERT_TRUE(committer_.WaitFor("load"));
    env_.RunUntilIdle();
  }

  test::NodeTestEnvironment env_;
  content::ContentClient content_client_;
  AppBrowserClient browser_client_;
  ChildRendererCommitter committer_;
  base::ScopedTempDir temp_dir_;
  std::unique_ptr<content::WebContents> contents_;
};

TEST_F(RendererChildDocumentTest, TitledPageWithAnIcon) {
  LoadPage("page.html",
           "<!doctype html><title>Home</title><link rel=icon href=i.png>");
  // Checks the order of all twelve events by the length of their names: page-title-updated is 18
  // and page-favicon-updated is 20. Two names of equal length that change places would go
  // unnoticed.
  EXPECT_EQ(env_.RunScriptToString("events.map((e) => e[0].length).join(',')"),
            "17,20,27,26,18,12,18,9,20,21,15,16");
  EXPECT_EQ(env_.RunScriptToString("JSON.stringify(events.find((e) => e[0] === "
                                   "'page-title-updated').slice(1))"),
            "[\"Home\",true]");
  // The page gives the relative "i.png", so the absolute file URL shows that it was resolved
  // against the page's address.
  EXPECT_EQ(env_.RunScriptToString(
                "events.find((e) => e[0] === 'page-favicon-updated')[1][0]"),
            "file://" + temp_dir_.GetPath().Append("i.png").value());
}

TEST_F(RendererChildDocumentTest, PageWithoutTitle) {
  LoadPage("plain.html", "<!doctype html><p>text</p>");
  // With no title element the file name stands in, and the second argument turns false to mark a
  // title the page did not set itself.
  EXPECT_EQ(env_.RunScriptToString("JSON.stringify(events.find((e) => e[0] === "
                                   "'page-title-updated').slice(1))"),
            "[\"plain.html\",false]");
}

TEST_F(RendererChildDocumentTest, FollowedLinksAskScriptsFirst) {
  for (bool prevent : {false, true}) {
    SCOPED_TRACE(prevent);
    LoadPage("links.html",
             "<!doctype html><title>Links</title><a id=next href=next.html>");
    base::FilePath next = temp_dir_.GetPath().Append("next.html");
    ASSERT_TRUE(base::WriteFile(next, "<title>Next</title>"));
    // Drops listeners from the previous round, so each round has only its own. Recording goes on,
    // because the emit override is a property and not a listener.
    env_.RunScript(std::string("events = []; contents.removeAllListeners();") +
                   (prevent ? "contents.on('will-frame-navigate', (e) => "
                              "e.preventDefault());"
                            : ""));
    committer_.ClearEvents();
    committer_.Click("#next");
    ASSERT_TRUE(committer_.WaitFor("navigate file://" + next.value() + " 1"));
    // A prevented navigation commits nothing, so no load report would come and waiting for one
    // would fail.
    if (!prevent) {
      ASSERT_TRUE(committer_.WaitFor("load"));
    }
    env_.RunUntilIdle();
    // Preventing will-frame-navigate ends the sequence there: neither will-navigate nor
    // did-navigate follows.
    EXPECT_EQ(env_.RunScriptToString(
                  "events.map((e) => e[0]).filter((n) => n.startsWith('will-') "
                  "|| n === 'did-navigate').join(',')"),
              prevent ? "will-frame-navigate"
                      : "will-frame-navigate,will-navigate,did-navigate");
  }
}

// The application lets every page open windows.
class OpenEveryWindow : public AppBrowserClientDelegate {
 public:
  bool DecideWindowOpen(content::RenderFrameHost* /*opener*/,
                        const GURL& /*target_url*/,
                        const std::string& /*frame_name*/,
                        int32_t /*disposition*/,
                        bool /*user_gesture*/) override {
    return true;
  }
};

TEST_F(RendererChildDocumentTest, PageRequestsAndThemeColour) {
  LoadPage("theme.html",
           "<!doctype html><title>T</title>"
           "<meta name=theme-color content='#102030'>");
  // Comparing the whole filtered list also proves that the colour was announced just once. It left
  // the page as hex text, crossed OnEvent as a number and is hex text again here.
  EXPECT_EQ(env_.RunScriptToString("JSON.stringify(events.filter((e) => e[0] "
                                   "=== 'did-change-theme-color'))"),
            "[[\"did-change-theme-color\",\"#102030\"]]");

  env_.RunScript("events = [];");
  committer_.ClearEvents();
  committer_.Log(2, "careful now");
  ASSERT_TRUE(committer_.WaitFor("console 2 1 careful now"));
  env_.RunUntilIdle();
  EXPECT_EQ(env_.RunScriptToString("events.map((e) => e[0]).join()"),
            "page-console-log");

  OpenEveryWindow application;
  browser_client_.set_delegate(&application);
  // Keeps the new page in a global so that it stays reachable during the checks; the end of the
  // test lets go of it before TearDown collects garbage.
  env_.RunScript(
      "events = []; contents.once('did-create-window', (e, page) => { "
      "globalThis.child = page; });");
  committer_.ClearEvents();
  committer_.Open("about:blank", "side", "width=200,height=100");
  ASSERT_TRUE(committer_.WaitFor("open about:blank side width=200,height=100"));
  env_.RunUntilIdle();
  // Entry 0 is the event name and entry 1 the page object, so the slice starts at 2 and takes
  // seven plain values. The 200 and 100 come from the feature string passed to Open.
  EXPECT_EQ(
      env_.RunScriptToString("JSON.stringify(events.filter((e) => e[0] === "
                             "'did-create-window').map((e) => e.slice(2, 9)))"),
      "[[\"foreground-tab\",false,0,0,200,100,\"about:blank\"]]");
  // The delegate is a local of this test, while browser_client_ lives on in the fixture, so the
  // pointer has to be cleared before the test returns.
  browser_client_.set_delegate(nullptr);
  env_.RunScript("child = undefined;");
}

}  // namespace
}  // namespace vireo
