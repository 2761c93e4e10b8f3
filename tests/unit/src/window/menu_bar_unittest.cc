/*
 * Exercises the window menu bar end to end: key events, mouse messages and simulated menu picks go
 * in, and the tests read bar visibility, focus, open menu runners and executed commands. The
 * fixture builds one menu model, backed by a fake command source, and attaches it to windows
 * created from option scripts. A lone Alt tap toggles an auto-hidden bar, Alt with a letter opens
 * a menu, and a pick, Escape or loss of focus ends the activation. Tests run the loop until idle
 * before checking that a menu runner is gone or replaced.
 */
#include "src/window/menu_bar.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/content/public/common/input/native_web_keyboard_event.h"
#include "platform/ui/events/event.h"
#include "platform/ui/gfx/canvas.h"
#include "platform/ui/gfx/font_list.h"
#include "platform/ui/views/controls/menu/menu_runner.h"
#include "platform/win/window_world.h"
#include "src/types/menu/app_menu_model.h"
#include "src/window/menu_bar_button.h"
#include "src/window/widget_host_window.h"
#include "src/window/window_root_view.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

using blink::WebInputEvent;

constexpr int kAlt = WebInputEvent::kAltKey;
constexpr int kAltCode = 18;

// Answers as a menu's script would and records what ran.
class FakeCommandSource : public MenuCommandSource {
 public:
  // Returns false for a command without an accelerator and leaves the output untouched.
  bool GetAcceleratorForCommandIdWithParams(
      int command_id,
      bool /*use_default*/,
      ui::Accelerator* accelerator) const override {
    auto it = accelerators.find(command_id);
    if (it == accelerators.end()) {
      return false;
    }
    *accelerator = it->second;
    return true;
  }
  void ExecuteCommand(int command_id, int event_flags) override {
    // Recorded before the callback, which may take the menu bar away, so the entry is there
    // whatever the callback does.
    executed.push_back({command_id, event_flags});
    if (on_execute) {
      on_execute();
    }
  }
  std::function<void()> on_execute;
  std::map<int, ui::Accelerator> accelerators;
  std::vector<std::pair<int, int>> executed;
};

input::NativeWebKeyboardEvent Key(int32_t type, int code, int modifiers = 0) {
  input::NativeWebKeyboardEvent event;
  event.SetType(type);
  event.SetModifiers(modifiers);
  event.windows_key_code = code;
  return event;
}

// A menu of "&File" (New: Ctrl+N, 11), "&edit" (Undo, 21) and a plain
// "&Help" item (30), and windows made from option scripts.
class MenuBarTest : public testing::Test {
 protected:
  // The models receive the addresses of source_ and of the submenus, so all of these are fixture
  // members that outlast the windows cleared in the destructor. Commands 11, 21 and 30 belong to
  // items, while 10 and 20 name the submenus themselves.
  MenuBarTest() : menu_(&source_), file_(&source_), edit_(&source_) {
    file_.InsertItemAt(0, 11, u"New");
    edit_.InsertItemAt(0, 21, u"Undo");
    menu_.InsertSubMenuAt(0, 10, u"&File", &file_);
    menu_.InsertSubMenuAt(1, 20, u"&edit", &edit_);
    menu_.InsertItemAt(2, 30, u"&Help");
    source_.accelerators[11] = ui::Accelerator(
        static_cast<ui::KeyboardCode>('N'), ui::EF_CONTROL_DOWN);
  }
  ~MenuBarTest() override {
    // Windows go first, while the models, the source and the script environment still exist.
    // Pending work then runs, and after that the simulated window world is reset.
    windows_.clear();
    env_.RunUntilIdle();
    win::ResetWindowWorldForTesting();
  }

  WidgetHostWindow* Make(const char* script) {
    v8::Local<v8::Value> value = env_.RunScript(script);
    ScriptDictionary options(env_.isolate(), value.As<v8::Object>());
    std::unique_ptr<HostWindow> window = HostWindow::Create(options, nullptr);
    window->ApplyCreationOptions(options);
    windows_.push_back(std::move(window));
    // windows_ owns the window, so the returned pointer is good until windows_ is cleared. The
    // static_cast relies on Create() giving a WidgetHostWindow.
    auto* host = static_cast<WidgetHostWindow*>(windows_.back().get());
    // The menu is set last, on a window whose frame and auto-hide options are already in force.
    host->SetMenu(&menu_);
    return host;
  }

