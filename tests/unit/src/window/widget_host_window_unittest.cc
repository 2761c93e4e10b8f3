/*
 * Runs real host windows against a simulated window system and compares what they report with what
 * the system recorded for them. The fixture builds a window from a script object, applies its
 * creation options and owns it until teardown. A test then calls the window's methods or injects
 * system messages, and reads the outcome from the window record, the call journal, the stacking
 * order or an observer's log. The simulated world and the Windows version are shared by the whole
 * process, so the fixture resets them after each test. Expected rectangles assume a display of
 * 1920 by 1080 with a work area 1040 high.
 */
#include "src/window/widget_host_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/win/windows_version.h"
#include "platform/ui/display/win/screen_win.h"
#include "platform/win/window_world.h"
#include "src/browser/app_views_delegate.h"
#include "src/window/window_native_widget.h"
#include "src/window/window_registry.h"
#include "src/window/window_root_view.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

class WidgetHostWindowTest : public testing::Test {
 protected:
  // Windows are destroyed while their records still exist, and only then is the world reset. The
  // version is set again because some tests change it for the whole process, and later tests would
  // otherwise take the wrong branch.
  ~WidgetHostWindowTest() override {
    windows_.clear();
    win::ResetWindowWorldForTesting();
    base::win::SetVersionForTesting(base::win::Version::WIN11_23H2);
  }

  // Creates the window and then applies the same options in a second step, since creation alone
  // does not do so. The fixture keeps ownership, so the returned pointer must not be deleted and
  // stays valid until teardown.
  WidgetHostWindow* Make(const char* script, HostWindow* parent = nullptr) {
    v8::Local<v8::Value> value = env_.RunScript(script);
    ScriptDictionary options(env_.isolate(), value.As<v8::Object>());
    std::unique_ptr<HostWindow> window = HostWindow::Create(options, parent);
    window->ApplyCreationOptions(options);
    windows_.push_back(std::move(window));
    return static_cast<WidgetHostWindow*>(windows_.back().get());
  }

  // The lookup result is dereferenced unchecked, so the window must still have a handle known to
  // the simulated world.
  static const win::WindowRecord& Record(HostWindow* window) {
    return *win::GetWindowRecordForTesting(window->GetAcceleratedWidget());
  }

  // Counts journal entries containing the text. An entry counts once however often the text occurs
  // in it.
  static int JournalCount(const std::string& part) {
    const std::vector<std::string>& journal = win::WindowJournalForTesting();
    return static_cast<int>(
        std::count_if(journal.begin(), journal.end(), [&](const auto& entry) {
          return entry.find(part) != std::string::npos;
        }));
  }

  test::NodeTestEnvironment env_;
  std::vector<std::unique_ptr<HostWindow>> windows_;
};

