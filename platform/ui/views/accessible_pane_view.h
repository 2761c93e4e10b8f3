#ifndef PLATFORM_UI_VIEWS_ACCESSIBLE_PANE_VIEW_H_
#define PLATFORM_UI_VIEWS_ACCESSIBLE_PANE_VIEW_H_

#include "platform/ui/views/focus/focus_manager.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/view_tracker.h"

namespace views {

// A view whose focusable children the keyboard walks as one pane: once it
// has the pane focus, Left and Right move between them (wrapping), Home and
// End go to the ends, and Escape leaves the pane, giving the focus back to
// the view that had it before. The pane focus ends as well when the focus
// moves outside the pane. UI thread only.
class AccessiblePaneView : public View, public FocusChangeListener {
 public:
  VIEWS_DECLARE_METADATA();

  AccessiblePaneView();
  ~AccessiblePaneView() override;

  // Takes the pane focus, focusing `initial_focus` when it is a focusable
  // view inside the pane, else the first focusable one. False when the pane
  // is hidden, outside a widget or has nothing focusable.
  virtual bool SetPaneFocus(View* initial_focus);
  bool SetPaneFocusAndFocusDefault();
  // The child to focus first; null for the first focusable one.
  virtual View* GetDefaultFocusableChild() { return nullptr; }
  void RemovePaneFocus();
  bool pane_has_focus() const { return pane_has_focus_; }

  // View:
  bool AcceleratorPressed(const ui::Accelerator& accelerator) override;

  // FocusChangeListener:
  void OnDidChangeFocus(View* focused_before, View* focused_now) override;
  void OnFocusManagerDestroying(FocusManager* focus_manager) override;

 private:
  // The focusable views of the pane, in tree order.
  std::vector<View*> FocusableViews();
  void FocusAt(int index);
  void FindFocusable(View* view, std::vector<View*>* out);

  bool pane_has_focus_ = false;
  FocusManager* focus_manager_ = nullptr;  // The widget's, while focused.
  ViewTracker last_focused_view_;
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_ACCESSIBLE_PANE_VIEW_H_
