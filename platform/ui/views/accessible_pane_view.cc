/*
 * Lets the keyboard walk the focusable descendants of a pane. `SetPaneFocus` registers the pane's
 * keys and a focus listener with the focus manager, `AcceleratorPressed` then moves the focus, and
 * `RemovePaneFocus` undoes the registrations. The list of focusable views is rebuilt for each
 * operation, so views added or hidden in between are taken into account.
 */
#include "platform/ui/views/accessible_pane_view.h"

#include <algorithm>

namespace views {
namespace {

constexpr ui::KeyboardCode kPaneKeys[] = {ui::VKEY_ESCAPE, ui::VKEY_LEFT,
                                          ui::VKEY_RIGHT, ui::VKEY_HOME,
                                          ui::VKEY_END};

}  // namespace

VIEWS_DEFINE_METADATA(AccessiblePaneView, View);

AccessiblePaneView::AccessiblePaneView() {
  SetAccessibleRole(AccessibilityRole::kPane);
}

AccessiblePaneView::~AccessiblePaneView() {
  // Takes this view out of the focus manager's registrations before it goes away; does nothing
  // when the pane lacks the focus.
  RemovePaneFocus();
}

void AccessiblePaneView::FindFocusable(View* view, std::vector<View*>* out) {
  for (View* child : view->children()) {
    // A hidden child hides its whole subtree from the walk, while a visible child that is not
    // focusable is still searched. Parents come before their children.
    if (!child->GetVisible()) {
      continue;
    }
    if (child->IsFocusable()) {
      out->push_back(child);
    }
    FindFocusable(child, out);
  }
}

std::vector<View*> AccessiblePaneView::FocusableViews() {
  std::vector<View*> views;
  FindFocusable(this, &views);
  return views;
}

bool AccessiblePaneView::SetPaneFocus(View* initial_focus) {
  FocusManager* focus_manager = GetFocusManager();
  if (!GetVisible() || !focus_manager) {
    return false;
  }
  const std::vector<View*> focusable = FocusableViews();
  if (!initial_focus || std::find(focusable.begin(), focusable.end(),
                                  initial_focus) == focusable.end()) {
    initial_focus = focusable.empty() ? nullptr : focusable.front();
  }
  if (!initial_focus) {
    return false;
  }
  // A call while the pane already has the focus only moves it. Registering again would repeat the
  // accelerators and overwrite the view that Escape returns to.
  const bool newly_focused = !pane_has_focus_;
  if (newly_focused) {
    View* before = focus_manager->GetFocusedView();
    // Read before the focus moves below. A view inside the pane is not remembered, since restoring
    // it would not leave the pane.
    last_focused_view_.SetView(before && !Contains(before) ? before : nullptr);
    pane_has_focus_ = true;
    // Kept so that `RemovePaneFocus` unregisters from the same manager that took the
    // registrations.
    focus_manager_ = focus_manager;
    for (ui::KeyboardCode key : kPaneKeys) {
      focus_manager->RegisterAccelerator(
          ui::Accelerator(key, ui::EF_NONE),
          FocusManager::AcceleratorPriority::kHigh, this);
    }
  }
  focus_manager->SetFocusedViewWithReason(
      initial_focus, FocusManager::FocusChangeReason::kFocusTraversal);
  // Only now: the focus moving into the pane is no focus change to react to.
  if (newly_focused) {
    focus_manager->AddFocusChangeListener(this);
  }
  return true;
}

bool AccessiblePaneView::SetPaneFocusAndFocusDefault() {
  return SetPaneFocus(GetDefaultFocusableChild());
}

void AccessiblePaneView::RemovePaneFocus() {
  if (!pane_has_focus_) {
    return;
  }
  // Cleared first, so a nested call returns at once.
  pane_has_focus_ = false;
  focus_manager_->RemoveFocusChangeListener(this);
  for (ui::KeyboardCode key : kPaneKeys) {
    focus_manager_->UnregisterAccelerator(ui::Accelerator(key, ui::EF_NONE),
                                          this);
  }
  focus_manager_ = nullptr;
}

void AccessiblePaneView::FocusAt(int index) {
  const std::vector<View*> focusable = FocusableViews();
  if (focusable.empty()) {
    return;
  }
  const int count = static_cast<int>(focusable.size());
  // Wraps in both directions. The `%` of a negative number is not positive in C++, hence the added
  // `count`: with 3 views, -1 gives 2 and 3 gives 0.
  index = ((index % count) + count) % count;
  focus_manager_->SetFocusedViewWithReason(
      focusable[index], FocusManager::FocusChangeReason::kFocusTraversal);
}

bool AccessiblePaneView::AcceleratorPressed(
    const ui::Accelerator& accelerator) {
  if (!pane_has_focus_) {
    return false;
  }
  const std::vector<View*> focusable = FocusableViews();
  const auto current = std::find(focusable.begin(), focusable.end(),
                                 focus_manager_->GetFocusedView());
  const int index = current == focusable.end()
                        ? -1
                        : static_cast<int>(current - focusable.begin());
  switch (accelerator.key_code()) {
    case ui::VKEY_ESCAPE: {
      // The focus leaving the pane ends the pane focus, heard as any
      // focus change is.
      focus_manager_->SetFocusedViewWithReason(
          last_focused_view_.view(),
          FocusManager::FocusChangeReason::kFocusRestore);
      // Returns at once if `OnDidChangeFocus` has already ended the pane focus; otherwise it ends
      // here.
      RemovePaneFocus();
      return true;
    }
    case ui::VKEY_LEFT:
      FocusAt(index - 1);
      return true;
    case ui::VKEY_RIGHT:
      FocusAt(index + 1);
      return true;
    case ui::VKEY_HOME:
      FocusAt(0);
      return true;
    case ui::VKEY_END:
      // Wraps to the last view.
      FocusAt(-1);
      return true;
    default:
      return false;
  }
}

void AccessiblePaneView::OnDidChangeFocus(View* /*focused_before*/,
                                          View* focused_now) {
  // Moves between views inside the pane keep the pane focus; clearing the focus altogether ends
  // it.
  if (pane_has_focus_ && (!focused_now || !Contains(focused_now))) {
    RemovePaneFocus();
  }
}

void AccessiblePaneView::OnFocusManagerDestroying(FocusManager* focus_manager) {
  // Its registrations go with it.
  focus_manager->RemoveFocusChangeListener(this);
  // With the flag cleared, a later `RemovePaneFocus`, such as the destructor's, returns before it
  // would use the manager.
  pane_has_focus_ = false;
  focus_manager_ = nullptr;
}

}  // namespace views