  // Alt down and up, as a page leaves them unhandled.
  static void TapAlt(WidgetHostWindow* window) {
    // The press carries the Alt modifier and the release does not, because the key is up by then.
    window->SendKeyForTesting(Key(WebInputEvent::kRawKeyDown, kAltCode, kAlt));
    window->SendKeyForTesting(Key(WebInputEvent::kKeyUp, kAltCode));
  }
  static MenuBarButton* Button(WidgetHostWindow* window, size_t index) {
    // Needs a window that has a bar and an index within its buttons; neither is checked here.
    return static_cast<MenuBarButton*>(
        window->window_root_view()->menu_bar()->children()[index]);
  }
  static bool MnemonicsShown(WidgetHostWindow* window) {
    return Button(window, 0)->show_mnemonic();
  }
  static views::MenuRunner* OnlyRunner() {
    std::vector<views::MenuRunner*> runners =
        views::MenuRunner::AllForTesting();
    // Null means no runner or more than one, so a non-null result also proves that an earlier menu
    // has gone.
    return runners.size() == 1 ? runners.front() : nullptr;
  }

  test::NodeTestEnvironment env_;
  FakeCommandSource source_;
  AppMenuModel menu_;
  AppMenuModel file_;
  AppMenuModel edit_;
  std::vector<std::unique_ptr<HostWindow>> windows_;
};

