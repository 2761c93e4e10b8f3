/*
 * Builds a row of buttons from a menu model and turns presses, mnemonics and Alt into commands or
 * drop-down menus. SetMenu gives each button its item index as view ID, and later handlers use
 * that index to get back to the model, checking it against the current item count. A press reaches
 * OnButtonPressed, which activates a plain item or creates the delegate that runs a submenu. When
 * that menu closes, OnMenuDelegateDone destroys the delegate and may press the next button. Pane
 * focus decides whether mnemonics are underlined.
 */
#include "src/window/menu_bar.h"

#include <algorithm>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/ui/base/ui_base_types.h"
#include "platform/ui/color/color_provider.h"
#include "platform/ui/events/event.h"
#include "platform/ui/views/focus/focus_manager.h"
#include "platform/win/window_world.h"
#include "src/types/menu/app_menu_model.h"
#include "src/window/host_window.h"
#include "src/window/menu_bar_button.h"
#include "src/window/window_root_view.h"

namespace vireo {
namespace {

// GetSysColor returns 0x00BBGGRR while SkColor is 0xAARRGGBB, so red and blue trade places and
// alpha is set to opaque: 0x00332211 becomes 0xFF112233.
SkColor SystemColor(int index) {
  const DWORD color = GetSysColor(index);
  return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) |
         ((color >> 16) & 0xFF);
}

const ui::Accelerator& AltAccelerator() {
  static const ui::Accelerator alt(ui::VKEY_MENU, ui::EF_ALT_DOWN);
  return alt;
}

}  // namespace

VIEWS_DEFINE_METADATA(MenuBar, views::AccessiblePaneView);

MenuBar::MenuBar(HostWindow* window, WindowRootView* root_view)
    : window_(window), root_view_(root_view) {
  ResolveBackgroundColor();
  UpdateViewColors();
  SetFocusBehavior(FocusBehavior::kAlways);
  window_->AddObserver(this);
  SetAccessibleRole(views::AccessibilityRole::kMenuBar);
}

MenuBar::~MenuBar() {
  // An open menu ends with the bar, its closed notice unsent.
  menu_delegate_.reset();
  if (pane_has_focus()) {
    RemovePaneFocus();
  }
  if (alt_focus_manager_) {
    alt_focus_manager_->UnregisterAccelerator(AltAccelerator(), this);
  }
  window_->RemoveObserver(this);
}

void MenuBar::ResolveBackgroundColor() {
  // The root view's widget, when it is in one, has the theme's colour.
  if (const ui::ColorProvider* provider = root_view_->GetColorProvider()) {
    // Without a colour provider the previous colour stays, which at first is
    // kInitialBackgroundColor.
    background_color_ = provider->GetColor(ui::kColorMenuBarBackground);
  }
  SetBackground(views::CreateSolidBackground(background_color_));
}

void MenuBar::SetMenu(AppMenuModel* model) {
  menu_model_ = model;
  // A deleted view removes itself from its parent, which is what makes this loop end.
  while (!children().empty()) {
    delete children().back();
  }
  for (size_t i = 0; i < model->GetItemCount(); ++i) {
    const int index = static_cast<int>(i);
    auto* button = AddChildView(std::make_unique<MenuBarButton>(
        base::BindRepeating(&MenuBar::OnButtonPressed,
                            weak_factory_.GetWeakPtr(), index),
        model->GetLabelAt(i), background_color_));
    button->SetID(index);
  }
  UpdateViewColors();
  InvalidateLayout();
}

// Reads the system text colour afresh on each call, so a changed system palette shows up at the
// next theme change, window blur or new menu.
void MenuBar::UpdateViewColors() {
  if (!menu_model_) {
    return;
  }
  // The unchecked casts here and in the other loops rely on every child being a MenuBarButton;
  // SetMenu adds nothing else.
  for (views::View* child : children()) {
    static_cast<MenuBarButton*>(child)->SetTextColor(
        SystemColor(COLOR_MENUTEXT));
  }
}

void MenuBar::SetAcceleratorVisibility(bool visible) {
  for (views::View* child : children()) {
    static_cast<MenuBarButton*>(child)->SetShowMnemonic(visible);
  }
}

bool MenuBar::HasAccelerator(char16_t key) const {
  // Buttons without a mnemonic report 0, so a zero key would match them if it got through.
  if (key == 0) {
    return false;
  }
  return std::any_of(
      children().begin(), children().end(), [key](views::View* child) {
        return static_cast<MenuBarButton*>(child)->mnemonic() == key;
      });
}

void MenuBar::ActivateAccelerator(char16_t key) {
  if (key == 0) {
    return;
  }
  for (views::View* child : children()) {
    auto* button = static_cast<MenuBarButton*>(child);
    if (button->mnemonic() == key) {
      // OnButtonPressed picks the menu source from the kind of event, hence a key event here and a
      // mouse event in ActivateButton. The cast holds for letters because their virtual key codes
      // equal the upper-case characters: F is 0x46 in both.
      button->Activate(ui::KeyEvent(ui::EventType::kKeyPressed,
                                    static_cast<ui::KeyboardCode>(key),
                                    ui::EF_NONE));
      return;
    }
  }
}

// The outputs are written only on success. Plain items never match, so sliding the pointer over
// one does not close an open drop-down.
bool MenuBar::GetMenuButtonFromScreenPoint(const gfx::Point& screen_point,
                                           AppMenuModel** model,
                                           MenuBarButton** button) {
  if (!menu_model_ || !GetBoundsInScreen().Contains(screen_point)) {
    return false;
  }
  for (views::View* child : children()) {
    const int index = child->GetID();
    // The script may have changed the menu since the buttons were made.
    if (index < 0 ||
        static_cast<size_t>(index) >= menu_model_->GetItemCount() ||
        !child->GetBoundsInScreen().Contains(screen_point) ||
        menu_model_->GetTypeAt(index) != ui::SimpleMenuModel::TYPE_SUBMENU) {
      continue;
    }
    *model = menu_model_->GetSubmenuModelAt(index);
    *button = static_cast<MenuBarButton*>(child);
    return true;
  }
  return false;
}

