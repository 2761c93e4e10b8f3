// The native widget and tree host under every host window: dark title bars,
// the frame's repaint after a theme change, insets of maximised frameless
// windows, capture exclusion and the frame's right click.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/win/windows_version.h"
#include "platform/ui/native_theme/native_theme.h"
#include "platform/win/window_world.h"
#include "src/window/widget_host_window.h"
#include "src/window/window_native_widget.h"
#include "src/window/window_tree_host_win.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

using Version = base::win::Version;

// Checks the native side of host windows by changing their options, the theme or the Windows
// version and then reading back what reached the window system. HostOf leads from a window through
// its widget to the tree host, while Attribute and AffinityCalls read the window record and
// journal. Version and theme are process-wide and are set before a window is made wherever its
// creation depends on them. Table tests close each window at the end of its case, because a later
// theme notification would otherwise reach it too; the window objects themselves stay with the
// fixture.
class MessageRecorder : public HostWindowObserver {
 public:
  void OnWindowMessage(uint32_t message,
                       uint64_t wparam,
                       int64_t /*lparam*/) override {
    // Keeps only the frame's activation messages, with the wparam as sent: 1 for active and 0 for
    // inactive. What is then drawn can differ, and the test reads that from the default handling's
    // journal.
    if (message == WM_NCACTIVATE) {
      activations.push_back(static_cast<int>(wparam));
    }
  }
  void OnSystemContextMenu(int32_t x, int32_t y, bool* prevent) override {
    menus.push_back(std::to_string(x) + "," + std::to_string(y));
    *prevent = prevent_menu;
  }

  std::vector<int> activations;
  std::vector<std::string> menus;
  // Answers every menu event until changed, so each case sets it before the click.
  bool prevent_menu = false;
};

class WindowTreeHostTest : public testing::Test {
 protected:
  // Closed windows are still in windows_, so the loop can safely reach them to take the recorder
  // off before it is destroyed.
  ~WindowTreeHostTest() override {
    for (auto& window : windows_) {
      window->RemoveObserver(&recorder_);
    }
    windows_.clear();
    win::ResetWindowWorldForTesting();
    // The theme is one object for the whole process; dark colours or high contrast left on would
    // change the title bar of windows in later tests.
    ui::NativeTheme* theme = ui::NativeTheme::GetInstanceForNativeUi();
    theme->set_use_dark_colors(false);
    theme->set_preferred_contrast(
        ui::NativeTheme::PreferredContrast::kNoPreference);
    base::win::SetVersionForTesting(Version::WIN11_23H2);
  }

  // The recorder is added last, so it hears nothing from creation. The pointer stays usable after
  // CloseNow because windows_ keeps the object until the fixture ends.
  WidgetHostWindow* Make(const char* script) {
    v8::Local<v8::Value> value = env_.RunScript(script);
    ScriptDictionary options(env_.isolate(), value.As<v8::Object>());
    std::unique_ptr<HostWindow> window = HostWindow::Create(options, nullptr);
    window->ApplyCreationOptions(options);
    window->AddObserver(&recorder_);
    windows_.push_back(std::move(window));
    return static_cast<WidgetHostWindow*>(windows_.back().get());
  }

  // Neither the cast nor the chain is checked: the widget must have a WindowNativeWidget and the
  // window must still be open. The host belongs to the window, so the pointer must not be kept
  // past CloseNow.
  static WindowTreeHostWin* HostOf(WidgetHostWindow* window) {
    return static_cast<WindowNativeWidget*>(window->widget()->native_widget())
        ->window_tree_host();
  }

  // An empty result means the attribute was never set, which is different from a stored 0. The
  // record is used without a null check, so call this only for an open window.
  static std::optional<DWORD> Attribute(HostWindow* window, DWORD attribute) {
    const win::WindowRecord* record =
        win::GetWindowRecordForTesting(window->GetAcceleratedWidget());
    auto it = record->dwm_attributes.find(attribute);
    if (it == record->dwm_attributes.end()) {
      return std::nullopt;
    }
    return it->second;
  }

  // Counts over all windows since the journal was last cleared, so a test clears it first and then
  // compares running totals.
  static int AffinityCalls() {
    int count = 0;
    for (const std::string& entry : win::WindowJournalForTesting()) {
      count += entry.starts_with("SetWindowDisplayAffinity(") ? 1 : 0;
    }
    return count;
  }

  test::NodeTestEnvironment env_;
  MessageRecorder recorder_;
  std::vector<std::unique_ptr<HostWindow>> windows_;
};

