/*
 * Drives a tray icon host through the platform's test hooks for the notification area, cursor,
 * keys, foreground window and clock. It checks both directions: the requests that calls on an
 * entry leave in the journal, and the observer notices that messages sent to the host's window
 * turn into. Messages are handled while they are sent, but notices wait for the task environment,
 * so the tests send, run the loop and then read the log. The fixture's constructor fixes the icon
 * rectangle and cursor position that the expected texts contain.
 */
#include "src/win/tray/tray_icon_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/test/task_environment.h"
#include "platform/ui/display/screen.h"
#include "platform/ui/views/controls/menu/menu_runner.h"
#include "platform/win/foreground_window.h"
#include "platform/win/icon.h"
#include "platform/win/key_state.h"
#include "platform/win/notification_area.h"
#include "src/types/menu/app_menu_model.h"
#include "src/win/tray/tray_icon_entry.h"

namespace vireo {
namespace {

// Origin first, then size, not the two corners: RECT{100, 200, 116, 216} reads "(100,200,16,16)".
std::string Text(const gfx::Rect& r) {
  return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + "," +
         std::to_string(r.width()) + "," + std::to_string(r.height()) + ")";
}
std::string Text(const gfx::Point& p) {
  return "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")";
}

// Logs every notification, with whether a window procedure was running.
class Recorder : public PlatformTrayIconObserver {
 public:
  // Logs into `shared` when given, else into its own log.
  explicit Recorder(std::string name = "",
                    std::vector<std::string>* shared = nullptr)
      : name_(std::move(name)), log_(shared ? shared : &own_log_) {}
  void OnClicked(const gfx::Rect& bounds,
                 const gfx::Point& position,
                 int modifiers) override {
    Log("click " + Text(bounds) + " " + Text(position) + " " +
        std::to_string(modifiers));
  }
  void OnDoubleClicked(const gfx::Rect& bounds, int modifiers) override {
    Log("double " + Text(bounds) + " " + std::to_string(modifiers));
  }
  void OnMiddleClicked(const gfx::Rect&, int) override { Log("middle"); }
  void OnBalloonShown() override { Log("balloon-shown"); }
  void OnBalloonClicked() override { Log("balloon-clicked"); }
  void OnBalloonClosed() override { Log("balloon-closed"); }
  void OnRightClicked(const gfx::Rect&, int modifiers) override {
    Log("right " + std::to_string(modifiers));
  }
  void OnPointerEntered(const gfx::Point&, int) override { Log("entered"); }
  void OnPointerLeft(const gfx::Point&, int) override { Log("left"); }
  void OnMouseMoved(const gfx::Point&, int) override { Log("moved"); }

  // Empties the log, so the next call returns only what came after this one. With a shared log it
  // takes the other recorders' entries too.
  std::vector<std::string> TakeLog() { return std::exchange(*log_, {}); }
  bool notified_inside_procedure() const { return inside_procedure_; }

 private:
  void Log(const std::string& entry) {
    // Sticky: one notice from inside a procedure keeps it true for the recorder's life, and
    // TakeLog does not clear it.
    inside_procedure_ |= win::DispatchDepthForTesting() > 0;
    log_->push_back(name_.empty() ? entry : name_ + ":" + entry);
  }

  std::string name_;
  std::vector<std::string> own_log_;
  // Points at own_log_ or at the caller's vector. The caller's vector must outlive the recorder's
  // last notice, and a recorder must not be copied, since the copy would still write to the first
  // one's own log.
  std::vector<std::string>* log_;
  bool inside_procedure_ = false;
};

// Bare, without braces. One test wraps it in braces and another passes it as it is; both must
// yield an icon with an identity.
constexpr char kGuidText[] = "6f9619ff-8b86-d011-b42d-00c04fc964ff";

class TrayIconHostTest : public testing::Test {
 protected:
  TrayIconHostTest() {
    // The icon sits at (100, 200), 16 x 16 physical pixels.
    win::SetNotifyIconRectForTesting(RECT{100, 200, 116, 216});
    // Inside the icon's rectangle, so the pointer counts as over the icon until a test moves it
    // away.
    display::Screen::GetScreen()->SetCursorScreenPointForTesting({105, 205});
  }

