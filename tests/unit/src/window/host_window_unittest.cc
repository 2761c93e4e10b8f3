/*
 * Drives a host window through a fake that logs its calls as strings, with options evaluated from
 * real script objects. MakeWindow() constructs the window from the options and then applies them,
 * and the tests read either the call log or the resulting state. Close and destroy events reach
 * the tests through observers, while throttling and hit testing use small stubs. The windows of a
 * test share the WindowRegistry singleton, so observers have to be removed before they die.
 */
#include "src/window/host_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "src/window/test/fake_host_window.h"
#include "src/window/window_registry.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

class HostWindowTest : public testing::Test {
 protected:
  // A window made from the options that `script` evaluates to, with its
  // creation options applied.
  std::unique_ptr<FakeHostWindow> MakeWindow(const char* script) {
    v8::Local<v8::Value> value = env_.RunScript(script);
    ScriptDictionary options(env_.isolate());
    // A script that gives no object leaves the options empty. The tests wrap their literals in
    // parentheses because a bare brace would start a block in script.
    if (value->IsObject()) {
      options = ScriptDictionary(env_.isolate(), value.As<v8::Object>());
    }
    auto window = std::make_unique<FakeHostWindow>(options);
    window->ApplyCreationOptions(options);
    return window;
  }

  static int Count(const std::vector<std::string>& calls,
                   const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }

  test::NodeTestEnvironment env_;
};

TEST_F(HostWindowTest, IdsStartAtOneAndAreNeverReused) {
  auto first = MakeWindow("({show: false})");
  EXPECT_EQ(first->window_id(), 1);
  first.reset();
  auto second = MakeWindow("({show: false})");
  EXPECT_EQ(second->window_id(), 2);
}

