#ifndef SRC_WINDOW_WINDOW_ROOT_VIEW_H_
#define SRC_WINDOW_WINDOW_ROOT_VIEW_H_

#include "platform/ui/base/accelerators/accelerator.h"
#include "platform/ui/views/view.h"
#include "src/ui/menu_accelerator_table.h"

namespace vireo {

class AppMenuModel;

// The contents view of a window's widget: lays the content view over the
// whole client area, keeps the menu model the window was given and the
// accelerator table built from it, rebuilt on each set-menu. It has no
// menu bar yet, so the bar is never visible and has no height. Owned by
// its window; UI thread only.
class WindowRootView : public views::View, public views::ViewObserver {
 public:
  VIEWS_DECLARE_METADATA();

  WindowRootView();
  ~WindowRootView() override;

  // Replaces the content view (not owned; it outlives its use here).
  void SetContentView(views::View* view);
  views::View* content_view() const { return content_view_; }

  // `model` may be null and outlives its use here.
  void SetMenu(AppMenuModel* model);
  AppMenuModel* menu_model() const { return menu_model_; }
  void SetAutoHideMenuBar(bool auto_hide) { auto_hide_ = auto_hide; }
  bool is_menu_bar_auto_hide() const { return auto_hide_; }
  bool IsMenuBarVisible() const { return false; }
  int GetMenuBarHeight() const { return 0; }

  // Runs the menu item of a key the window's focus manager reported; false
  // when the table has none or the item is disabled or gone.
  bool AcceleratorPressed(const ui::Accelerator& accelerator);
  const MenuAcceleratorTable& accelerator_table() const {
    return accelerator_table_;
  }

  void Layout() override;

  // views::ViewObserver:
  void OnChildViewRemoved(views::View* observed, views::View* child) override;

 private:
  views::View* content_view_ = nullptr;
  AppMenuModel* menu_model_ = nullptr;
  MenuAcceleratorTable accelerator_table_;
  bool auto_hide_ = false;
};

}  // namespace vireo

#endif  // SRC_WINDOW_WINDOW_ROOT_VIEW_H_
