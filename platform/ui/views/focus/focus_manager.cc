/*
 * Moves the keyboard focus between the views of one widget and routes key presses to accelerator
 * targets. Focus changes go through SetFocusedViewWithReason, which tells the listeners before and
 * after the stored view changes. OnKeyEvent turns a key into an accelerator, and
 * ProcessAccelerator offers it to the targets in list order. Views and this manager point at each
 * other, so whichever goes first has to clear the other's pointer.
 */
#include "platform/ui/views/focus/focus_manager.h"

#include <algorithm>

#include "platform/ui/events/event.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/widget.h"

namespace views {

FocusManager::FocusManager(Widget* widget) : widget_(widget) {}

FocusManager::~FocusManager() {
  for (FocusChangeListener& listener : listeners_) {
    listener.OnFocusManagerDestroying(this);
  }
  // With its pointer cleared, a view's later RemoveAllAccelerators returns at once instead of
  // reaching a destroyed manager.
  for (View* view : accelerator_views_) {
    view->accelerator_focus_manager_ = nullptr;
  }
}

void FocusManager::SetFocusedViewWithReason(View* view,
                                            FocusChangeReason reason) {
  if (view == focused_view_) {
    return;
  }
  if (view && view->GetWidget() != widget_) {
    return;
  }
  View* before = focused_view_;
  // GetFocusedView still gives the old view to these listeners; by the time OnBlur runs it gives
  // the new one.
  for (FocusChangeListener& listener : listeners_) {
    listener.OnWillChangeFocus(before, view);
  }
  reason_ = reason;
  focused_view_ = view;
  if (before) {
    before->OnBlur();
  }
  if (view) {
    view->OnFocus();
  }
  for (FocusChangeListener& listener : listeners_) {
    listener.OnDidChangeFocus(before, view);
  }
}

void FocusManager::RegisterAccelerator(const ui::Accelerator& accelerator,
                                       AcceleratorPriority priority,
                                       ui::AcceleratorTarget* target) {
  std::vector<Target>& targets = accelerators_[accelerator];
  // A pair that is already registered keeps its place and its old priority, even when `priority`
  // differs.
  for (const Target& entry : targets) {
    if (entry.target == target) {
      return;
    }
  }
  // Before the first of its priority or lower: latest first.
  auto position = std::find_if(
      targets.begin(), targets.end(), [priority](const Target& entry) {
        // With a kHigh entry H and a kNormal entry N in the list, a new kNormal target goes
        // between H and N, and a new kHigh one goes before H. Without a match the target goes to
        // the end.
        return entry.priority == priority ||
               entry.priority == AcceleratorPriority::kNormal;
      });
  targets.insert(position, Target{priority, target});
}

void FocusManager::UnregisterAccelerator(const ui::Accelerator& accelerator,
                                         ui::AcceleratorTarget* target) {
  auto it = accelerators_.find(accelerator);
  if (it == accelerators_.end()) {
    return;
  }
  std::erase_if(it->second, [target](const Target& entry) {
    return entry.target == target;
  });
  // An empty list must not stay, because IsAcceleratorRegistered only looks for the key.
  if (it->second.empty()) {
    accelerators_.erase(it);
  }
}

void FocusManager::UnregisterAccelerators(ui::AcceleratorTarget* target) {
  for (auto it = accelerators_.begin(); it != accelerators_.end();) {
    std::erase_if(it->second, [target](const Target& entry) {
      return entry.target == target;
    });
    it = it->second.empty() ? accelerators_.erase(it) : std::next(it);
  }
}

bool FocusManager::IsAcceleratorRegistered(
    const ui::Accelerator& accelerator) const {
  return accelerators_.contains(accelerator);
}

bool FocusManager::ProcessAccelerator(const ui::Accelerator& accelerator) {
  auto it = accelerators_.find(accelerator);
  if (it == accelerators_.end()) {
    return false;
  }
  // A copy: a target may change the registrations while it runs.
  const std::vector<Target> targets = it->second;
  for (const Target& entry : targets) {
    // Looked up again each round, since the previous target may have erased the whole entry. The
    // copy gives the order; the live list says who may still be called.
    auto now = accelerators_.find(accelerator);
    if (now == accelerators_.end()) {
      return false;
    }
    const bool still_registered =
        std::any_of(now->second.begin(), now->second.end(),
                    [&](const Target& t) { return t.target == entry.target; });
    if (!still_registered || !entry.target->CanHandleAccelerators()) {
      continue;
    }
    if (entry.target->AcceleratorPressed(accelerator)) {
      return true;
    }
  }
  return false;
}

bool FocusManager::OnKeyEvent(const ui::KeyEvent& event) {
  // Character events skip the accelerators and go on.
  if (event.is_char()) {
    return true;
  }
  return !ProcessAccelerator(ui::Accelerator(event));
}

void FocusManager::AddFocusChangeListener(FocusChangeListener* listener) {
  listeners_.AddObserver(listener);
}

void FocusManager::RemoveFocusChangeListener(FocusChangeListener* listener) {
  listeners_.RemoveObserver(listener);
}

void FocusManager::ViewRemoved(View* view) {
  // Contains also counts `view` itself, so removing the focused view clears the focus too.
  if (focused_view_ && view->Contains(focused_view_)) {
    SetFocusedViewWithReason(nullptr, FocusChangeReason::kDirectFocusChange);
  }
}

}  // namespace views
