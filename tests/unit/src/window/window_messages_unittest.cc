// A window's handling of the Windows messages it sees before the toolkit.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/win/windows_version.h"
#include "platform/content/public/browser/browser_accessibility_state.h"
#include "platform/win/current_user_registry.h"
#include "platform/win/named_objects.h"
#include "platform/win/window_world.h"
#include "src/win/system_colors_names.h"
#include "src/win/win_names.h"
#include "src/window/widget_host_window.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// Sends window messages to host windows and checks the state, observer calls and system records
// they leave behind. The fixture builds each window from a script and registers one shared
// recorder on it, so the recorder's log runs across windows and messages until a test clears it.
// Most messages go in by window handle through Send; tests that need the handled flag, or a result
// the default could also give, call HandleWindowMessage directly. Registry values, the Windows
// version and the window world are process-wide, so the fixture puts them back after each test.
class Recorder : public HostWindowObserver {
 public:
  void OnQueryEndSession(const std::vector<std::string>& reasons,
                         bool* prevent) override {
    // Replaced on every query, unlike the log, so a test sees the latest query's words only, and
    // an empty list wipes the earlier ones.
    this->reasons = reasons;
    *prevent = prevent_next;
  }
  void OnEndSession(const std::vector<std::string>& reasons) override {
    // Keeps only the number of reasons. An lparam of 0 gives the single word "shutdown" and so
    // logs "end-session:1".
    log.push_back("end-session:" + std::to_string(reasons.size()));
  }
  void OnMaximize() override { log.push_back("maximize"); }
  void OnUnmaximize() override { log.push_back("unmaximize"); }
  void OnMinimize() override { log.push_back("minimize"); }
  void OnRestore() override { log.push_back("restore"); }
  void OnEnterFullScreen() override { log.push_back("enter-full-screen"); }
  // Tests compare the whole log, so a notification they do not expect, such as this one, makes
  // them fail.
  void OnResized() override { log.push_back("resized"); }
  void OnMoved() override { log.push_back("moved"); }
  void OnWillMove(const gfx::Rect& /*bounds*/, bool* /*prevent*/) override {
    log.push_back("will-move");
  }
  // Prevents every menu. The context-menu test relies on this: it expects HandleWindowMessage to
  // return true exactly where this was called.
  void OnSystemContextMenu(int32_t x, int32_t y, bool* prevent) override {
    log.push_back("context-menu:" + std::to_string(x) + "," +
                  std::to_string(y));
    *prevent = true;
  }

  std::vector<std::string> reasons;
  std::vector<std::string> log;
  // Copied into the answer of every end-session query and not reset by one, so a test must set it
  // back to false before a query that should pass.
  bool prevent_next = false;
};

class WindowMessagesTest : public testing::Test {
 protected:
  // Runs before the members are destroyed, so the recorder can still be taken off each window
  // while both exist.
  ~WindowMessagesTest() override {
    for (auto& window : windows_) {
      window->RemoveObserver(&recorder_);
    }
    // The windows go first, while the window world they were created in still stands; only then is
    // that world reset.
    windows_.clear();
    win::ResetWindowWorldForTesting();
    win::ResetNamedObjectsForTesting();
    win::DeleteCurrentUserRegistryValueForTesting(
        win_names::kDwmSettingsKey, win_names::kAccentOnTitleBarsValue);
    win::DeleteCurrentUserRegistryValueForTesting(
        system_colors_names::kAccentKey, system_colors_names::kAccentValue);
    // The accent test finishes on a Windows 10 version, which would carry over into the following
    // tests if it stayed set.
    base::win::SetVersionForTesting(base::win::Version::WIN11_23H2);
  }

  // Builds a window from a script that must evaluate to an object, as the cast is not checked. The
  // outer parentheses in "({...})" make the braces an object literal instead of a block. The
  // returned pointer is borrowed: windows_ owns the window until the fixture ends, and growth of
  // the vector moves only the owning pointers, so earlier results stay valid.
  WidgetHostWindow* Make(const char* script) {
    v8::Local<v8::Value> value = env_.RunScript(script);
    ScriptDictionary options(env_.isolate(), value.As<v8::Object>());
    std::unique_ptr<HostWindow> window = HostWindow::Create(options, nullptr);
    window->ApplyCreationOptions(options);
    // Added after the creation options are applied, so notifications sent while they are applied
    // do not reach the log.
    window->AddObserver(&recorder_);
    windows_.push_back(std::move(window));
    return static_cast<WidgetHostWindow*>(windows_.back().get());
  }