TEST(MenuBarClassesTest, RegisterTheirParents) {
  // Read together, the pairs form chains that end at View, such as MenuBarButton, MenuButton,
  // LabelButton, Button, View. A break in the middle would cut a button class off from its
  // ancestors.
  struct Case {
    const char* name;
    const char* parent;
  } cases[] = {
      {"WindowRootView", "View"},      {"MenuBar", "AccessiblePaneView"},
      {"MenuBarButton", "MenuButton"}, {"MenuButton", "LabelButton"},
      {"LabelButton", "Button"},       {"Button", "View"},
      {"AccessiblePaneView", "View"},  {"MenuItemView", "View"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(views::GetParentClassName(c.name), nullptr);
    EXPECT_STREQ(views::GetParentClassName(c.name), c.parent);
  }
}

TEST_F(MenuBarTest, FramelessWindowGetsAcceleratorsButNoBar) {
  WidgetHostWindow* window = Make("({show: false, frame: false})");
  EXPECT_FALSE(window->window_root_view()->HasMenuBar());
  EXPECT_EQ(window->window_root_view()->GetMenuBarHeight(), 0);
  // Ctrl+N works without a bar: the web modifier arrives as ui::EF_CONTROL_DOWN along with command
  // 11. Alt, in contrast, has no bar to reveal.
  window->SendKeyForTesting(
      Key(WebInputEvent::kRawKeyDown, 'N', WebInputEvent::kControlKey));
  EXPECT_EQ(source_.executed,
            (std::vector<std::pair<int, int>>{{11, ui::EF_CONTROL_DOWN}}));
  TapAlt(window);
  EXPECT_FALSE(window->IsMenuBarShown());
}

TEST_F(MenuBarTest, ButtonsFollowTheTopLevelItems) {
  WidgetHostWindow* window = Make("({show: false})");
  WindowRootView* root = window->window_root_view();
  ASSERT_TRUE(root->HasMenuBar());
  EXPECT_TRUE(window->IsMenuBarShown());
  const gfx::FontList font_list;
  // The & is dropped from the text and marks the mnemonic, which is upper-cased while the text is
  // not: "&edit" gives "edit" and E.
  struct Case {
    const char16_t* text;
    char16_t mnemonic;
  } cases[] = {{u"File", u'F'}, {u"edit", u'E'}, {u"Help", u'H'}};
  MenuBar* bar = root->menu_bar();
  ASSERT_EQ(bar->children().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    MenuBarButton* button = Button(window, i);
    EXPECT_EQ(button->GetText(), cases[i].text);
    EXPECT_EQ(button->mnemonic(), cases[i].mnemonic);
    EXPECT_EQ(button->GetID(), static_cast<int>(i));
    // In these labels the & precedes the first letter, so the underline runs from 0 to that
    // letter's width.
    EXPECT_EQ(button->underline_start(), 0);
    EXPECT_EQ(button->underline_end(),
              font_list.GetStringWidth(std::u16string(1, cases[i].text[0])));
    EXPECT_EQ(button->text_color(), 0xFF000000u);  // The menu-text colour.
  }
  EXPECT_EQ(bar->GetAccessibleRole(), views::AccessibilityRole::kMenuBar);
  EXPECT_EQ(Button(window, 0)->GetAccessibleRole(),
            views::AccessibilityRole::kPopUpButton);
  // Lookups expect the upper-case letter, and 0 must not match a button.
  EXPECT_TRUE(bar->HasAccelerator(u'E'));
  EXPECT_FALSE(bar->HasAccelerator(u'e'));
  EXPECT_FALSE(bar->HasAccelerator(0));
  EXPECT_EQ(root->GetMenuBarHeight(), bar->GetPreferredSize().height());
  EXPECT_EQ(bar->height(), root->GetMenuBarHeight());
  ASSERT_NE(root->content_view(), nullptr);
  EXPECT_EQ(root->content_view()->y(), root->GetMenuBarHeight());
  // The bar's background is the theme's, not its initial colour.
  EXPECT_NE(bar->background_color(), MenuBar::kInitialBackgroundColor);
}

TEST_F(MenuBarTest, AutoHiddenBarTogglesOnAltAlone) {
  WidgetHostWindow* window = Make("({show: false, autoHideMenuBar: true})");
  WindowRootView* root = window->window_root_view();
  ASSERT_TRUE(root->HasMenuBar());
  EXPECT_FALSE(window->IsMenuBarShown());

  // Showing the bar also moves the focus to its first button and turns the mnemonics on. The
  // second tap has to undo all of this, not just hide the bar.
  TapAlt(window);
  EXPECT_TRUE(window->IsMenuBarShown());
  EXPECT_TRUE(root->menu_bar()->pane_has_focus());
  EXPECT_TRUE(MnemonicsShown(window));
  EXPECT_TRUE(Button(window, 0)->HasFocus());

  TapAlt(window);
  EXPECT_FALSE(window->IsMenuBarShown());
  EXPECT_FALSE(root->menu_bar()->pane_has_focus());
  EXPECT_FALSE(MnemonicsShown(window));

  // Alt, then another key before Alt comes up: no toggle.
  window->SendKeyForTesting(Key(WebInputEvent::kRawKeyDown, kAltCode, kAlt));
  window->SendKeyForTesting(Key(WebInputEvent::kRawKeyDown, 'X', kAlt));
  window->SendKeyForTesting(Key(WebInputEvent::kKeyUp, kAltCode));
  EXPECT_FALSE(window->IsMenuBarShown());

  // A mouse press between forgets the Alt press.
  window->SendKeyForTesting(Key(WebInputEvent::kRawKeyDown, kAltCode, kAlt));
  root->ResetAltState();
  window->SendKeyForTesting(Key(WebInputEvent::kKeyUp, kAltCode));
  EXPECT_FALSE(window->IsMenuBarShown());
}

TEST_F(MenuBarTest, MousePressOnTheWindowForgetsAPendingAlt) {
  WidgetHostWindow* window = Make("({show: false, autoHideMenuBar: true})");
  HWND hwnd = window->GetAcceleratedWidget();
  for (UINT press : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_NCLBUTTONDOWN}) {
    SCOPED_TRACE(press);
    window->SendKeyForTesting(Key(WebInputEvent::kRawKeyDown, kAltCode, kAlt));
    // The packed position is x 30 in the low word and y 20 in the high word. The press falls
    // between Alt down and Alt up, while the toggle is still pending.
    SendMessageW(hwnd, press, 0, (20 << 16) | 30);
    window->SendKeyForTesting(Key(WebInputEvent::kKeyUp, kAltCode));
    EXPECT_FALSE(window->IsMenuBarShown());
  }
  // A move is no press: Alt still toggles.
  window->SendKeyForTesting(Key(WebInputEvent::kRawKeyDown, kAltCode, kAlt));
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, (20 << 16) | 30);
  window->SendKeyForTesting(Key(WebInputEvent::kKeyUp, kAltCode));
  EXPECT_TRUE(window->IsMenuBarShown());
}

