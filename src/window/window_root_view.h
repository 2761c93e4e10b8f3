#ifndef SRC_WINDOW_WINDOW_ROOT_VIEW_H_
#define SRC_WINDOW_WINDOW_ROOT_VIEW_H_

#include <memory>

#include "platform/ui/base/accelerators/accelerator.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/view_tracker.h"
#include "src/types/menu/menu_accelerator_table.h"

namespace input {
struct NativeWebKeyboardEvent;
}  // namespace input

namespace vireo {

class AppMenuModel;
class HostWindow;
class MenuBar;

// The contents view of a window's widget: the menu bar, when shown, on top
// at its preferred height and the content view below it. It keeps the
// accelerator table of the window's menu, registered with the widget's
// focus manager, and handles Alt and the mnemonics for the menu bar. Owned
// by its window; UI thread only.
class WindowRootView : public views::View, public views::ViewObserver {
 public:
  VIEWS_DECLARE_METADATA();

  // `window` outlives this view; null is a fatal error.
  explicit WindowRootView(HostWindow* window);
  ~WindowRootView() override;

  // Replaces the content view (not owned; it outlives its use here).
  void SetContentView(views::View* view);
  views::View* content_view() const { return content_view_; }

  // `model` may be null (no menu) and outlives its use here. A window
  // without the standard frame gets the accelerators only.
  void SetMenu(AppMenuModel* model);
  AppMenuModel* menu_model() const { return menu_model_; }
  void SetAutoHideMenuBar(bool auto_hide) { auto_hide_ = auto_hide; }
  bool is_menu_bar_auto_hide() const { return auto_hide_; }
  void SetMenuBarVisibility(bool visible);
  bool IsMenuBarVisible() const { return menu_bar_shown_; }
  bool HasMenuBar() const { return menu_bar_ != nullptr; }
  MenuBar* menu_bar() const { return menu_bar_.get(); }
  int GetMenuBarHeight() const;

  // A key the page left unhandled: Alt and the mnemonics.
  void HandleKeyEvent(const input::NativeWebKeyboardEvent& event);
  // Forgets a pending Alt press (a mouse press came between).
  void ResetAltState() { alt_pending_ = false; }
  // Ends a menu bar activation: the earlier focus comes back and an
  // auto-hidden bar hides.
  void RestoreFocus();

  // Runs the menu item of `accelerator`; false when the table has none or
  // the item is disabled or gone.
  bool AcceleratorPressed(const ui::Accelerator& accelerator) override;
  bool CanHandleAccelerators() const override { return true; }
  const MenuAcceleratorTable& accelerator_table() const {
    return accelerator_table_;
  }

  void Layout() override;
  // The window's size limits.
  gfx::Size GetMinimumSize() const override;
  gfx::Size GetMaximumSize() const override;

  // views::ViewObserver:
  void OnChildViewRemoved(views::View* observed, views::View* child) override;

 private:
  void RegisterAccelerators(AppMenuModel* model);
  void UnregisterAccelerators();
  // Gives the bar the keyboard, remembering who had it.
  void FocusMenuBar();

  HostWindow* const window_;  // Owns this.
  std::unique_ptr<MenuBar> menu_bar_;
  bool auto_hide_ = false;
  bool menu_bar_shown_ = false;
  bool alt_pending_ = false;
  views::View* content_view_ = nullptr;
  AppMenuModel* menu_model_ = nullptr;
  MenuAcceleratorTable accelerator_table_;
  views::ViewTracker focus_tracker_;
};

}  // namespace vireo

#endif  // SRC_WINDOW_WINDOW_ROOT_VIEW_H_