// Position: x and y together win over center, but x alone does not. The default 800 x 600 is cut
// where the right edge would overflow: from 2147483637 only 10 is left up to 2147483647.
// Background: a transparent or mica window gets alpha 0, an explicit colour is read alpha first,
// and an unreadable one falls back to opaque white.
TEST_F(HostWindowTest, CreationOptionsReachTheWindowInTheirOrder) {
  // Size limits: once a maximum is given, a side that is left out, 0 or negative means 2147483647,
  // so maxHeight 300 yields 2147483647x300. With no maximum given it stays 0x0. A negative minimum
  // becomes 0.
  struct Case {
    const char* options;
    std::vector<std::string> present;  // In this order.
    std::vector<std::string> absent;
  } cases[] = {
      {"({x: 10, y: 20, center: true})",
       {"SetBounds(10,20,800,600)", "SetBounds(10,20,800,600)"},
       {"CenterOnScreen"}},
      {"({x: 10, center: true})", {"CenterOnScreen"}, {}},
      {"({x: 2147483647 - 10, y: 0})", {"SetBounds(2147483637,0,10,600)"}, {}},
      {"({minWidth: -5, maxWidth: 0})",
       {"SetSizeConstraints(0x0,2147483647x2147483647)"},
       {}},
      {"({maxWidth: -1})",
       {"SetSizeConstraints(0x0,2147483647x2147483647)"},
       {}},
      {"({maxHeight: 300})", {"SetSizeConstraints(0x0,2147483647x300)"}, {}},
      {"({})", {"SetSizeConstraints(0x0,0x0)"}, {}},
      {"({useContentSize: true, minHeight: 50})",
       {"SetContentSizeConstraints(0x50,0x0)"},
       {}},
      {"({fullscreen: true, fullscreenable: false})",
       {"SetFullScreenAllowed(false)", "SetFullScreen(true)"},
       {}},
      {"({alwaysOnTop: true})", {"SetStackingLevel(1,floating,0)"}, {}},
      {"({transparent: true})", {"SetBackgroundColor(00000000)"}, {}},
      {"({backgroundMaterial: 'mica'})", {"SetBackgroundColor(00000000)"}, {}},
      {"({backgroundMaterial: 'none'})", {"SetBackgroundColor(FFFFFFFF)"}, {}},
      {"({backgroundColor: '#80FF0000'})",
       {"SetBackgroundColor(80FF0000)"},
       {}},
      {"({backgroundColor: 'nonsense'})", {"SetBackgroundColor(FFFFFFFF)"}, {}},
      {"({})", {"SetBackgroundColor(FFFFFFFF)", "Show"}, {}},
      {"({show: false})", {}, {"Show"}},
      {"({resizable: false, closable: false})",
       {"SetCloseAllowed(false)", "SetResizeAllowed(false)"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    auto window = MakeWindow(c.options);
    const std::vector<std::string>& calls = window->calls();
    // The search resumes after each match, so it checks order and lets other calls lie between.
    // Listing SetBounds(10,20,800,600) twice therefore demands two separate calls.
    auto from = calls.begin();
    for (const std::string& call : c.present) {
      from = std::find(from, calls.end(), call);
      // Has to leave the test here, as the step below must not go past end().
      ASSERT_NE(from, calls.end()) << "missing in order: " << call;
      ++from;
    }
    for (const std::string& call : c.absent) {
      EXPECT_EQ(Count(calls, call), 0) << call;
    }
  }
}

TEST_F(HostWindowTest, FullScreenThatIsNotAllowedStaysWindowed) {
  // SetFullScreen(true) is still called on such a window; the ban applied before it is what keeps
  // it windowed.
  auto window = MakeWindow("({fullscreen: true, fullscreenable: false})");
  EXPECT_FALSE(window->IsFullscreen());
}

// The style has to be exactly 'hidden': other case or a trailing space leaves the default bar.
// Hidden takes the frame away even with frame: true, whereas frame: false alone does not mark the
// title bar hidden.
TEST_F(HostWindowTest, FrameAndTitleBarOptions) {
  struct Case {
    const char* options;
    bool has_frame;
    bool title_bar_hidden;
  } cases[] = {
      {"({})", true, false},
      {"({titleBarStyle: 'hidden'})", false, true},
      {"({titleBarStyle: 'hiddeN'})", true, false},
      {"({titleBarStyle: 'hidden '})", true, false},
      {"({frame: false})", false, false},
      {"({frame: true, titleBarStyle: 'hidden'})", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    auto window = MakeWindow(c.options);
    EXPECT_EQ(window->has_frame(), c.has_frame);
    EXPECT_EQ(window->title_bar_hidden(), c.title_bar_hidden);
  }
}

TEST_F(HostWindowTest, ModalNeedsAParent) {
  v8::Local<v8::Value> value = env_.RunScript("({modal: true})");
  ScriptDictionary options(env_.isolate(), value.As<v8::Object>());
  // The options are not applied here, so modality is settled in the constructor, from the option
  // and the parent together. The child is declared last and so dies before its parent.
  FakeHostWindow alone(options);
  EXPECT_FALSE(alone.is_modal());
  FakeHostWindow child(options, &alone);
  EXPECT_TRUE(child.is_modal());
}

// Answers both stages of a close request and counts what follows. It joins the registry by itself,
// but a test must add it to a window, and remove it again, to hear that window's events.
class CloseRecorder : public HostWindowObserver, public WindowRegistryObserver {
 public:
  // kFirstStage refuses in OnCloseRequested and kSecondStage in OnClosing; kNone lets the close
  // through.
  enum class Prevent { kNone, kFirstStage, kSecondStage };
  explicit CloseRecorder(Prevent prevent) : prevent_(prevent) {
    WindowRegistry::GetInstance()->AddObserver(this);
  }
  ~CloseRecorder() override {
    // The registry outlives the recorder and would otherwise keep a pointer to it.
    WindowRegistry::GetInstance()->RemoveObserver(this);
  }

  void OnCloseRequested(bool* prevent) override {
    *prevent = prevent_ == Prevent::kFirstStage;
  }
  void OnClosing(bool* prevent) override {
    *prevent = prevent_ == Prevent::kSecondStage;
  }
  void OnWindowDestroyed() override { ++destroyed; }
  void OnWindowCloseCancelled(HostWindow*) override { ++cancelled; }
  void OnAllWindowsClosed() override { ++all_closed; }

  int destroyed = 0;
  int cancelled = 0;
  int all_closed = 0;

 private:
  const Prevent prevent_;
};

// A refusal at the first stage is reported as a cancelled close; one at the second stage stops the
// close without that report. An unrefused request reaches CloseNow and the destroyed notice.
TEST_F(HostWindowTest, CloseRequestStages) {
  struct Case {
    CloseRecorder::Prevent prevent;
    int cancelled;
    bool closed;
  } cases[] = {
      {CloseRecorder::Prevent::kFirstStage, 1, false},
      {CloseRecorder::Prevent::kSecondStage, 0, false},
      {CloseRecorder::Prevent::kNone, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.prevent));
    auto window = MakeWindow("({show: false})");
    CloseRecorder recorder(c.prevent);
    window->AddObserver(&recorder);
    window->RequestClose();
    EXPECT_EQ(recorder.cancelled, c.cancelled);
    EXPECT_EQ(Count(window->calls(), "CloseNow"), c.closed ? 1 : 0);
    EXPECT_EQ(window->IsDestroyNotified(), c.closed);
    // The recorder is declared after the window and dies before it, so it has to leave first.
    window->RemoveObserver(&recorder);
  }
}

TEST_F(HostWindowTest, DestroyedAndAllWindowsClosedAreHeardOnce) {
  CloseRecorder recorder(CloseRecorder::Prevent::kNone);
  auto first = MakeWindow("({show: false})");
  auto second = MakeWindow("({show: false})");
  first->AddObserver(&recorder);
  first->NotifyDestroyedOnce();
  first->NotifyDestroyedOnce();
  EXPECT_EQ(recorder.destroyed, 1);
  // The all-closed event comes from the registry, where the second window is still open; that is
  // also why it arrives after the recorder has left the first window.
  EXPECT_EQ(recorder.all_closed, 0);
  first->RemoveObserver(&recorder);
  first.reset();
  EXPECT_EQ(recorder.all_closed, 0);
  second.reset();
  EXPECT_EQ(recorder.all_closed, 1);
  EXPECT_TRUE(WindowRegistry::GetInstance()->IsEmpty());
}

TEST_F(HostWindowTest, CloseAllSkipsTheDeadAndKeepsTheRefusing) {
  // Closing the first window destroys the second one too.
  class ClosingOther : public HostWindowObserver {
   public:
    explicit ClosingOther(std::unique_ptr<FakeHostWindow>* other)
        : other_(other) {}
    void OnWindowDestroyed() override { other_->reset(); }

   private:
    // Points at the test's own unique_ptr, so resetting it frees that window in the middle of
    // CloseAll().
    std::unique_ptr<FakeHostWindow>* other_;
  };
  auto first = MakeWindow("({show: false})");
  auto second = MakeWindow("({show: false})");
  auto refusing = MakeWindow("({show: false})");
  ClosingOther closer(&second);
  first->AddObserver(&closer);
  CloseRecorder recorder(CloseRecorder::Prevent::kFirstStage);
  refusing->AddObserver(&recorder);
  WindowRegistry::GetInstance()->CloseAll();
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(recorder.cancelled, 1);
  // The first window still exists as an object owned by the test, but once closed it is no longer
  // listed.
  EXPECT_EQ(WindowRegistry::GetInstance()->GetWindows(),
            (std::vector<HostWindow*>{refusing.get()}));
  refusing->RemoveObserver(&recorder);
  first->RemoveObserver(&closer);
}

class Source : public ThrottlingSource {
 public:
  explicit Source(bool allows) : allows_(allows) {}
  bool AllowsThrottling() const override { return allows_; }

 private:
  bool allows_;
};

TEST_F(HostWindowTest, BackgroundThrottlingOnlyWhenEverySourceAllowsIt) {
  auto window = MakeWindow("({show: false})");
  views::Compositor* compositor = window->widget()->GetCompositor();
  ASSERT_TRUE(compositor);
  Source allowing(true);
  Source refusing(false);
  window->RecomputeThrottling();
  EXPECT_TRUE(compositor->background_throttling);
  window->AddThrottlingSource(&allowing);
  EXPECT_TRUE(compositor->background_throttling);
  // Added twice but removed once: a repeated add must not count, or the refusal would survive the
  // removal.
  window->AddThrottlingSource(&refusing);
  window->AddThrottlingSource(&refusing);
  EXPECT_FALSE(compositor->background_throttling);
  window->RemoveThrottlingSource(&refusing);
  EXPECT_TRUE(compositor->background_throttling);
  window->RemoveThrottlingSource(&allowing);
}

// Gives a fixed code, where 0 stands for no answer, and counts how often it was asked.
class Provider : public HitTestProvider {
 public:
  explicit Provider(int code) : code_(code) {}
  int NonClientHitTest(const gfx::Point&) override {
    ++asked;
    return code_;
  }
  int asked = 0;

 private:
  int code_;
};

TEST_F(HostWindowTest, FirstProviderWithAnAnswerWins) {
  auto window = MakeWindow("({show: false})");
  Provider silent(0);
  Provider caption(2);
  Provider late(5);
  window->AddHitTestProvider(&silent);
  window->AddHitTestProvider(&silent);
  window->AddHitTestProvider(&caption);
  window->AddHitTestProvider(&late);
  // The silent provider is asked once though added twice, and the 2 ends the search before the
  // late one; its 5 is heard when the caption provider has gone.
  EXPECT_EQ(window->NonClientHitTest({1, 1}), 2);
  EXPECT_EQ(silent.asked, 1);
  EXPECT_EQ(late.asked, 0);
  window->RemoveHitTestProvider(&caption);
  EXPECT_EQ(window->NonClientHitTest({1, 1}), 5);
}

TEST_F(HostWindowTest, SameTitleLeavesTheWidgetAlone) {
  auto window = MakeWindow("({title: 'One', show: false})");
  const int updates = window->title_updates();
  window->SetTitle("One");
  EXPECT_EQ(window->title_updates(), updates);
  window->SetTitle("Two");
  EXPECT_EQ(window->title_updates(), updates + 1);
  EXPECT_EQ(window->GetTitle(), "Two");
}

}  // namespace
}  // namespace vireo