TEST_F(MenuBarTest, ButtonsTakeTheHoverStateWithItsAnimation) {
  WidgetHostWindow* window = Make("({show: false})");
  MenuBarButton* button = Button(window, 0);
  const ui::MouseEvent move(ui::EventType::kMouseEntered, gfx::Point(1, 1), 0,
                            0);
  // The handlers are called directly, so one event serves for entering and leaving although its
  // type says entered.
  button->OnMouseEntered(move);
  EXPECT_EQ(button->GetState(), views::Button::STATE_HOVERED);
  EXPECT_TRUE(button->hover_animation().IsShowing());
  button->OnMouseExited(move);
  EXPECT_EQ(button->GetState(), views::Button::STATE_NORMAL);
  EXPECT_FALSE(button->hover_animation().IsShowing());
}

TEST_F(MenuBarTest, AltLetterOpensThatMenuBelowItsButton) {
  WidgetHostWindow* window = Make("({show: false, autoHideMenuBar: true})");
  // Refused combinations come first, while the bar is hidden and no menu is open. Shift or Control
  // beside Alt blocks the mnemonic, and the letter matches whatever the case of the label. An
  // opening case has to clean up for the next one, since OnlyRunner() gives null when two runners
  // exist.
  struct Case {
    const char* name;
    int code;
    int modifiers;
    bool opens;
  } cases[] = {
      {"shift too", 'F', kAlt | WebInputEvent::kShiftKey, false},
      {"control too", 'F', kAlt | WebInputEvent::kControlKey, false},
      {"no button", 'Q', kAlt, false},
      {"lower-case label", 'E', kAlt, true},
      {"alt alone", 'F', kAlt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->SendKeyForTesting(
        Key(WebInputEvent::kRawKeyDown, c.code, c.modifiers));
    views::MenuRunner* runner = OnlyRunner();
    ASSERT_EQ(runner != nullptr, c.opens);
    EXPECT_EQ(window->IsMenuBarShown(), c.opens);
    if (!c.opens) {
      continue;
    }
    MenuBar* bar = window->window_root_view()->menu_bar();
    EXPECT_TRUE(bar->pane_has_focus());
    const MenuBarButton* button = Button(window, c.code == 'F' ? 0 : 1);
    const gfx::Rect screen = button->GetBoundsInScreen();
    ASSERT_TRUE(runner->IsRunning());
    const views::MenuRunner::RunRecord& run = runner->runs_for_testing()[0];
    // The anchor is the button's screen rectangle less 1 in height, so for a button 20 high the
    // menu's anchor ends 19 below its top.
    EXPECT_EQ(run.anchor, gfx::Rect(screen.x(), screen.y(), button->width(),
                                    button->height() - 1));
    EXPECT_EQ(run.run_types, 9);
    EXPECT_EQ(static_cast<int>(run.position), 1);
    EXPECT_EQ(run.source_type, 2);  // The keyboard.
    EXPECT_EQ(bar->menu_delegate()->item_id(), button->GetID());
    runner->DismissForTesting();
    // The delegate is checked after the loop has run, because a menu's end is completed by pending
    // work.
    env_.RunUntilIdle();
    EXPECT_EQ(bar->menu_delegate(), nullptr);
    // Ends the activation, so the next case starts without the bar holding the keyboard.
    window->window_root_view()->RestoreFocus();
  }
}

TEST_F(MenuBarTest, PickRunsTheCommandAndEndsTheActivation) {
  WidgetHostWindow* window = Make("({show: false, autoHideMenuBar: true})");
  window->SendKeyForTesting(Key(WebInputEvent::kRawKeyDown, 'F', kAlt));
  ASSERT_NE(OnlyRunner(), nullptr);
  // The pick runs the command and ends the activation at once; the runner's removal is checked
  // after the loop has run. The recorded flags are the pick's own Shift, not the Alt that opened
  // the menu.
  EXPECT_TRUE(OnlyRunner()->SelectForTesting(11, ui::EF_SHIFT_DOWN));
  EXPECT_EQ(source_.executed,
            (std::vector<std::pair<int, int>>{{11, ui::EF_SHIFT_DOWN}}));
  EXPECT_FALSE(window->window_root_view()->menu_bar()->pane_has_focus());
  EXPECT_FALSE(window->IsMenuBarShown());
  env_.RunUntilIdle();
  EXPECT_TRUE(views::MenuRunner::AllForTesting().empty());
}

TEST_F(MenuBarTest, PlainItemRunsOnPressWithoutAMenu) {
  WidgetHostWindow* window = Make("({show: false})");
  // Help has no submenu, so its button runs command 30 itself. The recorded flags are 0 although
  // Alt was held for the key.
  window->SendKeyForTesting(Key(WebInputEvent::kRawKeyDown, 'H', kAlt));
  EXPECT_EQ(source_.executed, (std::vector<std::pair<int, int>>{{30, 0}}));
  EXPECT_TRUE(views::MenuRunner::AllForTesting().empty());
}

TEST_F(MenuBarTest, ItemRemovingTheMenuWhileItRunsLeavesNoBar) {
  WidgetHostWindow* window = Make("({show: false, autoHideMenuBar: true})");
  // Removes the menu from inside one of its own commands, while the code that ran the command has
  // yet to return. The callback stays set for both halves of the test, first for the plain item
  // and then for the drop-down pick, hence two executed commands at the end.
  source_.on_execute = [window] { window->SetMenu(nullptr); };
  window->SendKeyForTesting(Key(WebInputEvent::kRawKeyDown, 'H', kAlt));
  EXPECT_FALSE(window->window_root_view()->HasMenuBar());
  // Picked from a drop-down: the bar goes while its menu ends.
  window->SetMenu(&menu_);
  window->SendKeyForTesting(Key(WebInputEvent::kRawKeyDown, 'F', kAlt));
  ASSERT_NE(OnlyRunner(), nullptr);
  EXPECT_TRUE(OnlyRunner()->SelectForTesting(11, 0));
  env_.RunUntilIdle();
  EXPECT_FALSE(window->window_root_view()->HasMenuBar());
  EXPECT_TRUE(views::MenuRunner::AllForTesting().empty());
  EXPECT_EQ(source_.executed.size(), 2u);
}

TEST_F(MenuBarTest, PointerOverAnotherButtonSwitchesTheOpenMenu) {
  WidgetHostWindow* window = Make("({show: false})");
  MenuBar* bar = window->window_root_view()->menu_bar();
  bar->ActivateButton(Button(window, 0));
  views::MenuRunner* first = OnlyRunner();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->runs_for_testing()[0].source_type, 1);  // The mouse.
  const gfx::Rect file = Button(window, 0)->GetBoundsInScreen();
  const gfx::Rect edit = Button(window, 1)->GetBoundsInScreen();
  const gfx::Rect help = Button(window, 2)->GetBoundsInScreen();
  // Over its own button, over a plain item, or off the bar: it stays.
  for (const gfx::Rect& rect :
       {file, help, gfx::Rect(edit.x(), edit.bottom() + 5, 1, 1)}) {
    // The origin serves as the pointer position. Help has no submenu to switch to, and the last
    // point lies 5 below the bar.
    EXPECT_FALSE(first->MovePointerForTesting(rect.origin()));
    env_.RunUntilIdle();
    EXPECT_TRUE(first->IsRunning());
  }
  // Two moves before the loop runs must still cause a single switch: the new runner has one run,
  // and OnlyRunner() finds no other. The old runner is gone by then, so its pointer must not be
  // used again.
  EXPECT_FALSE(first->MovePointerForTesting(edit.origin()));
  EXPECT_FALSE(first->MovePointerForTesting(edit.origin()));
  env_.RunUntilIdle();
  views::MenuRunner* second = OnlyRunner();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsRunning());
  EXPECT_EQ(second->runs_for_testing().size(), 1u);
  EXPECT_EQ(second->runs_for_testing()[0].anchor.x(), edit.x());
  EXPECT_EQ(bar->menu_delegate()->item_id(), 1);
}

