// The front-end host over test contents: one front end however often it
// is shown before loading, where the dock state puts it, the window's
// close button, and the binding heard from our page alone.

#include "src/devtools/devtools_front_end_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/test/mock_render_process_host.h"
#include "platform/content/public/test/test_render_frame_host.h"
#include "platform/content/public/test/test_web_contents.h"
#include "platform/network/url/gurl.h"
#include "platform/ui/display/screen.h"
#include "platform/ui/views/controls/label.h"
#include "platform/win/window_world.h"
#include "src/devtools/devtools_names.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// The front end's frame, keeping each client call: the method and, per
// value, its text or its JSON.
class JournalFrame : public content::TestRenderFrameHost {
 public:
  using TestRenderFrameHost::TestRenderFrameHost;
  void ExecuteJavaScriptMethod(const std::u16string& /*object_name*/,
                               const std::u16string& method_name,
                               base::Value::List arguments,
                               JavaScriptResultCallback /*callback*/) override {
    std::vector<std::string> call{base::UTF16ToUTF8(method_name)};
    for (const base::Value& value : arguments) {
      call.push_back(value.is_string() ? value.GetString()
                                       : value.DebugString());
    }
    calls.push_back(std::move(call));
  }
  std::vector<std::vector<std::string>> calls;
};

class FrontEndDelegate : public DevToolsFrontEndHost::Delegate {
 public:
  content::WebContents* MakeFrontEndContents() override {
    ++made;
    contents = std::make_unique<content::TestWebContents>();
    contents->set_primary_main_frame(&frame);
    frame.set_last_committed_url(GURL(DevToolsFrontEndHost::FrontEndUrl()));
    return contents.get();
  }
  void DestroyFrontEndContents(content::WebContents* /*gone*/) override {
    contents.reset();
  }
  void HandleFrontEndOpened() override { ++opened; }
  void HandleFrontEndClosed() override { ++closed; }
  void HandleFrontEndFocused() override {}
  void HandleFrontEndReloadRequested() override { ++reloads; }
  void FrontEndSetColorPicker(bool active) override {
    pickers.push_back(active);
  }
  bool InspectedWindowHasTitleBarOverlay() const override { return overlay; }

  content::MockRenderProcessHost process{7};
  JournalFrame frame{&process, 1};
  std::unique_ptr<content::TestWebContents> contents;
  int made = 0;
  int opened = 0;
  int closed = 0;
  int reloads = 0;
  std::vector<bool> pickers;
  bool overlay = false;
};

class DevToolsFrontEndHostTest : public testing::Test {
 protected:
  DevToolsFrontEndHostTest()
      : host_(std::make_unique<DevToolsFrontEndHost>(
            std::make_unique<content::TestWebContents>(),
            /*is_guest=*/false)) {
    host_->set_delegate(&delegate_);
  }
  ~DevToolsFrontEndHostTest() override {
    host_.reset();
    win::ResetWindowWorldForTesting();
  }

  // One embedder message of the front end's page.
  void Embed(const std::string& json) {
    // Text that is no JSON arrives as a string, no dictionary.
    const std::optional<base::Value> message = base::JSONReader::Read(json);
    if (message) {
      host_->HandleEmbedderMessage(*message);
    } else {
      host_->HandleEmbedderMessage(base::Value(json));
    }
  }
  void Loaded() { Embed(R"({"id":1,"method":"loadCompleted","params":[]})"); }

  test::NodeTestEnvironment env_;
  FrontEndDelegate delegate_;
  std::unique_ptr<DevToolsFrontEndHost> host_;
};