TEST_F(WindowTreeHostTest, DarkTitleBarFromTheBuildAndTheTheme) {
  // The first version never gets the attribute. From 20H1 on it is always written: 1 for dark
  // colours, 0 for light ones, and high contrast forces 0 even when the theme is dark. Only the
  // last case changes value, from 0 to 1, since the others start out dark.
  struct Case {
    Version version;
    bool dark;
    bool high_contrast;
    // At creation, then after the theme turned dark.
    std::optional<DWORD> created;
    std::optional<DWORD> after_update;
  } cases[] = {
      {Version::WIN10_19H2, true, false, std::nullopt, std::nullopt},
      {Version::WIN10_20H1, true, false, 1, 1},
      {Version::WIN10_20H1, true, true, 0, 0},
      {Version::WIN11_23H2, false, false, 0, 1},
  };
  ui::NativeTheme* theme = ui::NativeTheme::GetInstanceForNativeUi();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    // Version, colours and contrast must be in place before the window is made, because the first
    // value checked is the one written at creation.
    base::win::SetVersionForTesting(c.version);
    theme->set_use_dark_colors(c.dark);
    theme->set_preferred_contrast(
        c.high_contrast ? ui::NativeTheme::PreferredContrast::kMore
                        : ui::NativeTheme::PreferredContrast::kNoPreference);
    WidgetHostWindow* window = Make("({show: false})");
    EXPECT_EQ(Attribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE), c.created);
    theme->set_use_dark_colors(true);
    // Changing the theme's colours is not enough; windows refresh the attribute when they are
    // notified.
    theme->NotifyOnNativeThemeUpdated();
    EXPECT_EQ(Attribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE), c.after_update);
    // Takes this window out of the theme's listeners before the next case notifies them.
    window->CloseNow();
  }
}

TEST_F(WindowTreeHostTest, ClosedWindowsNoLongerHearTheTheme) {
  // On this version a theme update both writes the dark attribute and repaints the frame, so a
  // host that still listened would be put to use.
  base::win::SetVersionForTesting(Version::WIN10_20H1);
  WidgetHostWindow* window = Make("({show: false})");
  window->CloseNow();
  // Destroys the window object as well as the native window. The test has no expectation of its
  // own: it passes if the notification returns normally.
  windows_.clear();
  // Would reach a destroyed host.
  ui::NativeTheme::GetInstanceForNativeUi()->NotifyOnNativeThemeUpdated();
}

// To force a repaint, the host sends the opposite activation and then the true one, while an
// override makes the frame draw as inactive. For an active window the observer hears 0, 1 and the
// drawing gets 0, 1; for an inactive one the observer hears 1, 0 but the drawing gets 0, 0.
// Windows 11 sends neither message.
TEST_F(WindowTreeHostTest, ThemeChangeOnWindows10RepaintsTheFrameTwice) {
  struct Case {
    Version version;
    bool active;
    std::vector<int> activations;
  } cases[] = {
      // The inverted activation first, then the real one.
      {Version::WIN10_20H1, true, {0, 1}},
      {Version::WIN10_20H1, false, {1, 0}},
      {Version::WIN11, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    base::win::SetVersionForTesting(c.version);
    WidgetHostWindow* window = Make("({})");
    window->Show();
    if (!c.active) {
      // Done before the lists are cleared, so the activation messages it causes are not mistaken
      // for the repaint.
      SetActiveWindow(nullptr);
    }
    recorder_.activations.clear();
    win::ClearDefWindowProcJournalForTesting();
    ui::NativeTheme::GetInstanceForNativeUi()->NotifyOnNativeThemeUpdated();
    EXPECT_EQ(recorder_.activations, c.activations);
    // The frame is drawn inactive while the override holds, then as it is.
    std::vector<int> drawn;
    // The journal is not filtered by window; closing each case's window keeps other windows'
    // entries out.
    for (const win::DefWindowProcCall& call :
         win::DefWindowProcJournalForTesting()) {
      if (call.message == WM_NCACTIVATE) {
        drawn.push_back(static_cast<int>(call.wparam));
      }
    }
    // Without a repaint there is no pair of drawings to compare.
    if (!c.activations.empty()) {
      EXPECT_EQ(drawn, (std::vector<int>{0, c.active ? 1 : 0}));
    }
    // The override has to be gone by now, or an active window would go on painting as inactive.
    EXPECT_EQ(HostOf(window)->ShouldPaintAsActive(), c.active);
    window->CloseNow();
  }
}

TEST_F(WindowTreeHostTest, MaximisedFramelessWindowsGiveTheirInsets) {
  // Client insets need a maximized window without a thick frame. The frame insets need the same
  // and also no background material: 'mica' turns them off while 'none' counts as no material.
  struct Case {
    const char* options;
    bool maximize;
    bool dwm_answer;
    bool client_answer;
  } cases[] = {
      {"({frame: false, thickFrame: false})", true, true, true},
      {"({frame: false, thickFrame: false, backgroundMaterial: 'none'})", true,
       true, true},
      {"({frame: false, thickFrame: false, backgroundMaterial: 'mica'})", true,
       false, true},
      {"({frame: false, thickFrame: false})", false, false, false},
      {"({frame: false})", true, false, false},
  };
  // A maximized window reaches past the screen by its sizing border and padding, so the expected
  // inset on each side is the sum of both.
  const int thickness =
      GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    WidgetHostWindow* window = Make(c.options);
    if (c.maximize) {
      window->Maximize();
    }
    WindowTreeHostWin* host = HostOf(window);
    // Starts with nines so that the empty insets expected below prove the call wrote to it.
    gfx::Insets dwm = gfx::Insets::TLBR(9, 9, 9, 9);
    EXPECT_EQ(host->GetDwmFrameInsetsInPixels(&dwm), c.dwm_answer);
    if (c.dwm_answer) {
      EXPECT_EQ(dwm, gfx::Insets());
    }
    gfx::Insets client;
    EXPECT_EQ(host->GetClientAreaInsets(&client, 1), c.client_answer);
    if (c.client_answer) {
      EXPECT_EQ(client,
                gfx::Insets::TLBR(thickness, thickness, thickness, thickness));
      // The client area lies inside them.
      RECT window_rect{};
      RECT client_rect{};
      GetWindowRect(window->GetAcceleratedWidget(), &window_rect);
      GetClientRect(window->GetAcceleratedWidget(), &client_rect);
      // A client rectangle starts at 0, so its right edge is its width. With a thickness of 8, a
      // window 1000 wide would leave 1000 - 2 * 8 = 984.
      EXPECT_EQ(client_rect.right,
                window_rect.right - window_rect.left - 2 * thickness);
    }
    const win::WindowRecord* record =
        win::GetWindowRecordForTesting(window->GetAcceleratedWidget());
    // has_value() comes first because the margins may never have been set. A top margin of zero
    // must appear exactly when the host answers with frame insets.
    EXPECT_EQ(record->frame_margins.has_value() &&
                  record->frame_margins->cyTopHeight == 0,
              c.dwm_answer);
    window->CloseNow();
  }
}