TEST_F(MenuBarTest, FocusMovingOutOfTheBarEndsTheActivation) {
  WidgetHostWindow* window = Make("({show: false, autoHideMenuBar: true})");
  views::View* content = window->window_root_view()->content_view();
  // Gives the content area a focusable child, so that focus can leave the bar and later be handed
  // back.
  auto* field = content->AddChildView(std::make_unique<views::View>());
  field->SetFocusBehavior(views::View::FocusBehavior::kAlways);
  TapAlt(window);
  ASSERT_TRUE(window->window_root_view()->menu_bar()->pane_has_focus());
  field->RequestFocus();
  EXPECT_FALSE(window->window_root_view()->menu_bar()->pane_has_focus());
  EXPECT_FALSE(window->IsMenuBarShown());
  EXPECT_TRUE(field->HasFocus());

  // Entered from the field, Escape gives the field the keyboard back.
  TapAlt(window);  // The field has the focus: the window gets the keys.
  EXPECT_FALSE(window->IsMenuBarShown());
  // Unlike the tap above, these events go straight to the window's keyboard handler, and so toggle
  // the bar although the field has the focus.
  window->HandleKeyboardEvent(nullptr,
                              Key(WebInputEvent::kRawKeyDown, kAltCode, kAlt));
  window->HandleKeyboardEvent(nullptr, Key(WebInputEvent::kKeyUp, kAltCode));
  ASSERT_TRUE(window->IsMenuBarShown());
  window->SendKeyForTesting(Key(WebInputEvent::kRawKeyDown, 0x1B));
  EXPECT_FALSE(window->IsMenuBarShown());
  EXPECT_TRUE(field->HasFocus());
  delete field;
}