TEST_F(DevToolsFrontEndHostTest, ShowsOnceLoadedWhereTheDockStateSays) {
  host_->ShowDevTools(true);
  host_->ShowDevTools(true);
  EXPECT_EQ(delegate_.made, 1);
  EXPECT_FALSE(host_->IsDevToolsViewShowing());
  EXPECT_EQ(delegate_.opened, 0);
  Loaded();
  // A repeated loaded message opens nothing more.
  Loaded();
  EXPECT_EQ(delegate_.opened, 1);
  EXPECT_TRUE(host_->IsDevToolsViewShowing());
  // Docked: beside the page in the page's own view.
  ASSERT_NE(host_->GetDevToolsView(), nullptr);
  EXPECT_EQ(host_->GetDevToolsView()->parent(), host_->GetView());
  EXPECT_EQ(host_->GetDevToolsWindow(), nullptr);

  // Undocked: a window of its own; showing again moves it there.
  host_->SetDockState(devtools_names::kDetachEvent);
  host_->SetDevToolsTitle(u"Tools");
  host_->ShowDevTools(false);
  EXPECT_EQ(delegate_.opened, 2);
  views::Widget* window = host_->GetDevToolsWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_NE(host_->GetDevToolsView()->parent(), host_->GetView());
  EXPECT_EQ(host_->GetDevToolsView()->GetWidget(), window);
  EXPECT_EQ(window->GetWindowBoundsInScreen().size(), gfx::Size(800, 600));
  EXPECT_EQ(host_->GetWindowTitle(), u"Tools");

  // The window's close button closes the front end once.
  window->Close();
  env_.RunUntilIdle();
  EXPECT_EQ(delegate_.closed, 1);
  EXPECT_FALSE(host_->IsDevToolsViewShowing());
  EXPECT_EQ(host_->GetDevToolsWebContents(), nullptr);
  EXPECT_EQ(host_->GetDevToolsWindow(), nullptr);
  host_->CloseDevTools();
  EXPECT_EQ(delegate_.closed, 1);
}

TEST_F(DevToolsFrontEndHostTest, DockStatesKeepTheStoredSide) {
  struct Case {
    const char* state;
    bool docked;
  } cases[] = {{"", true},          {"bottom", true},  {"left", true},
               {"undocked", false}, {"detach", false}, {"sideways", true}};
  for (const Case& c : cases) {
    host_->SetDockState(c.state);
    EXPECT_EQ(host_->IsDocked(), c.docked) << c.state;
  }
}

TEST_F(DevToolsFrontEndHostTest, HearsOurPageAloneAndEveryCloseOnce) {
  host_->ShowDevTools(true);
  // A front end navigated elsewhere speaks for nobody.
  delegate_.frame.set_last_committed_url(GURL("https://elsewhere.test/"));
  Loaded();
  EXPECT_EQ(delegate_.opened, 0);
  delegate_.frame.set_last_committed_url(
      GURL(DevToolsFrontEndHost::FrontEndUrl()));
  // Malformed or unknown messages do nothing.
  Embed("not json");
  Embed(R"({"id":2,"method":"noSuchMessage","params":[]})");
  Embed(R"({"id":3,"method":"loadCompleted","params":{}})");
  EXPECT_EQ(delegate_.opened, 0);
  Loaded();
  EXPECT_EQ(delegate_.opened, 1);
  // The front end's own close message.
  Embed(R"({"id":4,"method":"closeWindow","params":[]})");
  EXPECT_EQ(delegate_.closed, 1);
  EXPECT_EQ(delegate_.contents, nullptr);
  // Opening again makes a new front end.
  host_->ShowDevTools(true);
  EXPECT_EQ(delegate_.made, 2);
  // Giving the page back closes it.
  std::unique_ptr<content::WebContents> page = host_->ReleaseWebContents();
  EXPECT_EQ(delegate_.closed, 2);
  EXPECT_NE(page, nullptr);
}