TEST_F(WindowTreeHostTest, CaptureExclusionWaitsUntilShown) {
  struct Case {
    Version version;
    bool layered;
  } cases[] = {
      {Version::WIN11, true},
      {Version::WIN11_22H2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    base::win::SetVersionForTesting(c.version);
    WidgetHostWindow* window = Make("({show: false})");
    HWND hwnd = window->GetAcceleratedWidget();
    // Removes the entries from creation, so the counts below start from zero.
    win::ClearWindowJournalForTesting();
    window->SetCaptureExcluded(true);
    // The window reports the request at once, although the system is not told until it is shown.
    EXPECT_TRUE(window->IsCaptureExcluded());
    EXPECT_EQ(AffinityCalls(), 0);
    window->Show();
    EXPECT_EQ(AffinityCalls(), 1);
    // Kept for the rest of the case and read again after later calls, so it shows the current
    // values. It is not used after CloseNow.
    const win::WindowRecord* record = win::GetWindowRecordForTesting(hwnd);
    EXPECT_EQ(record->display_affinity, WDA_EXCLUDEFROMCAPTURE);
    // The older of the two versions also gets the layered style with the exclusion; the newer one
    // does without it.
    EXPECT_EQ((record->ex_style & WS_EX_LAYERED) != 0, c.layered);
    // Shown again, or asked again: the state already holds.
    window->Hide();
    window->Show();
    window->SetCaptureExcluded(true);
    // A running total: neither the second Show nor the repeated request added a call. Turning the
    // exclusion off then brings it to 2.
    EXPECT_EQ(AffinityCalls(), 1);
    window->SetCaptureExcluded(false);
    EXPECT_EQ(record->display_affinity, WDA_NONE);
    EXPECT_EQ(AffinityCalls(), 2);
    window->CloseNow();
  }
}

TEST_F(WindowTreeHostTest, FrameRightClickBecomesThePreventableMenuEvent) {
  // Without a thick frame the click raises the menu event, and its answer decides who goes on: not
  // prevented, the system's default runs; prevented, the toolkit does. With a thick frame no event
  // is raised even though prevent is true, and the toolkit handles the click.
  struct Case {
    const char* options;
    bool prevent;
    std::vector<std::string> menus;
    // The toolkit handled the click (else the system's default did).
    bool engine_handled;
  } cases[] = {
      {"({frame: false, thickFrame: false})", false, {"-5,7"}, false},
      {"({frame: false, thickFrame: false})", true, {"-5,7"}, true},
      // A thick frame gets its menu from WM_CONTEXTMENU instead.
      {"({frame: false})", true, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    WidgetHostWindow* window = Make(c.options);
    HWND hwnd = window->GetAcceleratedWidget();
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    recorder_.menus.clear();
    recorder_.prevent_menu = c.prevent;
    HostOf(window)->ClearEngineCalls();
    win::ClearDefWindowProcJournalForTesting();
    // Five pixels left of the window's corner and seven below its top. The event is expected as
    // "-5,7", the offset from the corner, wherever the window lies.
    const int x = rect.left - 5;
    const int y = rect.top + 7;
    // The mask keeps a negative x inside the low word. Without it, the sign bits of -5 would
    // spread over the high word and destroy y; masked, it is 0xFFFB.
    win::InjectMessageForTesting(hwnd, WM_NCRBUTTONUP, 2,
                                 (static_cast<LPARAM>(y) << 16) | (x & 0xFFFF));
    EXPECT_EQ(recorder_.menus, c.menus);
    bool engine_ran = false;
    for (const std::string& call : HostOf(window)->engine_calls()) {
      engine_ran = engine_ran || call.starts_with("HandleMouseEvent(");
    }
    EXPECT_EQ(engine_ran, c.engine_handled);
    bool default_ran = false;
    for (const win::DefWindowProcCall& call :
         win::DefWindowProcJournalForTesting()) {
      default_ran = default_ran || call.message == WM_NCRBUTTONUP;
    }
    // Exactly one of the two handles the click: both would act twice on it, and neither would lose
    // it.
    EXPECT_EQ(default_ran, !c.engine_handled);
    window->CloseNow();
  }
}

TEST_F(WindowTreeHostTest, QuestionsAnsweredFromTheWindowOptions) {
  // The overlay needs both the hidden title bar and titleBarOverlay. An opacity below 1 makes the
  // contents count as translucent without asking for transparency updates; a transparent window
  // does both.
  struct Case {
    const char* options;
    bool overlay;
    bool translucent;
    bool update_transparency;
  } cases[] = {
      {"({show: false})", false, false, false},
      {"({show: false, titleBarStyle: 'hidden', titleBarOverlay: true})", true,
       false, false},
      {"({show: false, titleBarStyle: 'hidden'})", false, false, false},
      {"({show: false, opacity: 0.5})", false, true, false},
      {"({show: false, transparent: true, frame: false})", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    WidgetHostWindow* window = Make(c.options);
    WindowTreeHostWin* host = HostOf(window);
    EXPECT_EQ(host->ShouldShowTitleBarOverlay(), c.overlay);
    EXPECT_EQ(host->ShouldWindowContentsBeTransparent(), c.translucent);
    EXPECT_EQ(host->ShouldUpdateWindowTransparency(), c.update_transparency);
    // Comes after the other checks because it turns the last answer to true for every window,
    // whatever its options.
    host->ForceWindowTransparency();
    EXPECT_TRUE(host->ShouldUpdateWindowTransparency());
    window->CloseNow();
  }
}

TEST_F(WindowTreeHostTest, LosingActivationLeavesNoViewFocused) {
  WidgetHostWindow* window = Make("({})");
  window->Show();
  HWND hwnd = window->GetAcceleratedWidget();
  views::FocusManager* focus = window->widget()->GetFocusManager();
  // The root view takes ownership, and the raw pointer stays valid while the window lives.
  views::View* view =
      window->window_root_view()->AddChildView(std::make_unique<views::View>());
  // Comes before the focus request, since a view has to accept focus to become the focused one.
  view->SetFocusBehavior(views::View::FocusBehavior::kAlways);
  focus->SetFocusedView(view);
  win::InjectMessageForTesting(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
  // Activation must leave the focus alone, so that the null below is the work of the deactivation.
  EXPECT_EQ(focus->GetFocusedView(), view);
  win::InjectMessageForTesting(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(focus->GetFocusedView(), nullptr);
}

TEST_F(WindowTreeHostTest, ParametersNamingAnotherNativeWidgetStop) {
  WidgetHostWindow* window = Make("({show: false})");
  auto* native_widget =
      static_cast<WindowNativeWidget*>(window->widget()->native_widget());
  // Default parameters do not name this native widget, and initialising with them must stop the
  // process. The death test runs the call in a child process and matches its error output, so the
  // window here is not affected.
  views::WidgetInitParams params;
  EXPECT_DEATH(native_widget->InitNativeWidget(params), "own native widget");
}

}  // namespace
}  // namespace vireo