TEST_F(MenuBarTest, DeactivationHidesAnAutoHiddenBar) {
  WidgetHostWindow* window = Make("({show: false, autoHideMenuBar: true})");
  TapAlt(window);
  ASSERT_TRUE(window->IsMenuBarShown());
  // The false reports the widget as no longer active, which concerns an auto-hidden bar alone.
  window->OnWidgetActivationChanged(window->widget(), false);
  EXPECT_FALSE(window->IsMenuBarShown());

  // A bar that stays stays.
  WidgetHostWindow* plain = Make("({show: false})");
  plain->OnWidgetActivationChanged(plain->widget(), false);
  EXPECT_TRUE(plain->IsMenuBarShown());
}

TEST_F(MenuBarTest, ContentSizedWindowKeepsItsContentWhenTheBarSwitches) {
  WidgetHostWindow* window =
      Make("({show: false, useContentSize: true, width: 400, height: 300})");
  const int bar = window->window_root_view()->GetMenuBarHeight();
  // With a bar of no height, the size comparisons below would prove nothing.
  ASSERT_GT(bar, 0);
  // Set once the menu exists, so the baseline window size includes the bar. If the bar were 20
  // high, hiding it would take 20 off the window and showing it would add them back, with the
  // content at 400 x 300 throughout.
  window->SetContentSize(gfx::Size(400, 300), false);
  const gfx::Size with_bar = window->GetBounds().size();
  window->SetMenuBarShown(false);
  EXPECT_EQ(window->GetContentSize(), gfx::Size(400, 300));
  EXPECT_EQ(window->GetBounds().height(), with_bar.height() - bar);
  window->SetMenuBarShown(true);
  EXPECT_EQ(window->GetContentSize(), gfx::Size(400, 300));
  EXPECT_EQ(window->GetBounds().size(), with_bar);
}

