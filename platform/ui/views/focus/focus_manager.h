#ifndef PLATFORM_UI_VIEWS_FOCUS_FOCUS_MANAGER_H_
#define PLATFORM_UI_VIEWS_FOCUS_FOCUS_MANAGER_H_

#include <map>
#include <set>
#include <vector>

#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/ui/base/accelerators/accelerator.h"

namespace ui {
class KeyEvent;
}  // namespace ui

namespace views {

class FocusManager;
class View;
class Widget;

// Learns when the focused view of a focus manager changes.
class FocusChangeListener : public base::CheckedObserver {
 public:
  virtual void OnWillChangeFocus(View* /*focused_before*/,
                                 View* /*focused_now*/) {}
  // Either view may be null.
  virtual void OnDidChangeFocus(View* /*focused_before*/,
                                View* /*focused_now*/) {}
  // The manager goes with its widget; no call reaches it afterwards.
  virtual void OnFocusManagerDestroying(FocusManager* /*focus_manager*/) {}
};

// Keeps which view of a widget has the keyboard focus, and the widget's
// accelerators: per key a list of targets, high priority ones first, the
// latest registered first within a priority. A key goes to its targets in
// that order until one handles it. Owned by its widget; UI thread only.
class FocusManager {
 public:
  enum class FocusChangeReason {
    kFocusTraversal,
    kFocusRestore,
    kDirectFocusChange
  };
  enum class AcceleratorPriority { kNormal, kHigh };

  explicit FocusManager(Widget* widget);
  FocusManager(const FocusManager&) = delete;
  FocusManager& operator=(const FocusManager&) = delete;
  ~FocusManager();

  // `view` may be null (the focus is cleared). A view outside this
  // manager's widget is refused.
  void SetFocusedViewWithReason(View* view, FocusChangeReason reason);
  void SetFocusedView(View* view) {
    SetFocusedViewWithReason(view, FocusChangeReason::kDirectFocusChange);
  }
  void ClearFocus() { SetFocusedView(nullptr); }
  View* GetFocusedView() const { return focused_view_; }
  FocusChangeReason focus_change_reason() const { return reason_; }

  // `target` must stay valid until it is unregistered. Registering the same
  // pair twice keeps one entry.
  void RegisterAccelerator(const ui::Accelerator& accelerator,
                           AcceleratorPriority priority,
                           ui::AcceleratorTarget* target);
  void UnregisterAccelerator(const ui::Accelerator& accelerator,
                             ui::AcceleratorTarget* target);
  void UnregisterAccelerators(ui::AcceleratorTarget* target);
  bool IsAcceleratorRegistered(const ui::Accelerator& accelerator) const;
  // True when a target that can handle accelerators handled it.
  bool ProcessAccelerator(const ui::Accelerator& accelerator);
  // A key event: true when it should go on (no accelerator took it).
  bool OnKeyEvent(const ui::KeyEvent& event);

  void AddFocusChangeListener(FocusChangeListener* listener);
  void RemoveFocusChangeListener(FocusChangeListener* listener);

  // `view` left the widget or is deleted: the focus leaves it when it
  // lies in `view`'s subtree.
  void ViewRemoved(View* view);

 private:
  friend class View;

  struct Target {
    AcceleratorPriority priority;
    ui::AcceleratorTarget* target;  // Not owned; unregistered before it goes.
  };

  Widget* const widget_;  // Owns this.
  View* focused_view_ = nullptr;
  FocusChangeReason reason_ = FocusChangeReason::kDirectFocusChange;
  std::map<ui::Accelerator, std::vector<Target>> accelerators_;
  // Views that registered through `View::AddAccelerator`; told when this
  // manager goes.
  std::set<View*> accelerator_views_;
  base::ObserverList<FocusChangeListener> listeners_;
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_FOCUS_FOCUS_MANAGER_H_