  // Returns only the final result, which does not tell whether the window or the system's default
  // handling produced it.
  static LRESULT Send(HostWindow* window,
                      UINT message,
                      WPARAM wparam,
                      LPARAM lparam) {
    return win::InjectMessageForTesting(window->GetAcceleratedWidget(), message,
                                        wparam, lparam);
  }

  // Members are destroyed in reverse order, so the script environment, declared first, outlives
  // the recorder and the windows.
  test::NodeTestEnvironment env_;
  Recorder recorder_;
  std::vector<std::unique_ptr<HostWindow>> windows_;
};

TEST(EndSessionReasonsTest, BitsGiveTheirWordsInOrder) {
  // Each word has its own bit: 1 is "close-app", 0x40000000 "critical", 0x80000000 "logoff",
  // listed from the lowest bit up. So 0xC0000001, which is all three together, gives all three
  // words. Zero means "shutdown", but 0x2, non-zero with no known bit, gives an empty list. The
  // casts are for constants too large for a signed 32-bit LPARAM, which the braces would reject as
  // narrowing.
  struct Case {
    LPARAM lparam;
    std::vector<std::string> reasons;
  } cases[] = {
      {0, {"shutdown"}},
      {static_cast<LPARAM>(0x80000001), {"close-app", "logoff"}},
      {0x40000000, {"critical"}},
      {static_cast<LPARAM>(0xC0000001), {"close-app", "critical", "logoff"}},
      {0x2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lparam);
    EXPECT_EQ(GetEndSessionReasons(c.lparam), c.reasons);
  }
}

TEST_F(WindowMessagesTest, SizeMessagesMoveTheStateAndNotify) {
  WidgetHostWindow* window = Make("({show: false})");
  using State = WidgetHostWindow::WindowState;
  // The steps run on one window, so each starts from the state the previous one left. The order
  // matters: SIZE_RESTORED logs "restore" here because the window is minimized at that point.
  struct Step {
    WPARAM kind;
    State state;
  } steps[] = {{SIZE_MAXIMIZED, State::kMaximized},
               {SIZE_MINIMIZED, State::kMinimized},
               {SIZE_RESTORED, State::kNormal},
               // Showing maximized or hidden changes nothing.
               {3, State::kNormal},
               {4, State::kNormal}};
  for (const Step& step : steps) {
    Send(window, WM_SIZE, step.kind, 0);
    EXPECT_EQ(window->window_state(), step.state) << step.kind;
  }
  // Five messages but three entries: kinds 3 and 4 must leave neither a state change nor a
  // notification.
  EXPECT_EQ(recorder_.log,
            (std::vector<std::string>{"maximize", "minimize", "restore"}));
}

// A minimized window that is maximized reports leaving the minimized state first, so observers
// that pair "minimize" with "restore" stay balanced.
TEST_F(WindowMessagesTest, MaximizedFromMinimizedIsRestoredFirst) {
  WidgetHostWindow* window = Make("({show: false})");
  Send(window, WM_SIZE, SIZE_MINIMIZED, 0);
  Send(window, WM_SIZE, SIZE_MAXIMIZED, 0);
  // A repeat of the current state; the log below has only one "maximize", so it must notify
  // nobody.
  Send(window, WM_SIZE, SIZE_MAXIMIZED, 0);
  EXPECT_EQ(recorder_.log,
            (std::vector<std::string>{"minimize", "restore", "maximize"}));
}

TEST_F(WindowMessagesTest, RestoringFromMinimizedFullScreenReentersIt) {
  WidgetHostWindow* window = Make("({})");
  window->SetFullScreen(true);
  // Drops what entering full screen logged, so the "enter-full-screen" expected below can only
  // come from the restore.
  recorder_.log.clear();
  Send(window, WM_SIZE, SIZE_MINIMIZED, 0);
  Send(window, WM_SIZE, SIZE_RESTORED, 0);
  // The window remembers that it was full screen before it was minimized. SIZE_RESTORED therefore
  // leads back to kFullScreen, not kNormal, and logs no "restore".
  EXPECT_EQ(window->window_state(), WidgetHostWindow::WindowState::kFullScreen);
  EXPECT_EQ(recorder_.log,
            (std::vector<std::string>{"minimize", "enter-full-screen"}));
}