  // Plays the taskbar's part: the icon's id goes in the first parameter and the mouse or balloon
  // event in the second. SendMessageW returns only after the window procedure has run, so the
  // result is the procedure's own answer.
  LRESULT Send(TrayIconEntry* entry, UINT event) {
    return SendMessageW(host_.window(), kTrayIconMessage, entry->id(), event);
  }

  // Declared before the host, so it exists before the host is built and outlives it. On mock time,
  // timers advance only when a test moves the clock.
  base::test::TaskEnvironment env_{
      base::test::TaskEnvironment::TimeSource::kMockTime};
  TrayIconHost host_;
};

TEST_F(TrayIconHostTest, IdsAndTheAddRequest) {
  auto first = host_.AddIcon(std::nullopt);
  auto second = host_.AddIcon(std::string("{") + kGuidText + "}");
  EXPECT_EQ(3u, first->id());
  EXPECT_EQ(4u, second->id());
  first.reset();
  // Text that is no GUID still gives an icon, only one without an identity.
  auto third = host_.AddIcon(std::string("not a guid"));
  EXPECT_EQ(5u, third->id()) << "ids are never reused";
  EXPECT_FALSE(third->has_identity());

  // A reference to the live journal: the loop at the end also sees the requests made after this
  // point.
  const auto& journal = win::NotifyIconJournalForTesting();
  ASSERT_EQ(4u, journal.size());  // Three adds and one delete.
  const NOTIFYICONDATAW& add = journal[0].data;
  EXPECT_EQ(NIM_ADD, journal[0].message);
  EXPECT_EQ(976u, add.cbSize);
  // The flags name the fields that count. A new icon sends only its callback message; image and
  // tooltip follow in requests of their own.
  EXPECT_EQ(NIF_MESSAGE, add.uFlags);
  // 32769 is WM_APP + 1, in the range Windows leaves to applications for private messages.
  EXPECT_EQ(32769u, add.uCallbackMessage);
  EXPECT_EQ(host_.window(), add.hWnd);
  EXPECT_EQ(nullptr, add.hIcon);
  EXPECT_EQ(u'\0', add.szTip[0]);
  // A pop-up window, which the taskbar's broadcasts reach.
  EXPECT_EQ(WS_POPUP, win::GetWindowRecordForTesting(host_.window())->style);

  // The icon with an identity is addressed by it in every request.
  second->SetToolTip("tip");
  second->Focus();
  second.reset();
  int identified = 0;
  for (const auto& request : journal) {
    if (request.data.uID == 4) {
      ++identified;
      // Masked, because each kind of request carries further flags beside this one.
      EXPECT_EQ(NIF_GUID, request.data.uFlags & NIF_GUID);
      EXPECT_EQ(0x6f9619ffu, request.data.guidItem.Data1);
      EXPECT_TRUE(request.result);
    }
  }
  EXPECT_EQ(4, identified) << "add, tooltip, focus, delete";
}

TEST_F(TrayIconHostTest, TextsAreCutToTheirFields) {
  auto entry = host_.AddIcon(std::nullopt);
  entry->SetToolTip(std::string(200, 't'));
  BalloonOptions balloon;
  balloon.title = std::u16string(100, u'h');
  balloon.content = std::u16string(300, u'c');
  entry->ShowBalloon(balloon);
  // A pair of surrogates at the cut is left out whole.
  entry->SetToolTip(std::string(126, 'a') + "\xF0\x9F\x98\x80");

  // The current state of the icons, where the journal holds the history: add, tooltip, balloon,
  // tooltip. The last tooltip is therefore read from here.
  const auto icons = win::NotifyIconsForTesting();
  const auto& journal = win::NotifyIconJournalForTesting();
  ASSERT_EQ(4u, journal.size());
  // Each field keeps its last unit for the terminating null: 128 units hold 127 characters of
  // tooltip, 64 hold 63 of title and 256 hold 255 of content.
  EXPECT_EQ(std::u16string(127, u't'), std::u16string(journal[1].data.szTip));
  EXPECT_EQ(std::u16string(63, u'h'),
            std::u16string(journal[2].data.szInfoTitle));
  EXPECT_EQ(std::u16string(255, u'c'), std::u16string(journal[2].data.szInfo));
  // The 126 letters fill units 0 to 125. The emoji needs units 126 and 127, but 127 is the
  // terminator's, and half a pair would be malformed UTF-16.
  EXPECT_EQ(std::u16string(126, u'a'), icons[0].tip);
}

TEST_F(TrayIconHostTest, BalloonFlags) {
  struct Case {
    // The numbers agree with the shell's own icon values, from NIIF_NONE at 0 to NIIF_USER at 4.
    int32_t icon_type;
    bool large_icon;
    bool no_sound;
    bool quiet_time;
    DWORD flags;
  } cases[] = {
      {4, true, false, false, NIIF_USER | NIIF_LARGE_ICON},
      {0, false, false, false, NIIF_NONE},
      {1, false, true, false, NIIF_INFO | NIIF_NOSOUND},
      {2, true, true, true,
       NIIF_WARNING | NIIF_LARGE_ICON | NIIF_NOSOUND | NIIF_RESPECT_QUIET_TIME},
      {3, false, false, true, NIIF_ERROR | NIIF_RESPECT_QUIET_TIME},
  };
  // One entry serves all cases, so flags must be replaced, not gathered: the second case expects
  // NIIF_NONE right after a large icon.
  auto entry = host_.AddIcon(std::nullopt);
  for (const Case& c : cases) {
    BalloonOptions options;
    options.icon_type = c.icon_type;
    options.large_icon = c.large_icon;
    options.no_sound = c.no_sound;
    options.respect_quiet_time = c.quiet_time;
    entry->ShowBalloon(options);
    const auto& request = win::NotifyIconJournalForTesting().back();
    EXPECT_EQ(NIM_MODIFY, request.message);
    // NIF_INFO alone, so a balloon leaves the icon's image and tooltip as they are.
    EXPECT_EQ(NIF_INFO, request.data.uFlags);
    EXPECT_EQ(c.flags, request.data.dwInfoFlags) << c.icon_type;
  }
}

TEST_F(TrayIconHostTest, MessagesBecomeNotificationsAfterTheProcedure) {
  AppMenuModel menu(nullptr);
  menu.InsertItemAt(0, 1, u"Item");
  struct Case {
    const char* name;
    // Sent in this order before the loop runs. Windows reports a double click as a press followed
    // by the double-click message, which is why a click is logged ahead of the double.
    std::vector<UINT> events;
    bool with_menu;
    std::vector<std::string> log;
    size_t menu_runs;
  } cases[] = {
      {"primary click",
       {WM_LBUTTONDOWN},
       false,
       {"click (100,200,16,16) (105,205) 6"},
       0},
      {"primary double click",
       {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
       false,
       {"click (100,200,16,16) (105,205) 6", "double (100,200,16,16) 6"},
       0},
      {"secondary click without a menu",
       {WM_RBUTTONDOWN},
       false,
       {"right 6"},
       0},
      {"context key without a menu", {WM_CONTEXTMENU}, false, {"right 6"}, 0},
      {"secondary click with a menu", {WM_RBUTTONDOWN}, true, {}, 1},
      {"context key with a menu", {WM_CONTEXTMENU}, true, {}, 1},
      {"secondary double click", {WM_RBUTTONDBLCLK}, false, {}, 0},
      {"middle click", {WM_MBUTTONDOWN}, false, {"middle"}, 0},
      {"balloon",
       {NIN_BALLOONSHOW, NIN_BALLOONUSERCLICK, NIN_BALLOONTIMEOUT},
       false,
       {"balloon-shown", "balloon-clicked", "balloon-closed"},
       0},
  };
  // Both keys stay down for the whole test and account for the modifiers value 6 in the expected
  // logs.
  win::SetKeyDownForTesting(VK_SHIFT, true);
  win::SetKeyDownForTesting(VK_CONTROL, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto entry = host_.AddIcon(std::nullopt);
    Recorder recorder;
    entry->AddObserver(&recorder);
    entry->SetContextMenu(c.with_menu ? &menu : nullptr);
    for (UINT event : c.events) {
      EXPECT_EQ(1, Send(entry.get(), event));
    }
    EXPECT_TRUE(recorder.TakeLog().empty()) << "nothing inside the procedure";
    env_.RunUntilIdle();
    EXPECT_EQ(c.log, recorder.TakeLog());
    EXPECT_FALSE(recorder.notified_inside_procedure());
    auto runners = views::MenuRunner::AllForTesting();
    // Counts the runners alive now. Two cases in a row expect exactly one and the next expects
    // none, so a runner must go away with the entry that started it.
    ASSERT_EQ(c.menu_runs, runners.size());
    if (c.menu_runs) {
      const auto& run = runners[0]->runs_for_testing().back();
      EXPECT_EQ(gfx::Rect(105, 205, 0, 0), run.anchor) << "at the cursor";
      EXPECT_EQ(nullptr, run.parent);
    }
    // The recorder was declared after the entry and is destroyed before it, so it has to be off
    // the observer list by then.
    entry->RemoveObserver(&recorder);
  }

  // A message for no icon is swallowed; nothing is posted.
  auto entry = host_.AddIcon(std::nullopt);
  Recorder recorder;
  entry->AddObserver(&recorder);
  EXPECT_EQ(1,
            SendMessageW(host_.window(), kTrayIconMessage, 99, WM_LBUTTONDOWN));
  env_.RunUntilIdle();
  EXPECT_TRUE(recorder.TakeLog().empty());
}

TEST_F(TrayIconHostTest, ContextMenuNeedsTheForeground) {
  AppMenuModel menu(nullptr);
  menu.InsertItemAt(0, 1, u"Item");
  auto entry = host_.AddIcon(std::nullopt);
  // A menu opened by a window that is not in the foreground would not close when the user clicks
  // elsewhere, so a refused foreground request must mean no menu at all.
  win::SetForegroundAllowedForTesting(false);
  entry->ShowContextMenu(gfx::Point(), menu.GetWeakPtr());
  EXPECT_TRUE(views::MenuRunner::AllForTesting().empty());
  win::SetForegroundAllowedForTesting(true);
  entry->ShowContextMenu(gfx::Point(7, 8), menu.GetWeakPtr());
  entry->ShowContextMenu(gfx::Point(9, 10), menu.GetWeakPtr());
  auto runners = views::MenuRunner::AllForTesting();
  ASSERT_EQ(1u, runners.size()) << "the first menu was replaced";
  EXPECT_EQ(gfx::Rect(9, 10, 0, 0), runners[0]->runs_for_testing()[0].anchor);
}

TEST_F(TrayIconHostTest, HoverOnTheMockClock) {
  win::SetNotifyIconRectForTesting(RECT{100, 200, 116, 216});
  auto a = host_.AddIcon(std::nullopt);
  auto b = host_.AddIcon(std::nullopt);
  // Shared by both recorders, so that the order of notices between the two icons can be compared.
  // Taking the log through either one empties it for both.
  std::vector<std::string> log;
  Recorder recorder_a("a", &log);
  Recorder recorder_b("b", &log);
  a->AddObserver(&recorder_a);
  b->AddObserver(&recorder_b);
  auto& screen = *display::Screen::GetScreen();

  // Entered once, moved for each move inside.
  Send(a.get(), WM_MOUSEMOVE);
  Send(a.get(), WM_MOUSEMOVE);
  env_.RunUntilIdle();
  EXPECT_EQ((std::vector<std::string>{"a:entered", "a:moved", "a:moved"}),
            recorder_a.TakeLog());
  // Left one poll after the pointer went away.
  screen.SetCursorScreenPointForTesting({500, 500});
  // No message tells of the pointer leaving; a timer looks at the cursor. After 200 ms it has not
  // fired, and 50 ms more bring the notice.
  env_.FastForwardBy(base::Milliseconds(200));
  EXPECT_TRUE(log.empty());
  env_.FastForwardBy(base::Milliseconds(50));
  EXPECT_EQ(std::vector<std::string>{"a:left"}, recorder_a.TakeLog());

  // Straight from A onto B (both answer the same rectangle here): A leaves
  // before B enters.
  screen.SetCursorScreenPointForTesting({105, 205});
  Send(a.get(), WM_MOUSEMOVE);
  env_.RunUntilIdle();
  // Drops A's second entry and move, which only set the scene.
  log.clear();
  Send(b.get(), WM_MOUSEMOVE);
  env_.RunUntilIdle();
  EXPECT_EQ((std::vector<std::string>{"a:left", "b:entered", "b:moved"}),
            recorder_a.TakeLog());

  // The hovered icon deleted: no left notice reaches anyone.
  b.reset();
  screen.SetCursorScreenPointForTesting({500, 500});
  // Twice the 250 ms that the notice took above, enough for a poll that was still running to
  // report.
  env_.FastForwardBy(base::Milliseconds(500));
  EXPECT_TRUE(log.empty());
}

TEST_F(TrayIconHostTest, TaskbarRestartAddsIconsAgainWithoutTooltips) {
  auto entry = host_.AddIcon(std::string(kGuidText));
  std::vector<uint32_t> pixels(16 * 16, 0xFF00FF00);
  HBITMAP color = CreateBitmap(16, 16, 1, 32, pixels.data());
  ICONINFO info = {TRUE, 0, 0, color, color};
  HICON image = CreateIconIndirect(&info);
  entry->SetImage(image);
  DestroyIcon(image);  // The entry keeps a copy of its own.
  entry->SetToolTip("tip");
  // Forgets the add, image and tooltip requests, so the counts below cover the restart alone.
  win::ClearNotifyIconJournalForTesting();
  win::RestartTaskbarForTesting();
  const auto& journal = win::NotifyIconJournalForTesting();
  ASSERT_EQ(2u, journal.size());
  // The delete goes first, because the shell refuses to add a GUID it still holds.
  EXPECT_EQ(NIM_DELETE, journal[0].message);
  EXPECT_EQ(NIM_ADD, journal[1].message);
  EXPECT_EQ(NIF_MESSAGE | NIF_ICON | NIF_GUID, journal[1].data.uFlags)
      << "the image again, never the tooltip";
  EXPECT_EQ(kTrayIconMessage, journal[1].data.uCallbackMessage);
  // The caller's icon is long destroyed, so readable pixels show that the entry's copy is what was
  // sent.
  EXPECT_TRUE(win::GetIconPixelsForTesting(journal[1].data.hIcon));
  EXPECT_TRUE(journal[1].result);
}

// Without the fixture: a process registers the host's class once.
TEST(TrayIconHostDestructionTest, LeftoverIconsAreDetachedNotDeleted) {
  base::test::TaskEnvironment env;
  auto host = std::make_unique<TrayIconHost>();
  auto entry = host->AddIcon(std::nullopt);
  // The entry belongs to the test, not to the host, so the host can only cut the tie to it when it
  // goes first.
  host.reset();
  entry.reset();  // Would touch the freed host if it were still attached.
  EXPECT_TRUE(win::NotifyIconsForTesting().empty());
}

}  // namespace
}  // namespace vireo