void MenuBar::OnButtonPressed(int index, const ui::Event& event) {
  SetAcceleratorVisibility(pane_has_focus());
  if (!menu_model_ || index < 0 ||
      static_cast<size_t>(index) >= menu_model_->GetItemCount()) {
    return;
  }
  if (menu_model_->GetTypeAt(index) != ui::SimpleMenuModel::TYPE_SUBMENU) {
    menu_model_->ActivatedAt(index, 0);
    return;
  }
  MenuBarButton* button = nullptr;
  for (views::View* child : children()) {
    if (child->GetID() == index) {
      button = static_cast<MenuBarButton*>(child);
      break;
    }
  }
  AppMenuModel* submenu = menu_model_->GetSubmenuModelAt(index);
  if (!button || !submenu) {
    return;
  }
  // One drop-down at a time: a menu still open ends, its notice unsent.
  menu_delegate_ = std::make_unique<MenuBarMenuDelegate>(this);
  menu_delegate_->RunMenu(
      submenu, menu_model_, button,
      event.IsKeyEvent() ? ui::MENU_SOURCE_KEYBOARD : ui::MENU_SOURCE_MOUSE);
  menu_delegate_->AddObserver(this);
}

void MenuBar::ActivateButton(MenuBarButton* button) {
  button->Activate(ui::MouseEvent(ui::EventType::kMousePressed, gfx::Point(),
                                  ui::EF_LEFT_MOUSE_BUTTON,
                                  ui::EF_LEFT_MOUSE_BUTTON));
}

void MenuBar::OnMenuDelegateDone(MenuBarMenuDelegate* delegate,
                                 MenuBarButton* pending) {
  // A delegate that has already been replaced must not end the menu that took its place.
  if (menu_delegate_.get() != delegate) {
    return;
  }
  // Moving the delegate out empties menu_delegate_ before the pending button is pressed, since
  // that press can store a new delegate there. The old one lives until this method returns.
  std::unique_ptr<MenuBarMenuDelegate> done = std::move(menu_delegate_);
  if (pending) {
    ActivateButton(pending);
  }
}

bool MenuBar::SetPaneFocus(views::View* initial_focus) {
  const bool focused = views::AccessiblePaneView::SetPaneFocus(initial_focus);
  // Alt is registered at the first successful focus and stays registered until the destructor; the
  // non-null pointer keeps later calls from registering it again.
  if (focused && !alt_focus_manager_) {
    alt_focus_manager_ = GetFocusManager();
    alt_focus_manager_->RegisterAccelerator(
        AltAccelerator(), views::FocusManager::AcceleratorPriority::kNormal,
        this);
  }
  return focused;
}

bool MenuBar::AcceleratorPressed(const ui::Accelerator& accelerator) {
  // Alt leaves the bar as Escape does.
  const ui::Accelerator key =
      accelerator.key_code() == ui::VKEY_MENU
          ? ui::Accelerator(ui::VKEY_ESCAPE, accelerator.modifiers())
          : accelerator;
  const bool handled = views::AccessiblePaneView::AcceleratorPressed(key);
  // A handled key may also just move the focus within the pane, so the focus is handed back only
  // if the key ended pane focus.
  if (handled && !pane_has_focus()) {
    root_view_->RestoreFocus();
  }
  return handled;
}

void MenuBar::OnDidChangeFocus(views::View* focused_before,
                               views::View* focused_now) {
  // The base class goes first because it can end pane focus, and the lines below act on the
  // outcome.
  views::AccessiblePaneView::OnDidChangeFocus(focused_before, focused_now);
  SetAcceleratorVisibility(pane_has_focus());
  if (!pane_has_focus()) {
    root_view_->RestoreFocus();
  }
}

void MenuBar::OnThemeChanged() {
  ResolveBackgroundColor();
  UpdateViewColors();
}

gfx::Size MenuBar::GetPreferredSize() const {
  // A bar is as tall as a button even while it has none.
  const gfx::FontList font_list;
  int width = 0;
  int height = font_list.GetHeight() + 2 * views::LabelButton::kVerticalPadding;
  // Widths add up while the tallest button sets the height: buttons of 40x20 and 60x24 give
  // 100x24, provided the minimum height is not above 24.
  for (const views::View* child : children()) {
    const gfx::Size size = child->GetPreferredSize();
    width += size.width();
    height = std::max(height, size.height());
  }
  return gfx::Size(width, height);
}

void MenuBar::Layout() {
  int x = 0;
  // Buttons run from left to right at their preferred widths and the bar's full height, so widths
  // 40 and 60 start at x 0 and 40. Nothing shrinks them when the bar is narrower than their sum.
  for (views::View* child : children()) {
    const int width = child->GetPreferredSize().width();
    child->SetBounds(x, 0, width, height());
    x += width;
  }
  views::AccessiblePaneView::Layout();
}

// The delegate calls this before the model runs the command, so the command starts with the focus
// already moved off the bar.
void MenuBar::OnBeforeExecuteCommand() {
  if (pane_has_focus()) {
    RemovePaneFocus();
  }
  root_view_->RestoreFocus();
}

void MenuBar::OnMenuClosed() {
  SetAcceleratorVisibility(pane_has_focus());
}

void MenuBar::OnBlur() {
  UpdateViewColors();
  SetAcceleratorVisibility(pane_has_focus());
}

}  // namespace vireo