TEST_F(WidgetHostWindowTest, CreationSizes) {
  // The standard frame adds 16 to the width and 39 to the height: 800 by 600 leaves 784 by 561 for
  // content, and content of 300 by 200 needs a window of 316 by 239. Without a frame both sizes
  // agree. A negative width ends up as 0, while the height of 40 is kept.
  struct Case {
    const char* options;
    gfx::Size window;
    gfx::Size content;
  } cases[] = {
      {"({show: false})", {800, 600}, {784, 561}},
      {"({show: false, frame: false})", {800, 600}, {800, 600}},
      {"({show: false, width: -5, height: 40, frame: false})",
       {0, 40},
       {0, 40}},
      // The content width is raised to 100; the frame comes around it.
      {"({show: false, contentWidth: 50})", {116, 639}, {100, 600}},
      {"({show: false, useContentSize: true, width: 300, height: 200})",
       {316, 239},
       {300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    HostWindow* window = Make(c.options);
    EXPECT_EQ(window->GetSize(), c.window);
    EXPECT_EQ(window->GetContentSize(), c.content);
  }
}

TEST_F(WidgetHostWindowTest, LargerThanScreenLiftsTheContentLimits) {
  HostWindow* window = Make("({show: false, largerThanScreen: true})");
  // Creation options then store the window limits, derived from these.
  SizeConstraints content = window->GetContentSizeConstraints();
  // The lifted limit is still a finite number, far beyond the 1920 by 1080 display, and applies to
  // both directions.
  EXPECT_EQ(content.maximum.width(), 214748364 - 0);
  EXPECT_EQ(content.maximum.height(), 214748364);
}

TEST_F(WidgetHostWindowTest, TransparentFramelessStylesAndCorners) {
  struct Case {
    base::win::Version version;
    bool corner_set;
  } cases[] = {
      {base::win::Version::WIN10, false},
      {base::win::Version::WIN11, true},
      {base::win::Version::WIN11_23H2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    // The version has to be in place before the window is made, because the corner preference is
    // chosen during creation.
    base::win::SetVersionForTesting(c.version);
    WidgetHostWindow* window =
        Make("({show: false, frame: false, transparent: true})");
    const win::WindowRecord& record = Record(window);
    EXPECT_FALSE(window->thick_frame());
    EXPECT_EQ(record.style & WS_CAPTION, 0u);
    EXPECT_EQ(record.style & WS_THICKFRAME, 0u);
    // Looked up with find because on Windows 10 the attribute must be absent altogether, not
    // merely hold another value.
    auto corner = record.dwm_attributes.find(DWMWA_WINDOW_CORNER_PREFERENCE);
    EXPECT_EQ(corner != record.dwm_attributes.end(), c.corner_set);
    if (corner != record.dwm_attributes.end()) {
      EXPECT_EQ(corner->second, DWMWCP_DONOTROUND);
    }
  }
}

TEST_F(WidgetHostWindowTest, FramelessResizableWindowHasCaptionAndThickFrame) {
  const DWORD style = Record(Make("({show: false, frame: false})")).style;
  // WS_CAPTION is a combination of two style bits, so the masked value is compared with the full
  // constant. A test for non-zero would pass with one of them alone.
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX),
            WS_THICKFRAME | WS_MAXIMIZEBOX);
  const DWORD fixed =
      Record(Make("({show: false, frame: false, resizable: false})")).style;
  EXPECT_EQ(fixed & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
}

TEST_F(WidgetHostWindowTest, ToolbarTypeIsAToolWindow) {
  EXPECT_EQ(Record(Make("({show: false, type: 'toolbar'})")).ex_style &
                WS_EX_TOOLWINDOW,
            0x80u);
  // A type that merely begins with a known name gets no tool window style, so the name has to
  // match as a whole.
  EXPECT_EQ(Record(Make("({show: false, type: 'toolbars'})")).ex_style &
                WS_EX_TOOLWINDOW,
            0u);
}

// Records the latest proposed bounds and edge, and answers each resize question with
// prevent_resize, which the test sets beforehand. It lives on the test's stack while the window
// lives on in the fixture, so it must be removed from the window before the test ends.
class ResizeCounter : public HostWindowObserver {
 public:
  void OnResize() override { ++resizes; }
  void OnWillResize(const gfx::Rect& bounds,
                    WindowEdge edge,
                    bool* prevent) override {
    last_edge = edge;
    last_bounds = bounds;
    *prevent = prevent_resize;
  }
  int resizes = 0;
  WindowEdge last_edge = WindowEdge::kLeft;
  gfx::Rect last_bounds;
  bool prevent_resize = false;
};

TEST_F(WidgetHostWindowTest, MoveLoopIgnoresOnePixelJitter) {
  HostWindow* window = Make("({})");
  HWND hwnd = window->GetAcceleratedWidget();
  ResizeCounter counter;
  window->AddObserver(&counter);
  RECT rect{0, 0, 800, 600};
  // Starts the move loop for the window, which is 800 by 600 at this point.
  win::InjectMessageForTesting(hwnd, WM_MOVING, 0,
                               reinterpret_cast<LPARAM>(&rect));
  // The new rectangle is 801 by 601, one pixel off in each direction, and is taken as jitter. The
  // next one is 802 wide, two pixels off, and counts as a resize.
  win::MoveWindowForTesting(hwnd, {10, 0, 811, 601});
  EXPECT_EQ(counter.resizes, 0);
  win::MoveWindowForTesting(hwnd, {10, 0, 812, 600});
  EXPECT_EQ(counter.resizes, 1);
  // Ends the move loop. The width then goes from 802 to 803, again a single pixel, but this time
  // it is reported.
  win::InjectMessageForTesting(hwnd, WM_EXITSIZEMOVE, 0, 0);
  win::MoveWindowForTesting(hwnd, {10, 0, 813, 600});
  EXPECT_EQ(counter.resizes, 2);
  window->RemoveObserver(&counter);
}

TEST_F(WidgetHostWindowTest, PreventedSizingKeepsTheWindowRectangle) {
  HostWindow* window = Make("({})");
  ResizeCounter counter;
  counter.prevent_resize = true;
  window->AddObserver(&counter);
  RECT rect{0, 0, 900, 700};
  const LRESULT result = win::InjectMessageForTesting(
      window->GetAcceleratedWidget(), WM_SIZING, 8 /* bottom right */,
      reinterpret_cast<LPARAM>(&rect));
  // TRUE tells the system that the message was handled and that the rectangle may have been
  // changed. The observer saw the proposed 900 by 700, while the rectangle handed back has the
  // window's current 800 by 600, so the drag has no effect.
  EXPECT_EQ(result, TRUE);
  EXPECT_EQ(counter.last_edge, WindowEdge::kBottomRight);
  EXPECT_EQ(counter.last_bounds, gfx::Rect(0, 0, 900, 700));
  EXPECT_EQ(rect.right, 800);
  EXPECT_EQ(rect.bottom, 600);
  window->RemoveObserver(&counter);
}

TEST_F(WidgetHostWindowTest, ModalChildrenKeepTheirParentDisabled) {
  HostWindow* parent = Make("({})");
  HostWindow* a = Make("({modal: true, show: false})", parent);
  HostWindow* b = Make("({modal: true, show: false})", parent);
  // The parent stays disabled as long as one modal child is showing. Hiding a for the second time
  // must not release the hold that b still has, so the parent comes back only with the last step.
  struct Step {
    const char* what;
    HostWindow* window;
    bool show;
    bool parent_enabled;
  } steps[] = {
      {"show a", a, true, false},        {"show a again", a, true, false},
      {"show b", b, true, false},        {"hide a", a, false, false},
      {"hide a again", a, false, false}, {"hide b", b, false, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.show) {
      step.window->Show();
    } else {
      step.window->Hide();
    }
    EXPECT_EQ(parent->IsEnabled(), step.parent_enabled);
  }
  a->Show();
  // An explicit enable does not override a visible modal child. Closing that child, and not just
  // hiding it, releases the parent too.
  parent->SetEnabled(true);
  EXPECT_FALSE(parent->IsEnabled());
  a->CloseNow();
  EXPECT_TRUE(parent->IsEnabled());
}

TEST_F(WidgetHostWindowTest, TransparentMaximizeFillsTheWorkArea) {
  HostWindow* window = Make("({transparent: true, frame: false})");
  const gfx::Rect before = window->GetBounds();
  window->Maximize();
  // The bounds equal the work area, 40 pixels short of the display's full height, so the taskbar's
  // strip stays uncovered.
  EXPECT_EQ(window->GetBounds(), gfx::Rect(0, 0, 1920, 1040));
  EXPECT_TRUE(window->IsMaximized());
  EXPECT_EQ(window->GetRestoredBounds(), before);
  // Moving by a single pixel ends the maximized state. The next Maximize remembers this moved
  // rectangle, so Restore returns to x = 1 and not to the bounds from before the first Maximize.
  window->SetBounds(gfx::Rect(1, 0, 1920, 1040), false);
  EXPECT_FALSE(window->IsMaximized());
  window->Maximize();
  window->Restore();
  EXPECT_EQ(window->GetBounds(), gfx::Rect(1, 0, 1920, 1040));
}

// Listens through the global registry, so it counts refused closes of any window. Registration
// lasts exactly as long as the object, which leaves no dangling observer behind.
class CancelCounter : public WindowRegistryObserver {
 public:
  CancelCounter() { WindowRegistry::GetInstance()->AddObserver(this); }
  ~CancelCounter() override {
    WindowRegistry::GetInstance()->RemoveObserver(this);
  }
  void OnWindowCloseCancelled(HostWindow*) override { ++cancelled; }
  int cancelled = 0;
};

TEST_F(WidgetHostWindowTest, GreyedCloseItemCancelsTheClose) {
  HostWindow* window = Make("({closable: false})");
  CancelCounter counter;
  // The refused close is reported to the registry and the window lives on. Once closing is
  // allowed, the same call destroys it.
  window->Close();
  EXPECT_EQ(counter.cancelled, 1);
  EXPECT_FALSE(window->IsDestroyNotified());
  window->SetCloseAllowed(true);
  window->Close();
  EXPECT_TRUE(window->IsDestroyNotified());
}

TEST_F(WidgetHostWindowTest, OpacityIsClampedAndTheWindowStaysLayered) {
  // Values outside 0 to 1 are clamped before they are stored. The alpha is the opacity times 255
  // with the fraction dropped, so 0.5 gives 127.5 and is kept as 127.
  struct Case {
    double opacity;
    double kept;
    uint8_t alpha;
  } cases[] = {{1.5, 1.0, 255}, {-0.2, 0.0, 0}, {0.5, 0.5, 127}};
  HostWindow* window = Make("({})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opacity);
    window->SetOpacity(c.opacity);
    EXPECT_EQ(window->GetOpacity(), c.kept);
    EXPECT_EQ(Record(window).layered_alpha, c.alpha);
    EXPECT_TRUE(Record(window).ex_style & WS_EX_LAYERED);
  }
  // NaN is neither below 0 nor above 1, so clamping would not catch it. The previous opacity of
  // 0.5 stays.
  window->SetOpacity(std::nan(""));
  EXPECT_EQ(window->GetOpacity(), 0.5);
  // Turning mouse transparency off must not strip the layered style, because the opacity set above
  // depends on it.
  window->SetMouseTransparent(false, false);
  EXPECT_TRUE(Record(window).ex_style & WS_EX_LAYERED);
}

TEST_F(WidgetHostWindowTest, OneMouseHookServesEveryForwardingWindow) {
  HostWindow* first = Make("({})");
  HostWindow* second = Make("({})");
  first->SetMouseTransparent(true, true);
  second->SetMouseTransparent(true, true);
  // Two forwarding windows share one hook, and it stays installed while at least one of them
  // forwards. The second window's last call still ignores the mouse, but without forwarding it no
  // longer needs the hook.
  EXPECT_EQ(win::InstalledMouseHookCountForTesting(), 1);
  first->SetMouseTransparent(false, false);
  EXPECT_EQ(win::InstalledMouseHookCountForTesting(), 1);
  second->SetMouseTransparent(true, false);
  EXPECT_EQ(win::InstalledMouseHookCountForTesting(), 0);
}

TEST_F(WidgetHostWindowTest, FlashingOffStopsWithAFullSizedRecord) {
  HostWindow* window = Make("({})");
  // Drops what creation wrote to the journal, so the counts below belong to the flash call.
  win::ClearWindowJournalForTesting();
  window->FlashTaskbarButton(false);
  // The first value is the structure's size, 32 bytes for FLASHWINFO in a 64-bit build. Flags of 0
  // mean stop, with count and timeout also 0.
  EXPECT_EQ(JournalCount("FlashWindowEx(32, "), 1);
  EXPECT_EQ(JournalCount(", 0x0, 0, 0)"), 1);
}

TEST_F(WidgetHostWindowTest, SkipTaskbarAndItsFailure) {
  HostWindow* window = Make("({skipTaskbar: true})");
  EXPECT_FALSE(Record(window).in_taskbar);
  // With the taskbar list failing once, the request to show the button has no effect and the
  // window stays out of the taskbar. The failure is then used up, and making the window
  // activatable brings the button back.
  win::FailNextTaskbarListForTesting();
  window->SetTaskbarHidden(false);
  EXPECT_FALSE(Record(window).in_taskbar);
  window->SetActivatable(true);
  EXPECT_TRUE(Record(window).in_taskbar);
}

TEST_F(WidgetHostWindowTest,
       StackingLevelNamesInTheTablePlaceBehindTheTaskbar) {
  // Stands in for the taskbar, so that the stacking order has something to be compared with.
  HWND taskbar = win::CreateReferenceWindowForTesting(u"Shell_TrayWnd");
  HostWindow* window = Make("({})");
  window->SetStackingLevel(1, "floating", 0);
  // The order runs from front to back: a floating window comes first, while a panel window sits
  // directly behind the taskbar.
  std::vector<HWND> order = win::GetZOrderForTesting();
  EXPECT_EQ(order.front(), window->GetAcceleratedWidget());
  window->SetStackingLevel(1, "panel", 0);
  order = win::GetZOrderForTesting();
  auto at = std::find(order.begin(), order.end(), taskbar);
  // The taskbar must not be the last entry, since the next line reads the one after it.
  ASSERT_NE(at + 1, order.end());
  EXPECT_EQ(*(at + 1), window->GetAcceleratedWidget());
}

TEST_F(WidgetHostWindowTest, PlaceAboveNeedsALiveWindowId) {
  HostWindow* target = Make("({})");
  HostWindow* window = Make("({})");
  target->BringToTop();
  // Refused because the id names a screen; the next one has the right form but no living window
  // behind it.
  EXPECT_FALSE(window->PlaceAbove("screen:0:0"));
  EXPECT_FALSE(window->PlaceAbove("window:12345:0"));
  ASSERT_TRUE(window->PlaceAbove(target->GetCaptureSourceId()));
  const std::vector<HWND> order = win::GetZOrderForTesting();
  // The target was brought to the front earlier, so the placed window takes the first position and
  // the target follows immediately.
  EXPECT_EQ(order[0], window->GetAcceleratedWidget());
  EXPECT_EQ(order[1], target->GetAcceleratedWidget());
}

TEST_F(WidgetHostWindowTest, ResizeAllowedAgainRestoresTheLimits) {
  // The minimum width makes the limits differ from the defaults, so the final comparison can tell
  // restored limits from merely cleared ones.
  HostWindow* window = Make("({useContentSize: true, minWidth: 200})");
  const SizeConstraints before = window->GetContentSizeConstraints();
  // Forbidding resizing pins both the minimum and the maximum to the current content size. The
  // earlier limits are kept aside and come back when resizing is allowed again.
  window->SetResizeAllowed(false);
  const gfx::Size content = window->GetContentSize();
  EXPECT_EQ(window->GetContentSizeConstraints().minimum, content);
  EXPECT_EQ(window->GetContentSizeConstraints().maximum, content);
  window->SetResizeAllowed(true);
  EXPECT_EQ(window->GetContentSizeConstraints(), before);
}

// Writes the notices into one list so that their order can be checked too. Hiding is not recorded,
// so Hide leaves no entry in the log.
class StateRecorder : public HostWindowObserver {
 public:
  void OnShow() override { log.push_back("show"); }
  void OnMaximize() override { log.push_back("maximize"); }
  void OnUnmaximize() override { log.push_back("unmaximize"); }
  void OnMinimize() override { log.push_back("minimize"); }
  void OnRestore() override { log.push_back("restore"); }
  void OnEnterFullScreen() override { log.push_back("enter-full-screen"); }
  void OnLeaveFullScreen() override { log.push_back("leave-full-screen"); }
  std::vector<std::string> log;
};

TEST_F(WidgetHostWindowTest, StateChangesAreHeardFromTheSizeMessages) {
  HostWindow* window = Make("({show: false})");
  StateRecorder recorder;
  window->AddObserver(&recorder);
  window->Maximize();  // Hidden: shown maximized.
  window->Unmaximize();
  window->Minimize();
  window->Restore();
  window->Hide();
  window->Minimize();  // Hidden: shown minimized, without a show notice.
  window->RemoveObserver(&recorder);
  // Maximizing a hidden window reports the maximize before the show. Coming back from minimized is
  // heard as a restore, not as an unmaximize.
  EXPECT_EQ(recorder.log,
            (std::vector<std::string>{"maximize", "show", "unmaximize",
                                      "minimize", "restore", "minimize"}));
  // The last Minimize did show the window, yet a minimized window does not count as visible.
  EXPECT_FALSE(window->IsVisible());
}

TEST_F(WidgetHostWindowTest, FullScreenWithoutThickFrameCoversTheDisplay) {
  // The offset of 10 keeps the starting rectangle apart from the display's corner, so going back
  // to it is a real change.
  HostWindow* window = Make("({thickFrame: false, x: 10, y: 10})");
  const gfx::Rect before = window->GetBounds();
  window->SetFullScreen(true);
  // Full screen covers all 1080 rows, the taskbar's included, unlike the 1040 of a maximized
  // window.
  EXPECT_EQ(window->GetBounds(), gfx::Rect(0, 0, 1920, 1080));
  window->SetFullScreen(false);
  EXPECT_EQ(window->GetBounds(), before);
}

TEST_F(WidgetHostWindowTest, LeavingFullScreenIsAlwaysAllowed) {
  HostWindow* window = Make("({fullscreen: true})");
  ASSERT_TRUE(window->IsFullscreen());
  // Withdrawing permission blocks only entering: the window that is already full screen can leave,
  // and the later attempt to enter again is ignored.
  window->SetFullScreenAllowed(false);
  window->SetFullScreen(false);
  EXPECT_FALSE(window->IsFullscreen());
  window->SetFullScreen(true);
  EXPECT_FALSE(window->IsFullscreen());
}

TEST_F(WidgetHostWindowTest, BackdropMaterialByWindowsRelease) {
  // Windows 10 applies nothing. On 22H2 a real material extends the frame over the whole client
  // area with margins of -1 and removes the caption colour, while "none" and an unknown name bring
  // both back to normal. The unknown name gets type 0, apart from the 1 of "none".
  struct Case {
    base::win::Version version;
    const char* material;
    bool applied;
    DWORD type;
    int margin;
    DWORD caption;
  } cases[] = {
      {base::win::Version::WIN10, "mica", false, 0, 0, 0},
      {base::win::Version::WIN11_22H2, "mica", true, 2, -1, DWMWA_COLOR_NONE},
      {base::win::Version::WIN11_22H2, "tabbed", true, 4, -1, DWMWA_COLOR_NONE},
      {base::win::Version::WIN11_22H2, "none", true, 1, 0, DWMWA_COLOR_DEFAULT},
      {base::win::Version::WIN11_22H2, "shiny", true, 0, 0,
       DWMWA_COLOR_DEFAULT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    base::win::SetVersionForTesting(c.version);
    HostWindow* window = Make("({frame: false})");
    window->SetBackdropMaterial(c.material);
    // The requested name is remembered even where the system cannot show it.
    EXPECT_EQ(window->background_material(), c.material);
    const win::WindowRecord& record = Record(window);
    // Fatal on a mismatch, because the checks after the skip read the margins and would otherwise
    // dereference an empty optional.
    ASSERT_EQ(record.frame_margins.has_value(), c.applied);
    if (!c.applied) {
      continue;
    }
    EXPECT_EQ(record.frame_margins->cxLeftWidth, c.margin);
    EXPECT_EQ(record.dwm_attributes.at(DWMWA_SYSTEMBACKDROP_TYPE), c.type);
    EXPECT_EQ(record.dwm_attributes.at(DWMWA_CAPTION_COLOR), c.caption);
  }
}

TEST_F(WidgetHostWindowTest, NotActivatableLeavesTheTaskbarAndFocus) {
  HostWindow* window = Make("({})");
  ASSERT_TRUE(window->IsActive());
  // Takes away activation, the taskbar button and the current focus in one call.
  window->SetActivatable(false);
  EXPECT_FALSE(window->IsActive());
  EXPECT_FALSE(window->IsActivatable());
  EXPECT_FALSE(Record(window).in_taskbar);
  EXPECT_TRUE(Record(window).ex_style & WS_EX_NOACTIVATE);
}

TEST_F(WidgetHostWindowTest, ViewsDelegateChoosesTheNativeWidget) {
  // Nothing hands the delegate to the widgets, so it must simply exist while they are initialized.
  AppViewsDelegate delegate;
  views::Widget parent;
  views::Widget::InitParams parent_params;
  parent.Init(parent_params);
  // A popup with a parent is the one combination that lives inside the parent's window. Without a
  // parent it gets a desktop window, and menus and tooltips get one even with a parent.
  struct Case {
    views::WidgetType type;
    bool with_parent;
    views::NativeWidget::Kind kind;
  } cases[] = {
      {views::WidgetType::kPopup, true, views::NativeWidget::Kind::kInWindow},
      {views::WidgetType::kPopup, false, views::NativeWidget::Kind::kDesktop},
      {views::WidgetType::kMenu, true, views::NativeWidget::Kind::kDesktop},
      {views::WidgetType::kTooltip, true, views::NativeWidget::Kind::kDesktop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    views::Widget widget;
    views::Widget::InitParams params;
    params.type = c.type;
    params.parent = c.with_parent ? parent.GetNativeWindow() : nullptr;
    widget.Init(params);
    EXPECT_EQ(widget.native_widget()->kind(), c.kind);
  }
  views::Widget preset;
  views::Widget::InitParams params;
  // A native widget supplied by the caller is kept; the delegate's choice applies only when none
  // is given.
  params.native_widget = new views::DesktopNativeWidget(&preset);
  params.parent = parent.GetNativeWindow();
  views::NativeWidget* given = params.native_widget;
  preset.Init(params);
  EXPECT_EQ(preset.native_widget(), given);
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

TEST_F(WidgetHostWindowTest, RootViewAndTrackingSizeFollowTheWindowLimits) {
  WidgetHostWindow* window = Make("({show: false})");
  // A maximum height of 0 stands for no limit, not for a window without height.
  window->SetSizeConstraints({gfx::Size(300, 200), gfx::Size(900, 0)});
  WindowRootView* root = window->window_root_view();
  EXPECT_EQ(root->GetMinimumSize(), window->GetMinimumSize());
  EXPECT_EQ(root->GetMaximumSize(), window->GetMaximumSize());
  EXPECT_EQ(root->GetMinimumSize(), gfx::Size(300, 200));
  // The system asks the window for the limits it tracks the user's drag in.
  MINMAXINFO limits{};
  // Filled in as the system would do before asking, so a value the window leaves alone can be
  // recognized afterwards.
  limits.ptMaxTrackSize = {5000, 4000};
  SendMessageW(window->GetAcceleratedWidget(), WM_GETMINMAXINFO, 0,
               reinterpret_cast<LPARAM>(&limits));
  // Tracking sizes are in physical pixels while the constraints are scale-independent. At a scale
  // of 1.5, a minimum width of 300 would be expected as 450.
  const float scale = display::win::ScreenWin::GetScaleFactorForHWND(
      window->GetAcceleratedWidget());
  EXPECT_EQ(limits.ptMinTrackSize.x, static_cast<LONG>(300 * scale));
  EXPECT_EQ(limits.ptMinTrackSize.y, static_cast<LONG>(200 * scale));
  EXPECT_EQ(limits.ptMaxTrackSize.x, static_cast<LONG>(900 * scale));
  // An unbounded height leaves the system's own.
  EXPECT_EQ(limits.ptMaxTrackSize.y, 4000);
}

TEST_F(WidgetHostWindowTest, ContentWindowIsNamedAndAnswersActivation) {
  for (bool focusable : {true, false}) {
    SCOPED_TRACE(focusable);
    HostWindow* window = Make(focusable ? "({show: false})"
                                        : "({show: false, focusable: false})");
    auto* native_widget =
        static_cast<WindowNativeWidget*>(window->widget()->native_widget());
    views::NativeWindow* content = window->widget()->GetNativeWindow();
    ASSERT_EQ(content, native_widget->content_window());
    EXPECT_EQ(content->GetName(), "WindowNativeWidgetContentWindow");
    EXPECT_EQ(content->GetName().size(), 31u);
    // The native widget is itself the activation delegate of its content window, so both
    // activation answers below must follow the focusable option. The cast yields the base class
    // pointer that the window stores.
    ASSERT_EQ(content->activation_delegate(),
              static_cast<views::ActivationDelegate*>(native_widget));
    EXPECT_EQ(content->activation_delegate()->ShouldActivate(), focusable);
    EXPECT_EQ(window->widget()->CanActivate(), focusable);
  }
}

}  // namespace
}  // namespace vireo