TEST_F(MenuBarTest, FullScreenHidesTheBarUntilItEnds) {
  // Leaving full screen restores the state from before it: a visible bar returns, one hidden by
  // hand stays hidden, and so does an auto-hidden one.
  struct Case {
    const char* options;
    bool hide_before;
    bool shown_after;
  } cases[] = {
      {"({show: false})", false, true},
      {"({show: false})", true, false},
      {"({show: false, autoHideMenuBar: true})", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    WidgetHostWindow* window = Make(c.options);
    if (c.hide_before) {
      window->SetMenuBarShown(false);
    }
    window->SetFullScreen(true);
    EXPECT_FALSE(window->IsMenuBarShown());
    window->SetFullScreen(false);
    EXPECT_EQ(window->IsMenuBarShown(), c.shown_after);
  }
}

TEST_F(MenuBarTest, NullMenuRemovesBarAndAccelerators) {
  WidgetHostWindow* window = Make("({show: false})");
  const ui::Accelerator ctrl_n(static_cast<ui::KeyboardCode>('N'),
                               ui::EF_CONTROL_DOWN);
  views::FocusManager* focus_manager = window->widget()->GetFocusManager();
  EXPECT_TRUE(focus_manager->IsAcceleratorRegistered(ctrl_n));
  // Null has to unregister the accelerators as well as remove the bar, or Ctrl+N would still run
  // command 11. The content then moves up to y 0.
  window->SetMenu(nullptr);
  EXPECT_FALSE(focus_manager->IsAcceleratorRegistered(ctrl_n));
  EXPECT_FALSE(window->window_root_view()->HasMenuBar());
  EXPECT_FALSE(window->IsMenuBarShown());
  EXPECT_EQ(window->window_root_view()->content_view()->y(), 0);
  window->SendKeyForTesting(
      Key(WebInputEvent::kRawKeyDown, 'N', WebInputEvent::kControlKey));
  EXPECT_TRUE(source_.executed.empty());
}

TEST_F(MenuBarTest, MnemonicUnderlineIsPaintedOnlyWhileShown) {
  WidgetHostWindow* window = Make("({show: false})");
  MenuBarButton* button = Button(window, 1);
  {
    gfx::Canvas canvas;
    button->PaintButtonContents(&canvas);
    EXPECT_TRUE(canvas.operations().empty());
  }
  window->window_root_view()->menu_bar()->SetAcceleratorVisibility(true);
  gfx::Canvas canvas;
  button->PaintButtonContents(&canvas);
  ASSERT_EQ(canvas.operations().size(), 1u);
  const gfx::FontList font_list;
  // The underline starts at half the spare width, as the text is centred: a label 30 wide in a
  // button 50 wide starts at 10. Its y lies 2 above the bottom of the centred text: font height 16
  // in a button 20 high gives (16 + 20) / 2 - 2 = 16.
  const int x = (button->width() - font_list.GetStringWidth(u"edit")) / 2;
  const int y = (font_list.GetHeight() + button->height()) / 2 - 2;
  EXPECT_EQ(canvas.operations()[0].from, gfx::Point(x, y));
  EXPECT_EQ(canvas.operations()[0].to,
            gfx::Point(x + font_list.GetStringWidth(u"e"), y));
}

}  // namespace
}  // namespace vireo
namespace vireo {
namespace {

// The bar's focus leaving as the window goes hides an auto-hidden bar while
// the window takes it out: it goes once.
TEST_F(MenuBarTest, WindowClosesWhileAnAutoHiddenBarHasTheKeyboard) {
  WidgetHostWindow* window = Make("({show: false, autoHideMenuBar: true})");
  TapAlt(window);
  ASSERT_TRUE(window->window_root_view()->menu_bar()->pane_has_focus());
  // Destroys the window while its bar has the focus. Getting through this call is the real test,
  // since clear() leaves the vector empty in any case; the window pointer must not be used after
  // it.
  windows_.clear();
  EXPECT_TRUE(windows_.empty());
}

}  // namespace
}  // namespace vireo