TEST_F(DevToolsFrontEndHostTest, PlacesThePageTitlesTheWindowAndPicksColours) {
  host_->ShowDevTools(true);
  Loaded();
  host_->GetView()->SetBounds(0, 0, 400, 300);
  DevToolsFrontEndView* view = host_->GetView();
  struct Case {
    const char* rect;
    gfx::Rect page;
  } const cases[] = {
      {R"({"x":10,"y":20,"width":100,"height":50})", {10, 20, 100, 50}},
      // Clamped into the view, edge by edge.
      {R"({"x":350,"y":-5,"width":100,"height":400})", {350, 0, 50, 300}},
      // A malformed rectangle changes nothing.
      {R"({"x":"1","y":0,"width":1,"height":1})", {350, 0, 50, 300}},
      {R"({"x":1,"y":0,"width":-1,"height":1})", {350, 0, 50, 300}},
      {R"(7)", {350, 0, 50, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect);
    Embed(
        std::string(R"({"id":5,"method":"setInspectedPageBounds","params":[)") +
        c.rect + "]}");
    EXPECT_EQ(view->inspected_page_bounds(), c.page);
    // The docked front end keeps the whole view.
    EXPECT_EQ(host_->GetDevToolsView()->bounds(), gfx::Rect(0, 0, 400, 300));
  }

  // Without a title of the application's, the window shows the URL.
  Embed(
      R"({"id":6,"method":"inspectedURLChanged","params":["https://a.test/"]})");
  EXPECT_EQ(host_->GetWindowTitle(), u"Developer Tools - https://a.test/");
  EXPECT_EQ(host_->GetDevToolsTitle(), u"");
  host_->SetDevToolsTitle(u"Named");
  Embed(
      R"({"id":7,"method":"inspectedURLChanged","params":["https://b.test/"]})");
  EXPECT_EQ(host_->GetWindowTitle(), u"Developer Tools - https://a.test/");
  EXPECT_EQ(host_->GetDevToolsTitle(), u"Named");

  Embed(R"({"id":8,"method":"setEyeDropperActive","params":[true]})");
  Embed(R"({"id":9,"method":"setEyeDropperActive","params":["yes"]})");
  Embed(R"({"id":10,"method":"setEyeDropperActive","params":[false]})");
  EXPECT_EQ(delegate_.pickers, (std::vector<bool>{true, false}));
}

TEST_F(DevToolsFrontEndHostTest, RelaysWholeOrInPiecesCutOnCharacters) {
  constexpr size_t kPiece = devtools_names::kMessageChunkBytes;
  // Nothing reaches a front end that has not loaded.
  host_->ShowDevTools(/*activate=*/false);
  host_->HandleProtocolMessage(nullptr, "{}");
  EXPECT_TRUE(delegate_.frame.calls.empty());
  Loaded();
  // The sizes of the calls' texts, by method, for messages of each size.
  struct Case {
    std::string message;
    std::vector<std::vector<std::string>> calls;
  };
  const std::string euro = "\xE2\x82\xAC";
  // A three-byte character across the cut goes whole into the second.
  const std::string across = std::string(kPiece - 1, 'x') + euro + "yz";
  const Case cases[] = {
      {std::string(kPiece - 1, 'a'),
       {{"dispatchMessage", std::to_string(kPiece - 1)}}},
      {std::string(kPiece, 'b'),
       {{"dispatchMessageChunk", std::to_string(kPiece), "33554432"}}},
      {std::string(kPiece + 1, 'c'),
       {{"dispatchMessageChunk", std::to_string(kPiece), "33554433"},
        {"dispatchMessageChunk", "1", "0"}}},
      {across,
       {{"dispatchMessageChunk", std::to_string(kPiece - 1),
         std::to_string(across.size())},
        {"dispatchMessageChunk", "5", "0"}}},
  };
  for (const Case& c : cases) {
    delegate_.frame.calls.clear();
    host_->HandleProtocolMessage(nullptr, c.message);
    std::vector<std::vector<std::string>> sized;
    std::string joined;
    for (const std::vector<std::string>& call : delegate_.frame.calls) {
      if (call[0] == "embedderMessageAck") {
        continue;
      }
      std::vector<std::string> entry = call;
      joined += call[1];
      entry[1] = std::to_string(call[1].size());
      sized.push_back(entry);
    }
    EXPECT_EQ(sized, c.calls) << c.message.size();
    EXPECT_EQ(joined, c.message);
  }
}

TEST_F(DevToolsFrontEndHostTest, WindowBoundsComeFromTheStoredDictionary) {
  const display::Display primary_display =
      display::Screen::GetScreen()->GetPrimaryDisplay();
  const gfx::Rect primary = primary_display.bounds();
  // A second display right of the primary one.
  const gfx::Rect second(primary.right(), 0, 1000, 700);
  display::ScreenTestApi::AddDisplay({second, second});
  const display::Display second_display =
      display::Screen::GetScreen()->GetAllDisplays().back();
  const int far = second.right() + 500;
  const int max = std::numeric_limits<int>::max();
  struct Case {
    std::string stored;
    const display::Display& centre_on;
    gfx::Rect bounds;
  } const cases[] = {
      {R"({"x":10,"y":20,"width":99,"height":300})",
       second_display,
       {10, 20, 800, 600}},
      {R"({"x":10,"y":20,"width":300,"height":99})",
       second_display,
       {10, 20, 800, 600}},
      {R"({})", second_display, {0, 0, 800, 600}},
      {R"({"x":5,"y":6,"width":300,"height":200})",
       second_display,
       {5, 6, 300, 200}},
      // A corner on no display: centred on the display given.
      {R"({"x":)" + std::to_string(far) +
           R"(,"y":10,"width":400,"height":300})",
       second_display,
       {second.x() + 300, 200, 400, 300}},
      {R"({"x":)" + std::to_string(far) +
           R"(,"y":10,"width":400,"height":300})",
       primary_display,
       {primary.x() + (primary.width() - 400) / 2,
        primary.y() + (primary.height() - 300) / 2, 400, 300}},
      // The right edge saturates: 10 wide, so the default size, centred.
      {R"({"x":)" + std::to_string(max - 10) + R"(,"y":0,"width":1000})",
       primary_display,
       {primary.x() + (primary.width() - 800) / 2,
        primary.y() + (primary.height() - 600) / 2, 800, 600}},
      {R"("not a dictionary")", second_display, {}},
      {R"([1, 2, 3, 4])", second_display, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::optional<base::Value> stored = base::JSONReader::Read(c.stored);
    ASSERT_TRUE(stored);
    EXPECT_EQ(
        DevToolsFrontEndHost::WindowBoundsFromPrefs(&*stored, c.centre_on),
        c.bounds);
  }
  EXPECT_EQ(
      DevToolsFrontEndHost::WindowBoundsFromPrefs(nullptr, second_display),
      gfx::Rect());
}

// Bounds on no display centre the window on the display of the page's own
// window; a page in no window centres it on the primary display.
TEST_F(DevToolsFrontEndHostTest, WindowCentresOnTheDisplayOfThePagesWindow) {
  // The default corner (0, 0) lies on neither display.
  const gfx::Rect primary(1000, 0, 800, 600);
  const gfx::Rect second(3000, 0, 1000, 700);
  ASSERT_TRUE(display::ScreenTestApi::ChangeDisplay(
      0, {primary, primary}, display::Screen::DISPLAY_METRIC_BOUNDS));
  display::ScreenTestApi::AddDisplay({second, second});
  const auto open_window = [this]() {
    host_->SetDockState(devtools_names::kUndocked);
    host_->ShowDevTools(true);
    Loaded();
    views::Widget* window = host_->GetDevToolsWindow();
    return window ? window->GetWindowBoundsInScreen() : gfx::Rect();
  };
  EXPECT_EQ(open_window(), gfx::Rect(1000, 0, 800, 600));
  host_->CloseDevTools();

  // A page with a frame to show, in a window on the second display.
  content::MockRenderProcessHost process{11};
  JournalFrame frame{&process, 2};
  auto page = std::make_unique<content::TestWebContents>();
  page->set_primary_main_frame(&frame);
  host_ = std::make_unique<DevToolsFrontEndHost>(std::move(page),
                                                 /*is_guest=*/false);
  host_->set_delegate(&delegate_);
  views::Widget page_window;
  views::Widget::InitParams params;
  params.ownership = views::Widget::InitParams::Ownership::kClientOwnsWidget;
  params.bounds = gfx::Rect(3100, 100, 400, 300);
  page_window.Init(std::move(params));
  page_window.GetRootView()->AddChildView(host_->GetView());
  EXPECT_EQ(open_window(), gfx::Rect(3100, 50, 800, 600));
  host_->CloseDevTools();
  page_window.GetRootView()->RemoveChildView(host_->GetView());
  host_.reset();
}

TEST_F(DevToolsFrontEndHostTest, WindowOpensAtTheStoredBoundsAndKeepsRestored) {
  host_->SaveDevToolsBounds(gfx::Rect(50, 60, 500, 400));
  host_->SetDockState(devtools_names::kUndocked);
  host_->ShowDevTools(true);
  Loaded();
  views::Widget* window = host_->GetDevToolsWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetWindowBoundsInScreen(), gfx::Rect(50, 60, 500, 400));

  // Moved, then maximized: the restored bounds are kept, not the screen's.
  window->SetBounds(gfx::Rect(70, 80, 600, 450));
  window->Maximize();
  ASSERT_TRUE(window->IsMaximized());
  ASSERT_NE(window->GetWindowBoundsInScreen(), gfx::Rect(70, 80, 600, 450));
  host_->CloseDevTools();
  EXPECT_EQ(host_->window_bounds(), gfx::Rect(70, 80, 600, 450));

  // The close button keeps the bounds too, and the next window opens there.
  host_->ShowDevTools(true);
  Loaded();
  window = host_->GetDevToolsWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetWindowBoundsInScreen(), gfx::Rect(70, 80, 600, 450));
  window->SetBounds(gfx::Rect(90, 100, 640, 480));
  window->Close();
  env_.RunUntilIdle();
  EXPECT_EQ(host_->window_bounds(), gfx::Rect(90, 100, 640, 480));
}

TEST_F(DevToolsFrontEndHostTest, PagesShownElsewhereGetThePlaceholder) {
  content::MockRenderProcessHost process{9};
  content::TestRenderFrameHost frame{&process, 1};
  struct Case {
    bool guest;
    bool has_frame;
    bool placeholder;
  } const cases[] = {
      {false, true, false},
      {true, true, true},
      {false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.guest << c.has_frame);
    auto page = std::make_unique<content::TestWebContents>();
    if (c.has_frame) {
      page->set_primary_main_frame(&frame);
    }
    DevToolsFrontEndHost host(std::move(page), c.guest);
    views::Label* label = host.placeholder();
    EXPECT_EQ(label != nullptr, c.placeholder);
    if (label) {
      EXPECT_EQ(label->GetText(), devtools_names::kPlaceholderText);
      EXPECT_EQ(label->parent(), host.GetView());
    }
  }
}

TEST_F(DevToolsFrontEndHostTest, ReloadAsksGoToTheAppAndDockStatesAsText) {
  const std::string state = R"("); x(); (")";
  host_->SetDockState(state);
  host_->ShowDevTools(true);
  Loaded();
  // The whole text as the call's one argument.
  const std::vector<std::string> dock_call{devtools_names::kSetDockSide, state};
  EXPECT_NE(std::find(delegate_.frame.calls.begin(),
                      delegate_.frame.calls.end(), dock_call),
            delegate_.frame.calls.end());
  // An unknown state leaves the tools docked.
  EXPECT_EQ(host_->GetDevToolsWindow(), nullptr);

  const auto send = [this](const std::string& message) {
    base::Value::List params;
    params.Append(message);
    base::Value::Dict dict;
    dict.Set("id", 3);
    dict.Set("method", "dispatchProtocolMessage");
    dict.Set("params", std::move(params));
    std::string json;
    base::JSONWriter::Write(base::Value(std::move(dict)), &json);
    Embed(json);
  };
  const std::string prefix = devtools_names::kReloadPagePrefix;
  send(prefix + "}");
  send(prefix + R"(,"ignoreCache":true})");
  EXPECT_EQ(delegate_.reloads, 2);
  // Case-sensitive, and only at the start.
  send(R"({"id":0,"method":"page.reload","params":{}})");
  send(" " + prefix + "}");
  send(R"({"id":1,"method":"Page.reload","params":{}})");
  EXPECT_EQ(delegate_.reloads, 2);
}

// Under a window whose controls lie over its pages' right edge, the
// tools opened on that side open in a window of their own instead.
TEST_F(DevToolsFrontEndHostTest, TitleBarOverlayUndocksTheRightSide) {
  struct Case {
    const char* state;
    bool overlay;
    const char* told;
    bool windowed;
  } cases[] = {
      {"right", true, "undocked", true},
      {"right", false, "right", false},
      {"left", true, "left", false},
      {"bottom", true, "bottom", false},
  };
  for (const Case& c : cases) {
    host_ = std::make_unique<DevToolsFrontEndHost>(
        std::make_unique<content::TestWebContents>(), /*is_guest=*/false);
    host_->set_delegate(&delegate_);
    delegate_.overlay = c.overlay;
    delegate_.frame.calls.clear();
    host_->SetDockState(c.state);
    host_->ShowDevTools(true);
    Loaded();
    const std::vector<std::string> told{devtools_names::kSetDockSide, c.told};
    EXPECT_NE(std::find(delegate_.frame.calls.begin(),
                        delegate_.frame.calls.end(), told),
              delegate_.frame.calls.end())
        << c.state << " " << c.overlay;
    EXPECT_EQ(host_->GetDevToolsWindow() != nullptr, c.windowed)
        << c.state << " " << c.overlay;
  }
}

}  // namespace
}  // namespace vireo
