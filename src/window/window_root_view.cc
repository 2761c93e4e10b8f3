/*
 * Lays out a window's menu bar above its content view and turns key presses into menu actions.
 * SetMenu fills the accelerator table and, for a framed window, creates the bar; after that
 * HandleKeyEvent shows, focuses or activates it, and RestoreFocus ends that. Hiding the bar only
 * takes it out of the child list, so menu_bar_ says that a bar exists and menu_bar_shown_ that it
 * is a child and gets space in Layout.
 */
#include "src/window/window_root_view.h"

#include <algorithm>

#include "platform/base/check.h"
#include "platform/content/public/common/input/native_web_keyboard_event.h"
#include "platform/ui/views/focus/focus_manager.h"
#include "src/window/host_window.h"
#include "src/window/menu_bar.h"

namespace vireo {
namespace {

constexpr int kAltKeyCode = 18;

// The held modifiers a mnemonic looks at; Alt must be the only one.
constexpr int kMnemonicModifiers =
    blink::WebInputEvent::kShiftKey | blink::WebInputEvent::kControlKey |
    blink::WebInputEvent::kAltKey | blink::WebInputEvent::kMetaKey |
    blink::WebInputEvent::kAltGrKey | blink::WebInputEvent::kFnKey |
    blink::WebInputEvent::kSymbolKey;

views::FocusManager* FocusManagerOf(HostWindow* window) {
  return window->widget() ? window->widget()->GetFocusManager() : nullptr;
}

}  // namespace

VIEWS_DEFINE_METADATA(WindowRootView, views::View);

WindowRootView::WindowRootView(HostWindow* window) : window_(window) {
  CHECK(window_);
  set_owned_by_client();
  // The view observes itself, to hear in OnChildViewRemoved when one of its own children goes.
  AddObserver(this);
}

WindowRootView::~WindowRootView() {
  UnregisterAccelerators();
  if (menu_bar_) {
    RemoveChildView(menu_bar_.get());
    menu_bar_.reset();
  }
  SetContentView(nullptr);
  RemoveObserver(this);
}

void WindowRootView::OnChildViewRemoved(views::View* /*observed*/,
                                        views::View* child) {
  // The content view may be deleted while this view lives.
  if (child == content_view_) {
    content_view_ = nullptr;
  }
}

void WindowRootView::SetContentView(views::View* view) {
  if (content_view_) {
    RemoveChildView(content_view_);
  }
  // Assigned after the removal, because OnChildViewRemoved sets content_view_ to null when the old
  // view goes; passing the same view again therefore still works.
  content_view_ = view;
  if (content_view_) {
    AddChildView(content_view_);
  }
  Layout();
}

void WindowRootView::RegisterAccelerators(AppMenuModel* model) {
  UnregisterAccelerators();
  BuildMenuAcceleratorTable(&accelerator_table_, model);
  views::FocusManager* focus_manager = FocusManagerOf(window_);
  // Without a focus manager the table stays filled but nothing is registered.
  if (!focus_manager) {
    return;
  }
  for (const auto& [accelerator, entry] : accelerator_table_) {
    focus_manager->RegisterAccelerator(
        accelerator, views::FocusManager::AcceleratorPriority::kNormal, this);
  }
}

void WindowRootView::UnregisterAccelerators() {
  accelerator_table_.clear();
  if (views::FocusManager* focus_manager = FocusManagerOf(window_)) {
    focus_manager->UnregisterAccelerators(this);
  }
}

void WindowRootView::SetMenu(AppMenuModel* model) {
  menu_model_ = model;
  if (!model) {
    UnregisterAccelerators();
    // Hiding comes before the reset so that the bar is out of the child list when it is destroyed.
    SetMenuBarVisibility(false);
    menu_bar_.reset();
    return;
  }
  RegisterAccelerators(model);
  if (!window_->has_frame()) {
    return;
  }
  if (!menu_bar_) {
    menu_bar_ = std::make_unique<MenuBar>(window_, this);
    // menu_bar_ keeps ownership, since the bar leaves and rejoins this view's children as it hides
    // and shows.
    menu_bar_->set_owned_by_client();
  }
  if (!auto_hide_) {
    SetMenuBarVisibility(true);
  }
  menu_bar_->SetMenu(model);
  InvalidateLayout();
  Layout();
}

void WindowRootView::SetMenuBarVisibility(bool visible) {
  if (!window_->root_view() || !menu_bar_ || menu_bar_shown_ == visible) {
    return;
  }
  menu_bar_shown_ = visible;
  if (visible) {
    AddChildViewAt(menu_bar_.get(), 0);
  } else {
    RemoveChildView(menu_bar_.get());
  }
  Layout();
}

int WindowRootView::GetMenuBarHeight() const {
  return menu_bar_ ? menu_bar_->GetPreferredSize().height() : 0;
}

void WindowRootView::FocusMenuBar() {
  views::FocusManager* focus_manager = FocusManagerOf(window_);
  // Remembered before the bar takes the focus, or RestoreFocus would return to the bar itself.
  focus_tracker_.SetView(focus_manager ? focus_manager->GetFocusedView()
                                       : nullptr);
  menu_bar_->SetPaneFocusAndFocusDefault();
}

void WindowRootView::HandleKeyEvent(
    const input::NativeWebKeyboardEvent& event) {
  if (!menu_bar_) {
    return;
  }
  const int32_t type = event.GetType();
  const bool raw_key_down = type == blink::WebInputEvent::kRawKeyDown;
  const int32_t code = event.windows_key_code;
  if (code == kAltKeyCode && menu_bar_shown_) {
    menu_bar_->SetAcceleratorVisibility(raw_key_down);
  }
  // Letter key codes equal the capital letters. Alt+F can pass; Alt+Shift+F fails, because the
  // masked modifiers are then Shift and Alt, not Alt alone.
  if (raw_key_down && code >= 'A' && code <= 'Z' &&
      (event.GetModifiers() & kMnemonicModifiers) ==
          blink::WebInputEvent::kAltKey &&
      menu_bar_->HasAccelerator(static_cast<char16_t>(code))) {
    if (!menu_bar_shown_) {
      SetMenuBarVisibility(true);
      FocusMenuBar();
    }
    menu_bar_->ActivateAccelerator(static_cast<char16_t>(code));
    return;
  }
  if (raw_key_down && code == kAltKeyCode) {
    alt_pending_ = true;
    return;
  }
  const bool alt_up =
      type == blink::WebInputEvent::kKeyUp && code == kAltKeyCode;
  // Other key events that get this far cancel a pending Alt: in Alt down, Left down, Alt up, Left
  // clears alt_pending_ and the release does nothing.
  if (!alt_up) {
    alt_pending_ = false;
    return;
  }
  if (!alt_pending_) {
    return;
  }
  alt_pending_ = false;
  if (auto_hide_) {
    SetMenuBarVisibility(!menu_bar_shown_);
  }
  views::FocusManager* focus_manager = FocusManagerOf(window_);
  focus_tracker_.SetView(focus_manager ? focus_manager->GetFocusedView()
                                       : nullptr);
  // With auto-hide, a tap of Alt that has just hidden the bar gives it no focus; without
  // auto-hide, a shown bar stays and takes the focus.
  if (menu_bar_shown_) {
    menu_bar_->SetPaneFocusAndFocusDefault();
    menu_bar_->SetAcceleratorVisibility(true);
  }
}

void WindowRootView::RestoreFocus() {
  views::FocusManager* focus_manager = FocusManagerOf(window_);
  views::View* focused =
      focus_manager ? focus_manager->GetFocusedView() : nullptr;
  // The tracker is empty when no view had the focus or when the remembered view has since been
  // deleted.
  if (focus_tracker_.view()) {
    focus_manager->SetFocusedViewWithReason(
        focus_tracker_.view(),
        views::FocusManager::FocusChangeReason::kFocusRestore);
  } else if (focused && menu_bar_ && menu_bar_->Contains(focused)) {
    // Nothing remembered: the page had the keyboard, and it holds no view
    // here, so the bar lets go of it.
    focus_manager->ClearFocus();
  }
  focus_tracker_.SetView(nullptr);
  if (auto_hide_) {
    SetMenuBarVisibility(false);
  }
}

bool WindowRootView::AcceleratorPressed(const ui::Accelerator& accelerator) {
  return TriggerMenuAcceleratorTable(accelerator_table_, accelerator);
}

gfx::Size WindowRootView::GetMinimumSize() const {
  return window_->GetMinimumSize();
}

gfx::Size WindowRootView::GetMaximumSize() const {
  return window_->GetMaximumSize();
}

void WindowRootView::Layout() {
  int top = 0;
  if (menu_bar_ && menu_bar_shown_) {
    // Capped to this view's height so that the content does not get a negative one: with a bar of
    // 20 and a height of 15, top is 15 and the content gets 0.
    top = std::min(GetMenuBarHeight(), height());
    menu_bar_->SetBounds(0, 0, width(), top);
  }
  if (content_view_) {
    content_view_->SetBounds(0, top, width(), height() - top);
  }
  views::View::Layout();
}

}  // namespace vireo
