/*
 * Observes one view at a time, so that the stored pointer turns null when that view reports its
 * deletion; SetView keeps pointer and registration in step.
 */
#include "platform/ui/views/view_tracker.h"

namespace views {

ViewTracker::ViewTracker(View* view) {
  SetView(view);
}

ViewTracker::~ViewTracker() {
  SetView(nullptr);
}

void ViewTracker::SetView(View* view) {
  if (view == view_) {
    return;
  }
  if (view_) {
    view_->RemoveObserver(this);
  }
  view_ = view;
  if (view_) {
    view_->AddObserver(this);
  }
}

void ViewTracker::OnViewIsDeleting(View* observed) {
  if (observed == view_) {
    SetView(nullptr);
  }
}

}  // namespace views
