#ifndef SRC_WINDOW_MENU_BAR_H_
#define SRC_WINDOW_MENU_BAR_H_

#include <memory>

#include "platform/base/memory/weak_ptr.h"
#include "platform/skia/sk_color.h"
#include "platform/ui/views/accessible_pane_view.h"
#include "src/window/host_window_observer.h"
#include "src/window/menu_bar_menu_delegate.h"

namespace ui {
class Event;
}  // namespace ui

namespace vireo {

class AppMenuModel;
class HostWindow;
class MenuBarButton;
class WindowRootView;

// The menu bar of a window with the standard frame: one button per
// top-level item of the window's menu, a pane the keyboard walks, Alt and
// mnemonic handling with its root view, and drop-down menus that switch
// when the pointer moves to another button. Owned by the root view; UI
// thread only.
class MenuBar : public views::AccessiblePaneView,
                public MenuBarMenuDelegate::Observer,
                public HostWindowObserver {
 public:
  VIEWS_DECLARE_METADATA();

  static constexpr SkColor kInitialBackgroundColor = 0xFFE9E9E9;

  // Both outlive the menu bar.
  MenuBar(HostWindow* window, WindowRootView* root_view);
  ~MenuBar() override;

  // `model` outlives its use here; the buttons are made again.
  void SetMenu(AppMenuModel* model);
  void SetAcceleratorVisibility(bool visible);
  // Whether a button has `key` (an upper-case letter) as its mnemonic.
  bool HasAccelerator(char16_t key) const;
  // Presses the first button whose mnemonic is `key`.
  void ActivateAccelerator(char16_t key);
  // The button under `screen_point` whose item is a submenu, with that
  // submenu's model.
  bool GetMenuButtonFromScreenPoint(const gfx::Point& screen_point,
                                    AppMenuModel** model,
                                    MenuBarButton** button);
  void UpdateViewColors();
  // The button of top-level item `index` was pressed by `event`.
  void OnButtonPressed(int index, const ui::Event& event);

  // As a pointer press of `button`.
  void ActivateButton(MenuBarButton* button);
  // `delegate`'s menu closed; `pending` (may be null) opens next. Deletes
  // `delegate`.
  void OnMenuDelegateDone(MenuBarMenuDelegate* delegate,
                          MenuBarButton* pending);

  SkColor background_color() const { return background_color_; }
  AppMenuModel* menu_model() const { return menu_model_; }
  MenuBarMenuDelegate* menu_delegate() const { return menu_delegate_.get(); }

  // views::AccessiblePaneView:
  bool SetPaneFocus(views::View* initial_focus) override;
  bool AcceleratorPressed(const ui::Accelerator& accelerator) override;
  void OnDidChangeFocus(views::View* focused_before,
                        views::View* focused_now) override;
  void OnThemeChanged() override;
  gfx::Size GetPreferredSize() const override;
  void Layout() override;

  // MenuBarMenuDelegate::Observer:
  void OnBeforeExecuteCommand() override;
  void OnMenuClosed() override;

  // HostWindowObserver:
  void OnBlur() override;

 private:
  void ResolveBackgroundColor();

  SkColor background_color_ = kInitialBackgroundColor;
  HostWindow* const window_;            // Outlives this.
  WindowRootView* const root_view_;     // Owns this.
  AppMenuModel* menu_model_ = nullptr;  // Outlives its use here.
  // Where the Alt accelerator went, once the pane first had the focus;
  // the widget's, which outlives the bar.
  views::FocusManager* alt_focus_manager_ = nullptr;
  // The delegate of the open drop-down menu, if any.
  std::unique_ptr<MenuBarMenuDelegate> menu_delegate_;
  base::WeakPtrFactory<MenuBar> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_WINDOW_MENU_BAR_H_