TEST_F(WindowMessagesTest, QueryEndSessionIsRefusedOnlyWhenPrevented) {
  WidgetHostWindow* window = Make("({show: false})");
  EXPECT_EQ(Send(window, WM_QUERYENDSESSION, 0, 0), 0);  // The default's.
  EXPECT_EQ(recorder_.reasons, (std::vector<std::string>{"shutdown"}));
  recorder_.prevent_next = true;
  // Starts at 1 so that the 0 expected below must have been written by the handler.
  LRESULT result = 1;
  // Called directly because a refusal's result is 0, the same value the default handling gave
  // above; only the returned true tells the two apart.
  EXPECT_TRUE(window->HandleWindowMessage(
      WM_QUERYENDSESSION, 0, static_cast<LPARAM>(0x80000001), &result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(recorder_.reasons,
            (std::vector<std::string>{"close-app", "logoff"}));
  recorder_.prevent_next = false;
  // The lparam 2 has no known bit, so the observer receives an empty list. That replaces the two
  // words of the previous query, which shows that the observer was asked again.
  EXPECT_FALSE(window->HandleWindowMessage(WM_QUERYENDSESSION, 0, 2, &result));
  // The variable still held 0 from the refusal, so the handler writes 1 even though it returns
  // false and leaves the message to further handling.
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(recorder_.reasons.empty());
}

// The wparam tells whether the session really ends: 0 must stay silent and 1 notifies. One log
// entry for two messages proves both halves.
TEST_F(WindowMessagesTest, EndSessionNotifiesOnlyWhenTheSessionEnds) {
  WidgetHostWindow* window = Make("({show: false})");
  Send(window, WM_ENDSESSION, 0, 0);
  Send(window, WM_ENDSESSION, 1, 0);
  EXPECT_EQ(recorder_.log, (std::vector<std::string>{"end-session:1"}));
}

TEST_F(WindowMessagesTest, UnmovableWindowHearsTheMoveAndKeepsItsPlace) {
  WidgetHostWindow* window = Make("({movable: false, x: 10, y: 20})");
  RECT before{};
  GetWindowRect(window->GetAcceleratedWidget(), &before);
  // Same size as the window but moved to (300, 300), so only the position differs from the current
  // rectangle.
  RECT proposed = {300, 300, 300 + before.right - before.left,
                   300 + before.bottom - before.top};
  LRESULT result = 0;
  // The lparam carries a pointer to the proposed rectangle, and the handler refuses the move by
  // writing the old position back into it.
  EXPECT_TRUE(window->HandleWindowMessage(
      WM_MOVING, 0, reinterpret_cast<LPARAM>(&proposed), &result));
  EXPECT_EQ(proposed.left, before.left);
  EXPECT_EQ(proposed.top, before.top);
  // Asked for after WM_MOVING and before WM_EXITSIZEMOVE, so the window counts as being moved and
  // holds these bounds back.
  window->SetBounds(gfx::Rect(50, 60, 400, 300), false);
  Send(window, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(recorder_.log, (std::vector<std::string>{"will-move", "moved"}));
  // The bounds asked for during the move apply once it ends.
  EXPECT_EQ(window->GetBounds(), gfx::Rect(50, 60, 400, 300));
}

TEST_F(WindowMessagesTest, ContextMenuNeedsTheThickFrame) {
  // Each coordinate is a signed 16-bit half: y = 7 in the high word, x in the low word. 0xFFFB is
  // 65531, or 65531 - 65536 = -5 when read as signed; read as unsigned, it would put the menu far
  // to the right.
  const LPARAM point = (7 << 16) | 0xFFFB;  // (-5, 7).
  // Removing the frame alone keeps the thick frame, so the menu is still heard. Either thickFrame:
  // false or a transparent frameless window loses it, and the message is then reported as not
  // handled.
  struct Case {
    const char* options;
    bool heard;
  } cases[] = {
      {"({show: false})", true},
      {"({show: false, frame: false})", true},
      {"({show: false, thickFrame: false})", false},
      {"({show: false, frame: false, transparent: true})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Every window made in the loop shares the recorder, so the previous case's entry has to go.
    recorder_.log.clear();
    WidgetHostWindow* window = Make(c.options);
    LRESULT result = 1;
    EXPECT_EQ(window->HandleWindowMessage(WM_CONTEXTMENU, 0, point, &result),
              c.heard);
    EXPECT_EQ(recorder_.log, c.heard
                                 ? std::vector<std::string>{"context-menu:-5,7"}
                                 : std::vector<std::string>{});
  }
}

TEST_F(WindowMessagesTest, SizeLimitsReapplyTheRestoredBoundsOnce) {
  WidgetHostWindow* window = Make("({x: 10, y: 20, width: 300, height: 200})");
  HWND hwnd = window->GetAcceleratedWidget();
  // The system's handling of the size limits, counted.
  const auto defaults = [hwnd] {
    // Counts this window's size-limit messages and then empties the journal, so each call covers
    // only what happened since the previous one.
    int count = 0;
    for (const win::DefWindowProcCall& call :
         win::DefWindowProcJournalForTesting()) {
      count += call.hwnd == hwnd && call.message == WM_GETMINMAXINFO ? 1 : 0;
    }
    win::ClearDefWindowProcJournalForTesting();
    return count;
  };
  // The size message captures the restored bounds.
  Send(window, WM_SIZE, SIZE_MAXIMIZED, 0);
  // Called for its clearing alone: whatever creation and maximizing put in the journal must not
  // count below.
  defaults();
  // The placement's own request goes to the system's handling, then the
  // injected one does as the toolkit passes it on.
  Send(window, WM_GETMINMAXINFO, 0, 0);
  // Two is one nested request, caused by applying the placement, plus the injected one. The later
  // count of 1 is the injected one alone.
  EXPECT_EQ(defaults(), 2);
  // Still the x the window was created with, so the bounds applied again are the restored ones and
  // not the maximized ones.
  EXPECT_EQ(win::GetWindowRecordForTesting(hwnd)->normal_rect.left, 10);
  // The bounds are used up: the next request re-applies nothing.
  Send(window, WM_GETMINMAXINFO, 0, 0);
  EXPECT_EQ(defaults(), 1);
}

TEST_F(WindowMessagesTest, ScreenReaderIsDetectedOnceAndTurnsAccessibilityOn) {
  WidgetHostWindow* window = Make("({show: false})");
  auto* state = content::BrowserAccessibilityState::GetInstance();
  Send(window, WM_GETOBJECT, 0, OBJID_CLIENT);
  EXPECT_EQ(state->GetAccessibilityMode(), 0u);
  // Not found: the next request looks again.
  const int first = win::NamedObjectQueryCountForTesting();
  // Added after the count is taken. The lookup result would now be different, so an unchanged
  // count below means that no lookup was made at all.
  win::AddExistingMutexForTesting(win_names::kScreenReaderMutex);
  Send(window, WM_GETOBJECT, 0, 0);  // Not the client object.
  EXPECT_EQ(win::NamedObjectQueryCountForTesting(), first);
  Send(window, WM_GETOBJECT, 0, OBJID_CLIENT);
  EXPECT_EQ(state->GetAccessibilityMode(), 0xFu);
  // Once the screen reader has been found, a further request for the client object must not query
  // the named objects again.
  const int found = win::NamedObjectQueryCountForTesting();
  Send(window, WM_GETOBJECT, 0, OBJID_CLIENT);
  EXPECT_EQ(win::NamedObjectQueryCountForTesting(), found);
}

TEST_F(WindowMessagesTest, ScreenReaderModuleCountsToo) {
  WidgetHostWindow* window = Make("({show: false})");
  // No mutex is added, so the loaded module alone has to be enough. An entry further down the list
  // is used because a search that stopped at the first entry would miss it.
  win::AddLoadedModuleForTesting(win_names::kScreenReaderModules[4]);
  Send(window, WM_GETOBJECT, 0, OBJID_CLIENT);
  EXPECT_EQ(
      content::BrowserAccessibilityState::GetInstance()->GetAccessibilityMode(),
      0xFu);
}

TEST_F(WindowMessagesTest, AccentColoursBorderAndThickFrameCaption) {
  // The border colour depends on the version alone; the caption colour needs the thick frame as
  // well. On the Windows 10 version neither attribute may be set at all, which is why the checks
  // look for presence first.
  struct Case {
    const char* options;
    base::win::Version version;
    bool border;
    bool caption;
  } cases[] = {
      {"({show: false})", base::win::Version::WIN11, true, true},
      {"({show: false, thickFrame: false})", base::win::Version::WIN11, true,
       false},
      {"({show: false})", base::win::Version::WIN10_20H1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    base::win::SetVersionForTesting(c.version);
    WidgetHostWindow* window = Make(c.options);
    window->SetFrameAccentColor(SkColor{0xFF112233});
    // The window is passed as inactive, yet a colour set explicitly applies all the same.
    window->ApplyFrameAccentColor(false);
    const auto& dwm =
        win::GetWindowRecordForTesting(window->GetAcceleratedWidget())
            ->dwm_attributes;
    EXPECT_EQ(dwm.contains(DWMWA_BORDER_COLOR), c.border);
    EXPECT_EQ(dwm.contains(DWMWA_CAPTION_COLOR), c.caption);
    if (c.border) {
      // SkColor holds alpha, red, green, blue, while the system's value holds blue, green, red
      // from the top: 0xFF112233 becomes 0x00332211. The read is guarded because at() throws when
      // the attribute is missing.
      EXPECT_EQ(dwm.at(DWMWA_BORDER_COLOR), 0x00332211u);
    }
  }
}

TEST_F(WindowMessagesTest, FollowingTheSystemColoursOnlyActiveTitleBars) {
  // The registry value has blue above green above red, so 0xFF332211 is the colour 0xFF112233.
  win::SetCurrentUserRegistryDwordForTesting(system_colors_names::kAccentKey,
                                             system_colors_names::kAccentValue,
                                             0xFF332211);
  WidgetHostWindow* window = Make("({show: false})");
  // Reads the record afresh on each call. at() throws when the attribute was never set, so the
  // accent must be applied before the first read.
  const auto border = [&] {
    return win::GetWindowRecordForTesting(window->GetAcceleratedWidget())
        ->dwm_attributes.at(DWMWA_BORDER_COLOR);
  };
  // Active, but the setting for accents on title bars is not there yet, so the border gets the
  // system default and not the accent.
  window->ApplyFrameAccentColor(true);
  EXPECT_EQ(border(), DWMWA_COLOR_DEFAULT);
  win::SetCurrentUserRegistryDwordForTesting(
      win_names::kDwmSettingsKey, win_names::kAccentOnTitleBarsValue, 1);
  // The setting is on now, but an inactive window still gets the default. Only both conditions
  // together give the colour, as the next call shows.
  window->ApplyFrameAccentColor(false);
  EXPECT_EQ(border(), DWMWA_COLOR_DEFAULT);
  window->ApplyFrameAccentColor(true);
  EXPECT_EQ(border(), 0x00332211u);
  // The getter gives the system's colour as a colour.
  EXPECT_EQ(std::get<SkColor>(window->GetFrameAccentColor()), 0xFF112233u);
  window->SetFrameAccentColor(false);
  EXPECT_FALSE(std::get<bool>(window->GetFrameAccentColor()));
  // On, with the system's colour whether active or not.
  window->SetFrameAccentColor(true);
  // The same inactive call gave the default while the window followed the system; an explicit true
  // drops both conditions.
  window->ApplyFrameAccentColor(false);
  EXPECT_EQ(border(), 0x00332211u);
}

TEST_F(WindowMessagesTest, FirstCreatedChildIsRemembered) {
  WidgetHostWindow* window = Make("({show: false})");
  // The wparam names the event and the lparam the child's handle. A destroyed child must not be
  // remembered, and the second created child must not replace the first. The handles are plain
  // numbers that are only compared.
  Send(window, WM_PARENTNOTIFY, WM_DESTROY, 0x100);
  Send(window, WM_PARENTNOTIFY, WM_CREATE, 0x200);
  Send(window, WM_PARENTNOTIFY, WM_CREATE, 0x300);
  EXPECT_EQ(window->first_child_window(), reinterpret_cast<HWND>(0x200));
}

}  // namespace
}  // namespace vireo
